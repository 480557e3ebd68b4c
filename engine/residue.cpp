// Residue checking as data: each worker derives a contiguous run of the pairs on its own
// copy of the workbench; the runs are joined in order.
#include "engine/residue.h"

#include <algorithm>
#include <optional>
#include <span>
#include <thread>

#include "engine/derive.h"
#include "engine/diagnostics.h"
#include "engine/observer.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

constexpr TextView kResiduePrefix = U"=?";

// Windows kept to be used again.
constexpr size_t kWindowsKept = 20;

// Forms a worker claims at a time.
constexpr size_t kFormsPerClaim = 8;

// Forms the taker finds done one after the other before one worker fewer is kept at work.
constexpr size_t kDoneRunForFewer = 256;

// Times the taking thread looks at a form's state before it sleeps for it.
constexpr int kTakeSpins = 4000;

// A pause between two looks at memory another core writes.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Message arguments fit in this; more room in a trace's texts is rule detail's.
constexpr size_t kPlainTextsRoom = 16 * kMessageArgumentCapacity;

void CheckRun(Workbench& wb, const std::vector<ResiduePair>& pairs, size_t first, size_t end,
              std::vector<std::optional<ResidueMismatch>>& out) {
  EngineState& st = wb.State();
  st.ResidueMode = true;
  for (size_t k = first; k < end; ++k) {
    const ResiduePair& pair = pairs[k];
    st.LineOk = st.RuleOk = true;
    const Text derived = DeriveQuietly(wb, pair.base);
    if (derived.size() >= kResiduePrefix.size() &&
        TextView(derived).substr(kResiduePrefix.size()) == pair.expected)
      continue;
    out[k] = ResidueMismatch{k, pair.base, pair.expected,
                             derived.substr(std::min(derived.size(), kResiduePrefix.size()))};
  }
}

// Runs work(worker, first, end) for `workers` contiguous runs of n items, each on a thread
// of its own (the first on this one when there is only one).
template <typename Work>
void ForEachRun(size_t workers, size_t n, Work work) {
  const size_t run = (n + workers - 1) / workers;
  if (workers == 1) {
    work(size_t{0}, size_t{0}, n);
    return;
  }
  std::vector<std::thread> pool;
  for (size_t w = 0; w < workers; ++w) {
    const size_t first = std::min(n, w * run);
    const size_t end = std::min(n, first + run);
    pool.emplace_back([&work, w, first, end] { work(w, first, end); });
  }
  for (std::thread& t : pool) t.join();
}

size_t WorkerCount(int threads, size_t n) {
  return std::max<size_t>(1, std::min(static_cast<size_t>(std::max(threads, 1)), n));
}

// Stands in the argument before each derivation ahead: a message that finds it uses the
// argument an earlier message left, which only the workbench replayed onto knows. Longer
// than any argument, so a real one never equals it or its cut form.
constexpr TextView kLeftArgument = U"\x01\x02left by an earlier message\x03";

// Records a worker's messages and derivation events into the trace being made.
class TraceRecorder : public MessageSink, public DerivationEvents, public DerivationObserver {
 public:
  TraceRecorder(const EngineState& st, bool rule_detail) : st_(st), rule_detail_(rule_detail) {}
  void Start(DerivationTrace& trace) {
    trace_ = &trace;
    ++serial_;
  }

  void Noted(int number) override {
    const Text& arg = st_.MessageArgument;
    const bool left =
        arg == kLeftArgument || arg == kLeftArgument.substr(0, kMessageArgumentCapacity);
    DerivationTrace::Item& item = Add(DerivationTrace::Kind::Message, left, number);
    if (!left) Keep(arg, item.text, item.text_size);
  }
  void Show(int, TextView) override {}

