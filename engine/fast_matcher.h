// The direct matcher for fixed-length patterns: a structural description made only of
// bundles, literals and phonemes (no ellipsis, optional part, alternatives or variables)
// is compiled to one segment test per element and scanned start by start, without the
// choice records of the general matcher. It finds what the general search would find: the
// leftmost start, the focus and the already-applied memory, and leaves the marks that the
// application reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/rule_store.h"
#include "engine/word_form.h"

namespace ravek {

// The segments one element matches: phonemes whose significant feature bits equal the
// bundle's values under its mask, or segments of one kind and text, optionally any plain
// segment as well (the "_" literal). A segment's kind and features lie in its first eight
// bytes, so that one masked comparison tests a bundle; a literal or phoneme compares the
// kind so and the text, which is one word.
struct FixedElement {
  uint64_t mask = 0;
  uint64_t value = 0;
  uint64_t text = 0;
  bool literal = false;
  bool any_plain = false;
  uint8_t part = 0;

  static uint64_t Head(const Segment& s) {
    uint64_t w;
    std::memcpy(&w, &s, sizeof w);
    return w;
  }
  bool Fits(const Segment& s) const {
    if (!literal) return (Head(s) & mask) == value;
    return ((Head(s) & mask) == value && s.Chars.bits == text) ||
           (any_plain && s.Kind == KindPlain);
  }
};
static_assert(offsetof(Segment, Kind) == 1 && offsetof(Segment, Features) == 2 &&
              offsetof(Segment, Chars) == 8);

// The first start from at on that the first element does not fail at once (fails(k)), or
// domain_end + 1 once the starts left are too few for segment_count segments. Both matchers
// pass over starts this way.
template <typename FailsAt>
int FirstHopefulStart(int at, int domain_end, int segment_count, FailsAt fails) {
  const int last_start = domain_end - segment_count;
  int k = at;
  while (k <= domain_end && k >= 1 && fails(k))
    if (++k > last_start) return domain_end + 1;
  return k;
}

// Longest structural description the direct matcher takes; longer ones use the general one.
constexpr int kFixedPatternCapacity = 32;

// Compiles the n elements at first into out (room for n); false when one of them is not a
// bundle, literal or phoneme (or a bundle is followed by variables), or n is out of range.
// vector_bytes: the significant bytes of feature vectors (1..3).
bool CompileFixedPattern(const CompiledElement* first, int n, int vector_bytes, FixedElement* out);

// What the last direct search inside a loop went through on its way to a match, so that the
// next search of the same statement need not try again the starts that a change since then
// cannot affect. Every start before the match failed (or was refused by the already-applied
// memory, which only grows); one whose segments are all unchanged fails again in the same
// way, so the next search goes on from the first start that could reach a changed segment.
struct FixedSearchMemo {
  int statement = 0;  // 0: nothing kept
  bool skip_plain = false;
  int count = 0;
  int domain_start = 0;
  int domain_end = 0;
  int match_start = 0;  // where the match began
  // Segments below this position are as the search saw them (lowered by every change).
  int unchanged_below = 0;

  // The form may have changed from position p on.
  void Changed(int p) {
    if (p < unchanged_below) unchanged_below = p;
  }
};

// Compiled patterns by statement, kept between derivations. An entry is used as it is while
// the rule store's version is the one it was last checked at, and after a change only while
// the statement's elements are byte for byte the ones it was compiled from, so that editing,
// loading or removing rules needs no other notice.
class FixedPatternCache {
 public:
  // The compiled elements of the statement's structural description (n elements at first),
  // or nullptr when the pattern needs the general search. version: the rule store's.
  const FixedElement* Find(int statement, const CompiledElement* first, int n, int vector_bytes,
                           uint64_t version) {
    if (statement >= 0 && static_cast<size_t>(statement) < slots_.size()) {
      const Slot& slot = slots_[statement];
      if (slot.version == version && slot.known && slot.vector_bytes == vector_bytes)
        return slot.fixed ? &compiled_[slot.offset] : nullptr;
    }
    return Check(statement, first, n, vector_bytes, version);
  }

 private:
  const FixedElement* Check(int statement, const CompiledElement* first, int n, int vector_bytes,
                            uint64_t version);

  struct Slot {
    uint8_t size = 0;
    uint8_t vector_bytes = 0;
    bool known = false;
    bool fixed = false;
    uint32_t offset = 0;
    uint64_t version = 0;  // the rule store's version when the entry was last checked
  };
  std::vector<Slot> slots_;
  std::vector<CompiledElement> source_;  // the elements each slot was compiled from
  std::vector<FixedElement> compiled_;
};

// The first of the elements of a statement's structural description when it may be a
// pattern of the direct matcher (its segments are as many as its elements, and they lie in
// the store), else nullptr.
const CompiledElement* FixedPatternSource(const RuleStore& rules, const StatementEntry& se);

// An iterative loop whose body is one rule of the direct matcher: "[>", remarks, the rule
// (a "-->" rule without continuation lines), remarks, "<]".
struct DirectLoopShape {
  int rule = 0;  // the rule's statement; 0 when the loop has another shape
  int end = 0;   // the loop's "<]"
  int length = 0;
  const FixedElement* elements = nullptr;  // the rule's compiled pattern
};

// The shapes of loops by the statement of their "[>", found once for every version of the
// rule store (and vector width), with their compiled patterns. A pattern stays where it is
// while the version lasts, whatever other loops are looked up meanwhile. A copy starts empty.
class DirectLoopCache {
 public:
  DirectLoopCache() = default;
  DirectLoopCache(const DirectLoopCache&) {}
  DirectLoopCache& operator=(const DirectLoopCache&) {
    slots_.clear();
    used_ = false;
    return *this;
  }

  DirectLoopShape Find(const RuleStore& rules, int loop_start, int vector_bytes) {
    if (version_ != rules.Version || vector_bytes_ != vector_bytes || !used_) {
      slots_.clear();
      version_ = rules.Version;
      vector_bytes_ = vector_bytes;
      used_ = true;
    }
    if (loop_start >= 0 && static_cast<size_t>(loop_start) < slots_.size()) {
      const Slot& slot = slots_[loop_start];
      if (slot.known) return slot.shape;
    }
    return Check(rules, loop_start);
  }

 private:
  struct Slot {
    bool known = false;
    DirectLoopShape shape;
    std::unique_ptr<FixedElement[]> compiled;
  };
  DirectLoopShape Check(const RuleStore& rules, int loop_start);

  uint64_t version_ = 0;
  int vector_bytes_ = 0;
  bool used_ = false;
  std::vector<Slot> slots_;
};

}  // namespace ravek
