// What the derivation engine keeps between two base forms: the text of the last derived
// form (for callers that compare it), an optional record of the statements that took effect,
// and the work limit of one derivation. It lives in the workbench.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/derivation_events.h"
#include "engine/fast_matcher.h"
#include "engine/text.h"

namespace ravek {

class Derivation;
class DerivationObserver;
struct Workbench;

// The derivation object kept from one base form to the next, made on first use. A copy of
// the record starts without one; a derivation started while another runs gets its own.
class DerivationSlot {
 public:
  DerivationSlot();
  DerivationSlot(const DerivationSlot&) : DerivationSlot() {}
  // The kept object is dropped (or, in the middle of a derivation, made to forget what it
  // found of the old store and matrix): the assignment may bring others at equal versions.
  DerivationSlot& operator=(const DerivationSlot&);
  ~DerivationSlot();

  // Runs the base form through the kept object (reset), or a fresh one when it is busy.
  // wb is the workbench whose record holds this slot.
  void Run(Workbench& wb, DerivationObserver* observer, TextView base_form);

 private:
  std::unique_ptr<Derivation> kept_;
  bool busy_ = false;
};

// Matcher and statement steps one derivation may take before its statement pass is ended
// (a search that would otherwise run for hours: nested ellipses over a long form, or deeply
// nested loops). Ordinary derivations use a tiny fraction of it.
constexpr int64_t kDefaultDerivationSteps = 50'000'000;
// Bytes of display (screen and transcript alike) one derivation may write before its
// statement pass is ended as at the work limit: no derivation fills the disk.
constexpr int64_t kDefaultDerivationOutput = 1'000'000;

struct DeriveRecord {
  // FormResidueText of the final form of the last derivation ("=?" and the printed symbols).
  Text DerivedText;
  // The last derivation ran its statement pass (it was not given up after reading).
  bool Completed = false;
  // When set, the number of every rule or condition that took effect is appended to Applied
  // (cleared at the start of each derivation).
  bool RecordApplied = false;
  std::vector<int16_t> Applied;
  int64_t StepLimit = kDefaultDerivationSteps;
  int64_t OutputLimit = kDefaultDerivationOutput;
  // When set, told of the base form, every statement that took effect and the surface form
  // of each derivation that is not quiet.
  DerivationEvents* Events = nullptr;
  // Patterns of bundles, literals and phonemes alone take the direct scan; off, every
  // pattern takes the general search (both find the same matches).
  bool DirectMatcher = true;
  // A rule searched again inside a loop goes on from the first start its last application
  // can have changed (off: every search starts at the domain's start; both find the same).
  bool ResumeInLoops = true;
  // An iterative loop whose body is a single rule of the direct matcher runs its searches
  // and applications as one tight loop (off: statement by statement; both give the same).
  bool DirectLoops = true;
  // A listener that wants no rule detail gets the numbers of the statements that took
  // effect once per form, just before the surface form (off: one call per application;
  // both end with the same counts).
  bool NumbersPerForm = true;
  // How many loops ran that way, over every derivation of this record.
  int64_t DirectLoopRuns = 0;
  // One focus segment changed by one bundle takes a short path (off: every change walks the
  // output elements; both give the same).
  bool ShortApplication = true;
  // Base-form characters that decide their segment alone are read from a table kept per
  // matrix; off, every character takes the general lookup (both read the same segments).
  bool DirectReading = true;
  FixedPatternCache Patterns;
  DirectLoopCache Loops;
  DerivationSlot Reused;
};

}  // namespace ravek