  // The base form is the trace's own; the surface form is its derived text.
  void BaseFormRead(TextView) override { Add(DerivationTrace::Kind::BaseForm, false, 0); }
  void RuleApplied(int number, TextView text, TextView form_after) override {
    if (text.empty() && form_after.empty()) {
      const int16_t alone = static_cast<int16_t>(number);
      RulesApplied(std::span<const int16_t>(&alone, 1));
      return;
    }
    DerivationTrace::Item& item = Add(DerivationTrace::Kind::Rule, false, number);
    KeepRuleText(number, text, item);
    Keep(form_after, item.form, item.form_size);
  }
  // Numbers alone: a run of them is one item.
  void RulesApplied(std::span<const int16_t> numbers) override {
    if (numbers.empty()) return;
    std::vector<DerivationTrace::Item>& items = trace_->items;
    if (items.empty() || items.back().kind != DerivationTrace::Kind::Rules)
      Add(DerivationTrace::Kind::Rules, false, 0).text =
          static_cast<uint32_t>(trace_->rule_numbers.size());
    trace_->rule_numbers.insert(trace_->rule_numbers.end(), numbers.begin(), numbers.end());
    items.back().text_size += static_cast<uint32_t>(numbers.size());
  }
  bool WantsRuleDetail() const override { return rule_detail_; }
  void SetRuleDetail(bool on) { rule_detail_ = on; }
  void SurfaceForm(TextView, bool completed) override {
    Add(DerivationTrace::Kind::Surface, completed, 0);
  }

  // Anything the display would show, or a step point, makes the derivation one to do again.
  void BaseFormRead(const FormView&) override { trace_->replayable = false; }
  void RuleShown(int, int, TextView) override { trace_->replayable = false; }
  void FormShown(const FormView&) override { trace_->replayable = false; }
  void ShowText(int, TextView, const FormView&) override { trace_->replayable = false; }
  StepAnswer Step(int) override {
    trace_->replayable = false;
    return StepAnswer::Step;
  }

 private:
  DerivationTrace::Item& Add(DerivationTrace::Kind kind, bool flag, int number) {
    DerivationTrace::Item& item = trace_->items.emplace_back();
    item.kind = kind;
    item.flag = flag;
    item.number = static_cast<int16_t>(number);
    return item;
  }
  void Keep(TextView text, uint32_t& at, uint32_t& size) {
    at = static_cast<uint32_t>(trace_->texts.size());
    size = static_cast<uint32_t>(text.size());
    trace_->texts += text;
  }
  // A rule that takes effect again in the same derivation points at its text kept before.
  void KeepRuleText(int number, TextView text, DerivationTrace::Item& item) {
    const size_t n = static_cast<size_t>(std::max(number, 0));
    if (n >= kept_text_.size()) kept_text_.resize(n + 1);
    KeptText& kept = kept_text_[n];
    if (kept.serial == serial_ && trace_->ItemText(kept.item) == text) {
      item.text = kept.item.text;
      item.text_size = kept.item.text_size;
      return;
    }
    Keep(text, item.text, item.text_size);
    kept.serial = serial_;
    kept.item = item;
  }

  struct KeptText {
    uint64_t serial = 0;  // of the trace it was kept in
    DerivationTrace::Item item;
  };
  const EngineState& st_;
  bool rule_detail_;
  DerivationTrace* trace_ = nullptr;
  uint64_t serial_ = 0;              // of the trace being made
  std::vector<KeptText> kept_text_;  // by rule number
};

}  // namespace

void AppendPairLines(std::string& out, std::string_view base, std::string_view derived) {
  // Room made once for all the pieces.
  const size_t at = out.size();
  out.resize(at + base.size() + derived.size() + 8);
  char* p = out.data() + at;
  p = std::copy_n("<<", 2, p);
  p = std::copy(base.begin(), base.end(), p);
  p = std::copy_n("\r\n=?", 4, p);
  p = std::copy(derived.begin(), derived.end(), p);
  std::copy_n("\r\n", 2, p);
}

void DerivationsAhead::Reset(bool events, size_t detailed) {
  size_ = 0;
  next_.store(0, std::memory_order_relaxed);
  events_ = events;
  detailed_ = detailed;
}

void DerivationsAhead::Add(TextView base, TextView line) {
  const Room room = NextRoom();
  room.line.assign(line);
  room.base.assign(base);
  Add();
}

