// Residue checking as data: each worker derives a contiguous run of the pairs on its own
// copy of the workbench; the runs are joined in order.
#include "engine/residue.h"

#include <algorithm>
#include <optional>
#include <thread>

#include "engine/derive.h"
#include "engine/diagnostics.h"
#include "engine/observer.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

constexpr TextView kResiduePrefix = U"=?";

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
  void Start(DerivationTrace& trace) { trace_ = &trace; }

  void Noted(int number) override {
    const Text& arg = st_.MessageArgument;
    const bool left =
        arg == kLeftArgument || arg == kLeftArgument.substr(0, kMessageArgumentCapacity);
    Add(DerivationTrace::Kind::Message, left, number, left ? TextView() : arg);
  }
  void Show(int, TextView) override {}

  void BaseFormRead(TextView base_form) override {
    Add(DerivationTrace::Kind::BaseForm, false, 0, base_form);
  }
  void RuleApplied(int number, TextView text, TextView form_after) override {
    Add(DerivationTrace::Kind::Rule, false, number, text).form = form_after;
  }
  bool WantsRuleDetail() const override { return rule_detail_; }
  void SurfaceForm(TextView form, bool completed) override {
    Add(DerivationTrace::Kind::Surface, completed, 0, form);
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
  DerivationTrace::Item& Add(DerivationTrace::Kind kind, bool flag, int number, TextView text) {
    DerivationTrace::Item& item = trace_->items.emplace_back();
    item.kind = kind;
    item.flag = flag;
    item.number = number;
    item.text = text;
    return item;
  }

  const EngineState& st_;
  const bool rule_detail_;
  DerivationTrace* trace_ = nullptr;
};

}  // namespace

DerivationsAhead::DerivationsAhead(const Workbench& wb, std::vector<Text> bases, int threads,
                                   bool events, bool rule_detail)
    : traces_(bases.size()) {
  const size_t n = bases.size();
  const size_t workers = WorkerCount(threads, n);
  for (size_t k = 0; k < n; ++k) traces_[k].base = std::move(bases[k]);
  copies_.assign(workers, wb);
  run_ = std::max<size_t>(1, (n + workers - 1) / workers);
  for (size_t w = 0; w < workers; ++w) {
    const size_t first = std::min(n, w * run_);
    const size_t end = std::min(n, first + run_);
    threads_.emplace_back([this, w, first, end, events, rule_detail] {
      Workbench& copy = copies_[w];
      EngineState& st = copy.State();
      TraceRecorder recorder(st, rule_detail);
      copy.sink = &recorder;
      copy.derive.Events = events ? &recorder : nullptr;
      for (size_t k = first; k < end; ++k) {
        DerivationTrace& trace = traces_[k];
        recorder.Start(trace);
        st.LineOk = st.RuleOk = true;
        st.MessageArgument = kLeftArgument;
        Derive(copy, trace.base, &recorder);
        trace.derived_text = copy.derive.DerivedText;
        trace.completed = copy.derive.Completed;
        trace.applied = copy.derive.Applied;
        trace.line_ok = st.LineOk;
      }
      copy.sink = nullptr;
      copy.derive.Events = nullptr;
    });
  }
}

DerivationsAhead::~DerivationsAhead() {
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
}

DerivationTrace DerivationsAhead::Take(size_t k) {
  std::thread& t = threads_[k / run_];
  if (t.joinable()) t.join();
  return std::move(traces_[k]);
}

void ReplayDerivation(Workbench& wb, const DerivationTrace& trace) {
  EngineState& st = wb.State();
  DeriveRecord& record = wb.derive;
  // What the start of a derivation sets.
  st.MessageHistory[0] = st.MessageHistory[1] = 82;
  if (wb.rules.CyclicMode) st.RuleOk = true;
  for (const DerivationTrace::Item& item : trace.items) {
    switch (item.kind) {
      case DerivationTrace::Kind::Message:
        if (!item.flag) st.MessageArgument = item.text;
        Report(wb, item.number);
        break;
      case DerivationTrace::Kind::BaseForm:
        if (record.Events) record.Events->BaseFormRead(item.text);
        break;
      case DerivationTrace::Kind::Rule:
        if (record.Events) record.Events->RuleApplied(item.number, item.text, item.form);
        break;
      case DerivationTrace::Kind::Surface:
        if (record.Events) record.Events->SurfaceForm(item.text, item.flag);
        break;
    }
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
