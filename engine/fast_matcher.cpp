// The direct matcher for fixed-length patterns (see fast_matcher.h). Each step below mirrors
// what the general search does for such a pattern, so that both leave the same state: an
// attempt at start s compares element after element, passing over plain segments when
// skipping is on; a failure clears the attempt's marks and goes on at s + 1, giving up when
// fewer positions remain than the pattern has segments; a complete match in a loop is
// refused when the already-applied memory has its focus.
#include "engine/fast_matcher.h"

#include <algorithm>

#include "engine/derivation.h"
#include "engine/workbench.h"

namespace ravek {

bool CompileFixedPattern(const CompiledElement* first, int n, int vector_bytes, FixedElement* out) {
  if (n < 1 || n > kFixedPatternCapacity) return false;
  for (int k = 0; k < n; ++k) {
    const CompiledElement& e = first[k];
    FixedElement& f = out[k];
    f = FixedElement{};
    f.part = e.Part();
    // Byte 1 the kind, bytes 2..4 the features (as in Segment).
    unsigned char mask[8] = {0, 0xFF, 0, 0, 0, 0, 0, 0};
    unsigned char value[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    switch (e.Type()) {
      case ElemBundle:
        if (k + 1 < n && first[k + 1].Type() == ElemVariables) return false;
        value[1] = KindPhoneme;
        for (int b = 0; b < vector_bytes && b < 3; ++b) {
          mask[2 + b] = e.b[5 + b];
          value[2 + b] = e.b[2 + b];
        }
        break;
      case ElemLiteral:
      case ElemPhoneme:
        value[1] = e.Type();
        f.literal = true;
        f.text = e.chars.bits;
        f.any_plain = e.chars.bits == '_';
        break;
      default:
        return false;
    }
    std::memcpy(&f.mask, mask, sizeof mask);
    std::memcpy(&f.value, value, sizeof value);
  }
  return true;
}

const FixedElement* FixedPatternCache::Find(int statement, const CompiledElement* first, int n,
                                            int vector_bytes) {
  if (statement < 0 || n < 1 || n > kFixedPatternCapacity) return nullptr;
  if (static_cast<size_t>(statement) >= slots_.size()) slots_.resize(statement + 1);
  Slot& slot = slots_[statement];
  if (slot.known && slot.size == n && slot.vector_bytes == vector_bytes &&
      std::memcmp(&source_[slot.offset], first, sizeof(CompiledElement) * n) == 0)
    return slot.fixed ? &compiled_[slot.offset] : nullptr;
  // Rules edited again and again leave old entries behind: start over now and then.
  if (source_.size() + n > 16384) {
    for (Slot& s : slots_) s = Slot{};
    source_.clear();
    compiled_.clear();
  }
  slot.known = true;
  slot.size = static_cast<uint8_t>(n);
  slot.vector_bytes = static_cast<uint8_t>(vector_bytes);
  slot.offset = static_cast<uint32_t>(source_.size());
  source_.insert(source_.end(), first, first + n);
  compiled_.resize(source_.size());
  slot.fixed = CompileFixedPattern(first, n, vector_bytes, &compiled_[slot.offset]);
  return slot.fixed ? &compiled_[slot.offset] : nullptr;
}

// The search that found a match at start is kept for the next search of the statement.
void Derivation::Remember(int start, int first_attempt) {
  FixedSearchMemo& memo = fixed_memo_;
  memo.statement = match_statement_;
  memo.first_attempt = first_attempt;
  memo.skip_plain = skip_plain_;
  memo.vector_bytes = vector_bytes_;
  memo.count = form_.Count;
  memo.domain_start = domain_start_;
  memo.domain_end = domain_end_;
  memo.match_start = start;
  memo.unchanged_below = kFormCapacity + 2;
}

namespace {

// The start after a failed attempt, from j on: false when none is left in the domain.
template <typename PassHopeless>
bool NextStart(int& j, int domain_end, int segment_count, PassHopeless& pass_hopeless) {
  if (domain_end - j < segment_count) j = domain_end + 1;
  pass_hopeless(j);
  return j <= domain_end;
}

}  // namespace

bool Derivation::MatchFixedLength(int& j) {
  if (!wb_.derive.DirectMatcher || resuming_ || (cycle_periphery_ && InCyclicLoop())) return false;
  const int n = last_ - first_ + 1;
  if (first_ < 1 || last_ >= rules_.NextElement || last_ > kCompiledRuleCapacity) return false;
  const FixedElement* const elements = wb_.derive.Patterns.Find(
      match_statement_, &rules_.CompiledRuleSpace[first_], n, vector_bytes_);
  if (elements == nullptr) return false;
  const int count = form_.Count;
  const int domain_end = domain_end_;
  const bool skip_plain = skip_plain_;
  Segment* const seg = form_.Segments.data();
  ChoiceRecord& root = records_[1];
  const FixedElement& head = elements[0];
  // The search state in locals (the segment stores would otherwise reload every member),
  // written back before anything that reads it.
  int focus_start = focus_start_;
  int focus_end = focus_end_;
  int mark_high = mark_high_;
  int64_t steps = steps_left_;
  auto write_back = [&] {
    focus_start_ = focus_start;
    focus_end_ = focus_end;
    mark_high_ = mark_high;
    steps_left_ = steps;
  };
  // Every start of this search is the root's: its depth is the focus depth throughout.
  focus_depth_ = depth_;

  // Inside a loop the starts are remembered, and a search that follows a match of the same
  // statement goes on from the first start that a change since can affect.
  FixedSearchMemo& memo = fixed_memo_;
  const bool remember = wb_.derive.ResumeInLoops && InLoop() && !strict_in_cycle_;
  const int64_t search_steps = steps;
  int looked_at = 0;      // the highest position the starts so far looked at
  int first_attempt = 0;  // the first start tried (0: none yet)
  if (remember) {
    if (memo.statement == match_statement_ && memo.skip_plain == skip_plain &&
        memo.vector_bytes == vector_bytes_ && memo.count == count &&
        memo.domain_start == domain_start_ && memo.domain_end == domain_end &&
        memo.match_start >= j) {
      // The first start that looked at a changed position (every start looks at its own).
      const int changed = memo.unchanged_below;
      int r = std::max(j, std::min(changed, memo.match_start));
      while (r > j && memo.looked_at[r - 1] >= changed) --r;
      // Starts before r are not taken again; their steps must not have reached the limit.
      if (search_steps - memo.steps_before[r] >= 0) {
        steps = search_steps - memo.steps_before[r];
        if (r > j) looked_at = memo.looked_at[r - 1];
        if (r > memo.first_attempt) first_attempt = memo.first_attempt;
        j = r;
        focus_start = focus_end = j - 1;
      }
    }
    memo.statement = 0;
  }

  // Starts at which the first element fails at once are passed over, as the general
  // matcher's start search passes them.
  auto pass_hopeless = [&](int& at) {
    const int k = FirstHopefulStart(at, domain_end, segment_count_, [&](int p) {
      return !(skip_plain && seg[p].Kind == KindPlain) && !head.Fits(seg[p]);
    });
    if (k != at) {
      if (remember) {
        const int64_t taken = search_steps - steps - at;
        for (int q = at; q < k && q <= domain_end; ++q) {
          memo.steps_before[q] = static_cast<int32_t>(taken + q);
          looked_at = std::max(looked_at, q);
          memo.looked_at[q] = static_cast<uint8_t>(looked_at);
        }
      }
      steps -= k - at;
      at = k;
      focus_start = focus_end = at - 1;
    }
    root.Start = static_cast<uint8_t>(std::min(at, 255));
  };

  if (first_attempt == 0) {
    // The first pass over hopeless starts is followed by an attempt even past the domain.
    pass_hopeless(j);
  } else if (!NextStart(j, domain_end, segment_count_, pass_hopeless)) {
    // Going on after an attempt that failed: as after every failed attempt.
    write_back();
    matched_ = false;
    return true;
  }
  for (;;) {
    // One attempt at root.Start (= j).
    if (remember) {
      memo.steps_before[j] = static_cast<int32_t>(search_steps - steps);
      if (first_attempt == 0) first_attempt = j;
    }
    int pos = j;
    int k = 0;
    bool failed = false;
    while (k < n) {
      const FixedElement& e = elements[k];
      bool ok;
      for (;;) {
        --steps;
        if (pos < 1 || pos > count) {
          ok = false;
          break;
        }
        Segment& s = seg[pos];
        s.Mark = MarkNone;
        if (pos > mark_high) mark_high = pos;
        ok = e.Fits(s);
        if (ok || !(skip_plain && s.Kind == KindPlain && pos < domain_end)) break;
        s.Mark = MarkSkipped;
        ++pos;
      }
      if (!ok || pos > domain_end) {
        failed = true;
        break;
      }
      seg[pos].Mark = e.part;
      if (strict_in_cycle_ && !StrictCycleCheck(first_ + k, pos)) {
        failed = true;
        break;
      }
      if (e.part == PartLeft)
        focus_start = focus_end = pos;
      else if (e.part == PartInput)
        focus_end = pos;
      ++k;
      ++pos;
      // The form ran out in the middle of the pattern: no later start can match either.
      if (k < n && pos > domain_end) {
        write_back();
        matched_ = false;
        return true;
      }
    }
    if (steps < 0) {
      write_back();
      EndPassForWorkLimit(true);
      matched_ = false;
      return true;
    }
    if (!failed) {
      write_back();
      if (!AlreadyApplied(pos)) {
        matched_ = true;
        ++focus_start_;
        if (remember) Remember(j, first_attempt);
        return true;
      }
      depth_ = std::max(1, focus_depth_);
    }
    if (remember) {
      looked_at = std::max(looked_at, mark_high);
      memo.looked_at[j] = static_cast<uint8_t>(looked_at);
    }
    // The next start: the attempt's marks are cleared, as a retry of the root clears them.
    for (int p = std::max<int>(root.Start, 1); p <= mark_high && p <= count; ++p)
      seg[p].Mark = MarkNone;
    mark_high = 0;
    root.Start = static_cast<uint8_t>(root.Start + 1);
    j = root.Start;
    focus_start = focus_end = j - 1;
    if (!NextStart(j, domain_end, segment_count_, pass_hopeless)) {
      write_back();
      matched_ = false;
      return true;
    }
  }
}

}  // namespace ravek