// A workbench copy and its recorder: derives forms of a window into their traces.
struct ResidueWorkers::Deriver {
  explicit Deriver(const Workbench& wb) : copy(wb), recorder(copy.State(), false) {
    copy.sink = &recorder;
  }

  void Run(DerivationsAhead& window, size_t k) {
    EngineState& st = copy.State();
    const bool detailed = window.events_ && k < window.detailed_;
    recorder.SetRuleDetail(detailed);
    copy.derive.Events = window.events_ ? &recorder : nullptr;
    DerivationTrace& trace = window.slots_[k].trace;
    trace.items.clear();
    trace.rule_numbers.clear();
    // The room rule texts and forms took is not kept for traces that go without them.
    if (!detailed && trace.texts.capacity() > kPlainTextsRoom) Text().swap(trace.texts);
    trace.texts.clear();
    trace.replayable = true;
    trace.detailed = detailed;
    recorder.Start(trace);
    st.LineOk = st.RuleOk = true;
    st.MessageArgument = kLeftArgument;
    // Whether "compiled as string" was said already is known only to the workbench
    // replayed onto: every derivation here says it when it arises.
    copy.inventory.CompiledAsString = false;
    ravek::Derive(copy, trace.base, &recorder);
    trace.derived_text = copy.derive.DerivedText;
    base_utf8.clear();
    AppendUtf8FromText(base_utf8, trace.base);
    surface_utf8.clear();
    AppendUtf8FromText(surface_utf8, trace.Surface());
    trace.pair_lines.clear();
    AppendPairLines(trace.pair_lines, base_utf8, surface_utf8);
    trace.base_utf8_size = static_cast<uint32_t>(base_utf8.size());
    trace.completed = copy.derive.Completed;
    trace.applied = copy.derive.Applied;
    trace.line_ok = st.LineOk;
    // The store and the load are sequentially consistent, as are the taker's store of the
    // form it sleeps for and its load of the state: one of the two sees the other.
    window.StateOf(k).store(DerivationsAhead::kDone);
    if (window.waiting_for_.load() == k) window.StateOf(k).notify_all();
  }

  Workbench copy;
  TraceRecorder recorder;
  std::string base_utf8, surface_utf8;  // the forms of the trace being made, their room kept
};

ResidueWorkers::ResidueWorkers(const Workbench& wb, int threads) {
  const size_t n = static_cast<size_t>(std::max(threads, 1));
  threads_count_ = static_cast<int>(n);
  wanted_.store(threads_count_, std::memory_order_relaxed);
  for (size_t w = 0; w <= n; ++w) derivers_.push_back(std::make_unique<Deriver>(wb));
  for (size_t w = 0; w < n; ++w) threads_.emplace_back([this, w] { Work(*derivers_[w]); });
}

ResidueWorkers::~ResidueWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    windows_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

std::shared_ptr<DerivationsAhead> ResidueWorkers::NewWindow(bool events, size_t detailed) {
  for (std::shared_ptr<DerivationsAhead>& window : made_) {
    if (window.use_count() != 1) continue;
    // The last holder let it go: what it did to the window comes before what is done now.
    std::atomic_thread_fence(std::memory_order_acquire);
    window->Reset(events, detailed);
    return window;
  }
  auto window = std::make_shared<DerivationsAhead>();
  window->Reset(events, detailed);
  // The windows of two readings ahead are in use at once (eight each at most); more are
  // not kept.
  if (made_.size() < kWindowsKept) made_.push_back(window);
  return window;
}

void ResidueWorkers::Start(std::shared_ptr<DerivationsAhead> window) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(std::move(window));
    wake = WakeAnother();
  }
  // One sleeper is woken; it wakes the next while there is work (see Work).
  if (wake) wake_.notify_one();
}

void ResidueWorkers::WantMore() {
  done_run_ = 0;
  const int wanted = wanted_.load(std::memory_order_relaxed);
  if (wanted >= threads_count_) return;
  wanted_.store(wanted + 1, std::memory_order_relaxed);
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake = !windows_.empty() && WakeAnother();
  }
  if (wake) wake_.notify_one();
}

