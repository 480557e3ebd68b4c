// Residue checking as data: pairs of a base form and its expected surface form in, the
// pairs whose derived form differs out. The pairs can be shared out over several copies of
// the workbench on threads of their own; the result is merged back in the order of the
// pairs, so it does not depend on the number of threads.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/text.h"

namespace ravek {

struct Workbench;

struct ResiduePair {
  Text base;      // as after "<<"
  Text expected;  // as after "=?"
};

// A residue pair's lines as a residue file holds them, with CR LF ends:
// "<<base\r\n=?derived\r\n" (both forms in UTF-8), appended to out. PairLinesBase and
// PairLinesDerived find both forms in the lines again by the base form's size.
void AppendPairLines(std::string& out, std::string_view base, std::string_view derived);
inline std::string_view PairLinesBase(std::string_view lines, size_t base_size) {
  return lines.substr(2, base_size);
}
inline std::string_view PairLinesDerived(std::string_view lines, size_t base_size) {
  return lines.substr(base_size + 6, lines.size() - base_size - 8);
}

struct ResidueMismatch {
  size_t index = 0;  // of the pair in the list
  Text base;
  Text expected;
  Text derived;  // the derived form as "=?" would show it, without the "=?"
};

// Derives every base form quietly (display off, messages held back as in residue checking)
// on copies of wb, and returns the mismatches in the order of pairs. wb itself is not
// changed. threads < 1 counts as 1.
std::vector<ResidueMismatch> CheckResidue(const Workbench& wb,
                                          const std::vector<ResiduePair>& pairs, int threads = 1);

// What one derivation did, kept so that it can be done again to another workbench in the
// order of the input: its messages, its derivation events and its outcome. A derivation
// that would have drawn on the display or asked at a step point cannot be replayed. Texts
// lie in one buffer; the base form and the surface form are the trace's own.
struct DerivationTrace {
  // Rule: one rule event with its text and form; Rules: a run of rule events without them,
  // their numbers in rule_numbers.
  enum class Kind : uint8_t { Message, BaseForm, Rule, Rules, Surface };
  struct Item {
    Kind kind = Kind::Message;
    bool flag = false;   // Message: the argument was left by an earlier one; Surface: completed
    int16_t number = 0;  // message or statement number
    // Message: the argument; Rule: the rule text (offsets in texts); Rules: the run's
    // first number in rule_numbers and their count.
    uint32_t text = 0;
    uint32_t text_size = 0;
    uint32_t form = 0;  // Rule: the form after it
    uint32_t form_size = 0;
  };
  Text base;  // the base form derived
  std::vector<Item> items;
  Text texts;
  std::vector<int16_t> rule_numbers;
  Text derived_text;
  // The pair's lines (see AppendPairLines) with the surface form, made beside the
  // derivation for the reports of the thread that replays it; see BaseUtf8 and SurfaceUtf8.
  std::string pair_lines;
  uint32_t base_utf8_size = 0;
  std::vector<int16_t> applied;
  bool completed = false;
  bool line_ok = true;
  bool replayable = true;
  bool detailed = false;  // the rule events carry their texts and forms

  TextView ItemText(const Item& item) const {
    return TextView(texts).substr(item.text, item.text_size);
  }
  TextView ItemForm(const Item& item) const {
    return TextView(texts).substr(item.form, item.form_size);
  }
  std::string_view BaseUtf8() const { return PairLinesBase(pair_lines, base_utf8_size); }
  std::string_view SurfaceUtf8() const { return PairLinesDerived(pair_lines, base_utf8_size); }
  // The surface form the derivation ended with (its event's text).
  TextView Surface() const {
    return TextView(derived_text).substr(std::min<size_t>(2, derived_text.size()));
  }
};

class ResidueWorkers;

// Base forms derived ahead, as the residue check derives them with an observer, each
// derivation recorded. The workers take the forms one by one in order; the form asked for
// is waited for, or derived at once when no worker has taken it yet.
// Its own cache lines: the counts of the shared pointers that hold a window change while
// the workers read its size and slots.
class alignas(64) DerivationsAhead {
 public:
  DerivationsAhead() = default;
  // An empty window of the kind ResidueWorkers::NewWindow makes.
  DerivationsAhead(bool events, size_t detailed) { Reset(events, detailed); }
  DerivationsAhead(const DerivationsAhead&) = delete;
  DerivationsAhead& operator=(const DerivationsAhead&) = delete;

