// What the derivation engine keeps between two base forms: the text of the last derived
// form (for callers that compare it), an optional record of the statements that took effect,
// and the work limit of one derivation. It lives in the interpreter object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "derive/fast_matcher.h"

namespace ravek {

// Matcher and statement steps one derivation may take before its statement pass is ended
// (a search that would otherwise run for hours: nested ellipses over a long form, or deeply
// nested loops). Ordinary derivations use a tiny fraction of it.
constexpr int64_t kDefaultDerivationSteps = 50'000'000;

struct DeriveRecord {
  // FormResidueText of the final form of the last derivation ("=?" and the printed symbols).
  std::string DerivedText;
  // The last derivation ran its statement pass (it was not given up after reading).
  bool Completed = false;
  // When set, the number of every rule or condition that took effect is appended to Applied
  // (cleared at the start of each derivation).
  bool RecordApplied = false;
  std::vector<int16_t> Applied;
  int64_t StepLimit = kDefaultDerivationSteps;
  // Patterns of bundles, literals and phonemes alone take the direct scan; off, every
  // pattern takes the general search (both find the same matches).
  bool DirectMatcher = true;
  FixedPatternCache Patterns;
};

}  // namespace ravek
