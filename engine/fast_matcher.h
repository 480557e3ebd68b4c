// The direct matcher for fixed-length patterns: a structural description made only of
// bundles, literals and phonemes (no ellipsis, optional part, alternatives or variables)
// is compiled to one segment test per element and scanned start by start, without the
// choice records of the general matcher. It leaves the same state behind as the general
// search would: the leftmost start, the marks, the focus and the already-applied memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
// cannot affect: a start is tried again only when a segment it looked at may have changed.
// Every start before that one would fail again in the same way (its segments are the same,
// and the already-applied memory only grows), so the search goes on from it with the steps
// those starts took already counted: it leaves the same state and takes the same steps.
struct FixedSearchMemo {
  int statement = 0;  // 0: nothing kept
  bool skip_plain = false;
  int vector_bytes = 0;
  int count = 0;
  int domain_start = 0;
  int domain_end = 0;
  int match_start = 0;    // where the match began
  int first_attempt = 0;  // the first start tried (those before it were passed over at once)
  // Segments below this position are as the search saw them (lowered by every change).
  int unchanged_below = 0;
  // For each start: the steps the search had taken when it came to it, and the highest
  // position it or any start before it looked at.
  std::array<int32_t, kFormCapacity + 2> steps_before{};
  std::array<uint8_t, kFormCapacity + 2> looked_at{};

  // The form may have changed from position p on.
  void Changed(int p) {
    if (p < unchanged_below) unchanged_below = p;
  }
};

// Compiled patterns by statement, kept between derivations. An entry is used again only
// while the statement's elements are byte for byte the ones it was compiled from, so that
// editing, loading or removing rules needs no notice.
class FixedPatternCache {
 public:
  // The compiled elements of the statement's structural description (n elements at first),
  // or nullptr when the pattern needs the general search.
  const FixedElement* Find(int statement, const CompiledElement* first, int n, int vector_bytes);

 private:
  struct Slot {
    uint8_t size = 0;
    uint8_t vector_bytes = 0;
    bool known = false;
    bool fixed = false;
    uint32_t offset = 0;
  };
  std::vector<Slot> slots_;
  std::vector<CompiledElement> source_;  // the elements each slot was compiled from
  std::vector<FixedElement> compiled_;
};

}  // namespace ravek