  size_t Size() const { return size_; }
  // One more base form, before the window is started, and the line that came with it (the
  // expected form's), kept as it is.
  void Add(TextView base, TextView line = {});
  // The same written in place: the room of the form after the last added and of its line,
  // holding what an earlier form left there, is written over, then Add() takes it in.
  struct Room {
    Text& base;
    Text& line;
  };
  Room NextRoom() {
    if (size_ == slots_.size()) slots_.emplace_back();
    Slot& slot = slots_[size_];
    return {slot.trace.base, slot.line};
  }
  // After NextRoom.
  void Add() {
    slots_[size_].state.store(kFree, std::memory_order_relaxed);
    ++size_;
  }
  // Form k and its line, as added.
  const Text& Base(size_t k) const { return slots_[k].trace.base; }
  const Text& Line(size_t k) const { return slots_[k].line; }

 private:
  friend class ResidueWorkers;
  enum State : uint8_t { kFree, kTaken, kDone };
  // Starts fetching what the forms after k hold into the cache of the thread that takes
  // them.
  void PrefetchAfter(size_t k);
  // Empty again for other forms; what the traces hold is kept for them to use again.
  void Reset(bool events, size_t detailed);

  // What one form needs, on cache lines of its own: the workers write a form's slot
  // while the taking thread reads the one before.
  struct alignas(64) Slot {
    Slot() = default;
    // Moved only while the window is filled, before any worker sees it.
    Slot(Slot&& other) noexcept
        : state(other.state.load(std::memory_order_relaxed)),
          trace(std::move(other.trace)),
          line(std::move(other.line)) {}
    std::atomic<uint8_t> state{kFree};
    DerivationTrace trace;
    Text line;
  };
  std::atomic<uint8_t>& StateOf(size_t k) { return slots_[k].state; }

  std::vector<Slot> slots_;  // the first size_ are this window's
  size_t size_ = 0;
  // The next form a worker takes, and the form the taking thread sleeps for (none: kNone),
  // each on a cache line of its own: workers write the one, the taker the other.
  static constexpr size_t kNone = ~size_t{0};
  alignas(64) std::atomic<size_t> next_{0};
  alignas(64) std::atomic<size_t> waiting_for_{kNone};
  bool events_ = false;
  size_t detailed_ = 0;  // the first forms whose rule events carry texts and forms
};

// Threads that derive residue forms, started once, each with its own copy of the workbench
// made when they start: the copies stand for the workbench as long as its rules, matrix and
// switches stay as they were (a run of pairs), so a new set is made after anything else.
class ResidueWorkers {
 public:
  ResidueWorkers(const Workbench& wb, int threads);
  ResidueWorkers(const ResidueWorkers&) = delete;
  ResidueWorkers& operator=(const ResidueWorkers&) = delete;
  ~ResidueWorkers();

  // An empty window for base forms (one used up before, when there is one). events: the
  // derivation events are recorded; those of the first `detailed` forms with rule texts and
  // forms, as the client's listener wants them (see DerivationEvents::DetailedDerivations).
  std::shared_ptr<DerivationsAhead> NewWindow(bool events, size_t detailed);
  // Starts deriving the window's base forms.
  void Start(std::shared_ptr<DerivationsAhead> window);
  // The trace of form k of a window these workers derive; it stays while the window does.
  // Called from one thread (the one that replays).
  const DerivationTrace& Take(DerivationsAhead& window, size_t k);

 private:
  struct Deriver;
  void Work(Deriver& deriver);
  // The taker came to a form not yet done: one more worker wanted, and woken.
  void WantMore();
  // Whether a window waiting wants one more worker woken (with mutex_ held).
  bool WakeAnother() const {
    return sleeping_ > 0 && threads_count_ - sleeping_ < wanted_.load(std::memory_order_relaxed);
  }

  // One per thread, and the last for the thread that calls Take.
  std::vector<std::unique_ptr<Deriver>> derivers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<DerivationsAhead>> windows_;
  int sleeping_ = 0;  // workers waiting for a window
  // The worker threads, counted before the first starts (threads_ grows while they run).
  int threads_count_ = 0;
  // Workers kept at work: as many as the taker needs to find its forms done. It is raised
  // when the taker comes to a form not yet done, and lowered after a run of forms that were
  // all done, so that idle workers are not woken for every window.
  std::atomic<int> wanted_{0};
  size_t done_run_ = 0;  // the taker's forms found done in a row
  // Windows made so far, used again once nothing else holds them (the thread that calls
  // Take alone touches this), so that their traces keep their room.
  std::vector<std::shared_ptr<DerivationsAhead>> made_;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

// The trace stands for deriving base on wb now: it could be recorded, it is of that form,
// and it has the rule detail wb's listener wants.
bool CanReplay(const Workbench& wb, const DerivationTrace& trace, TextView base);

// Does to wb what deriving trace.base would have done: the status, each message through its
// sink, each event to its listener, and the derivation record.
void ReplayDerivation(Workbench& wb, const DerivationTrace& trace);

}  // namespace ravek