namespace {

void Prefetch(const void* at, size_t bytes) {
  const char* p = static_cast<const char*>(at);
  for (size_t k = 0; k < bytes; k += 64) __builtin_prefetch(p + k);
}

template <typename Storage>
void PrefetchData(const Storage& s) {
  Prefetch(s.data(), s.size() * sizeof(s[0]));
}

}  // namespace

void DerivationsAhead::PrefetchAfter(size_t k) {
  // Two steps: the slots four forms on are fetched whatever their state (a fetch changes
  // nothing a worker writes); the texts of the form two on once its derivation is done (its
  // slot is here by then, so that looking at its state costs no wait).
  if (k + 4 < size_) Prefetch(&slots_[k + 4], sizeof(Slot));
  if (k + 2 < size_ && StateOf(k + 2).load(std::memory_order_acquire) == kDone) {
    const Slot& slot = slots_[k + 2];
    // Again, now that its worker is done with it.
    Prefetch(&slot, sizeof(Slot));
    const DerivationTrace& t = slot.trace;
    PrefetchData(t.base);
    PrefetchData(slot.line);
    PrefetchData(t.items);
    PrefetchData(t.rule_numbers);
    PrefetchData(t.derived_text);
    PrefetchData(t.pair_lines);
    PrefetchData(t.applied);
  }
}

const DerivationTrace& ResidueWorkers::Take(DerivationsAhead& window, size_t k) {
  // The traces were written on other cores: those of the next forms are fetched while this
  // one is worked on.
  window.PrefetchAfter(k);
  std::atomic<uint8_t>& state = window.StateOf(k);
  uint8_t s = state.load(std::memory_order_acquire);
  if (s != DerivationsAhead::kDone) {
    WantMore();
  } else if (++done_run_ == kDoneRunForFewer) {
    done_run_ = 0;
    const int wanted = wanted_.load(std::memory_order_relaxed);
    if (wanted > 1) wanted_.store(wanted - 1, std::memory_order_relaxed);
  }
  if (s == DerivationsAhead::kFree &&
      state.compare_exchange_strong(s, DerivationsAhead::kTaken, std::memory_order_acquire)) {
    // No worker has come to it: derived here rather than waited for.
    derivers_.back()->Run(window, k);
    return window.slots_[k].trace;
  }
  // A form being derived is mostly done within microseconds: looked at again for a while
  // before sleeping, and a worker wakes the taker only when it sleeps for that form.
  for (int spin = 0; s != DerivationsAhead::kDone && spin < kTakeSpins; ++spin) {
    CpuRelax();
    s = state.load(std::memory_order_acquire);
  }
  if (s != DerivationsAhead::kDone) {
    window.waiting_for_.store(k);
    for (s = state.load(); s != DerivationsAhead::kDone; s = state.load()) state.wait(s);
    window.waiting_for_.store(DerivationsAhead::kNone, std::memory_order_relaxed);
  }
  return window.slots_[k].trace;
}

void ResidueWorkers::Work(Deriver& deriver) {
  for (;;) {
    std::shared_ptr<DerivationsAhead> window;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!stop_ && windows_.empty()) {
        ++sleeping_;
        wake_.wait(lock, [this] { return stop_ || !windows_.empty(); });
        --sleeping_;
      }
      if (stop_) break;
      window = windows_.front();
      // Woken one by one: another sleeper is woken while the window has work for it and
      // fewer are at work than wanted.
      if (WakeAnother() &&
          window->next_.load(std::memory_order_relaxed) + 2 * kFormsPerClaim < window->Size())
        wake_.notify_one();
    }
    // Forms are claimed a few at a time, so that the workers meet less on the counter and
    // each writes traces that lie together.
    for (;;) {
      const size_t first = window->next_.fetch_add(kFormsPerClaim, std::memory_order_relaxed);
      if (first >= window->Size()) break;
      const size_t end = std::min(first + kFormsPerClaim, window->Size());
      for (size_t k = first; k < end; ++k) {
        uint8_t free = DerivationsAhead::kFree;
        if (window->StateOf(k).compare_exchange_strong(free, DerivationsAhead::kTaken,
                                                       std::memory_order_acquire))
          deriver.Run(*window, k);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!windows_.empty() && windows_.front() == window) windows_.pop_front();
  }
  deriver.copy.sink = nullptr;
  deriver.copy.derive.Events = nullptr;
}

