// Residue checking as data: pairs of a base form and its expected surface form in, the
// pairs whose derived form differs out. The pairs can be shared out over several copies of
// the workbench on threads of their own; the result is merged back in the order of the
// pairs, so it does not depend on the number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "engine/text.h"

namespace ravek {

struct Workbench;

struct ResiduePair {
  Text base;      // as after "<<"
  Text expected;  // as after "=?"
};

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
// that would have drawn on the display or asked at a step point cannot be replayed.
struct DerivationTrace {
  enum class Kind : uint8_t { Message, BaseForm, Rule, Surface };
  struct Item {
    Kind kind = Kind::Message;
    bool flag = false;  // Message: the argument was left by an earlier one; Surface: completed
    int number = 0;     // message or statement number
    Text text;          // the argument, the base form, the rule text or the surface form
    Text form;          // Rule: the form after it
  };
  Text base;  // the base form derived
  std::vector<Item> items;
  Text derived_text;
  std::vector<int16_t> applied;
  bool completed = false;
  bool line_ok = true;
  bool replayable = true;
};

// Base forms derived on copies of a workbench, as the residue check derives them with an
// observer, each derivation recorded. The copies are made when the object is made; then
// each of `threads` threads derives a contiguous run of the forms. Take waits only for the
// run that holds the form asked for.
class DerivationsAhead {
 public:
  // events: the derivation events are recorded (rule_detail: with rule texts and forms, as
  // the client's listener wants them). wb itself is not changed, nor read after this.
  DerivationsAhead(const Workbench& wb, std::vector<Text> bases, int threads, bool events,
                   bool rule_detail);
  DerivationsAhead(const DerivationsAhead&) = delete;
  DerivationsAhead& operator=(const DerivationsAhead&) = delete;
  ~DerivationsAhead();

  size_t Size() const { return traces_.size(); }
  // The trace of form k (taken over: a second call gets an empty one).
  DerivationTrace Take(size_t k);

 private:
  std::vector<DerivationTrace> traces_;
  std::vector<Workbench> copies_;
  std::vector<std::thread> threads_;
  size_t run_ = 1;
};

// Does to wb what deriving trace.base would have done: the status, each message through its
// sink, each event to its listener, and the derivation record.
void ReplayDerivation(Workbench& wb, const DerivationTrace& trace);

}  // namespace ravek