bool CanReplay(const Workbench& wb, const DerivationTrace& trace, TextView base) {
  const DerivationEvents* events = wb.derive.Events;
  return trace.replayable && SameText(trace.base, base) &&
         (trace.detailed || events == nullptr || !events->WantsRuleDetail());
}

namespace {

// Each item of the trace told as it was recorded.
void ReplayItems(Workbench& wb, const DerivationTrace& trace) {
  EngineState& st = wb.State();
  DeriveRecord& record = wb.derive;
  for (const DerivationTrace::Item& item : trace.items) {
    switch (item.kind) {
      case DerivationTrace::Kind::Message:
        // Said once until the matrix is cleared: the workbench knows whether it was.
        if (item.number == 58 && wb.inventory.CompiledAsString) break;
        if (!item.flag) st.MessageArgument = trace.ItemText(item);
        Report(wb, item.number);
        break;
      case DerivationTrace::Kind::BaseForm:
        if (record.Events) record.Events->BaseFormRead(trace.base);
        break;
      case DerivationTrace::Kind::Rule:
        if (record.Events)
          record.Events->RuleApplied(item.number, trace.ItemText(item), trace.ItemForm(item));
        break;
      case DerivationTrace::Kind::Rules:
        if (record.Events)
          record.Events->RulesApplied(
              std::span<const int16_t>(trace.rule_numbers).subspan(item.text, item.text_size));
        break;
      case DerivationTrace::Kind::Surface:
        if (record.Events) record.Events->SurfaceForm(trace.Surface(), item.flag);
        break;
    }
  }
}

}  // namespace

void ReplayDerivation(Workbench& wb, const DerivationTrace& trace) {
  EngineState& st = wb.State();
  DeriveRecord& record = wb.derive;
  // What the start of a derivation sets.
  st.MessageHistory[0] = st.MessageHistory[1] = 82;
  if (wb.rules.CyclicMode) st.RuleOk = true;
  // The usual derivation: the base form, the numbers of the statements that took effect and
  // the surface form, told in one call.
  using Kind = DerivationTrace::Kind;
  const std::vector<DerivationTrace::Item>& items = trace.items;
  const size_t n = items.size();
  if (record.Events && (n == 2 || n == 3) && items[0].kind == Kind::BaseForm &&
      items[n - 1].kind == Kind::Surface && (n == 2 || items[1].kind == Kind::Rules)) {
    const std::span<const int16_t> numbers = n == 3
                                                 ? std::span<const int16_t>(trace.rule_numbers)
                                                       .subspan(items[1].text, items[1].text_size)
                                                 : std::span<const int16_t>();
    record.Events->WholeDerivation(trace.base, numbers, trace.Surface(), items[n - 1].flag);
  } else {
    ReplayItems(wb, trace);
  }
  // The line flag started set; statements that rebuild brackets set it again in between.
  st.LineOk = trace.line_ok;
  record.DerivedText = trace.derived_text;
  record.Completed = trace.completed;
  record.Applied = trace.applied;
}

std::vector<ResidueMismatch> CheckResidue(const Workbench& wb,
                                          const std::vector<ResiduePair>& pairs, int threads) {
  const size_t n = pairs.size();
  const size_t workers = WorkerCount(threads, n);
  std::vector<std::optional<ResidueMismatch>> found(n);
  std::vector<Workbench> copies(workers, wb);
  ForEachRun(workers, n, [&](size_t w, size_t first, size_t end) {
    CheckRun(copies[w], pairs, first, end, found);
  });
  std::vector<ResidueMismatch> mismatches;
  for (std::optional<ResidueMismatch>& m : found)
    if (m) mismatches.push_back(std::move(*m));
  return mismatches;
}

}  // namespace ravek
