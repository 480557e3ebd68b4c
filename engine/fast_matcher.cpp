// The direct matcher for fixed-length patterns (see fast_matcher.h). It finds what the
// general search finds for such a pattern: an attempt at start s compares element after
// element, passing over plain segments when skipping is on; a failure goes on at s + 1,
// giving up when fewer positions remain than the pattern has segments; a complete match in
// a loop is refused when the already-applied memory has its focus.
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

namespace {

// Whether two runs of elements are byte for byte the same, compared word by word: they are a
// few dozen bytes, which a call of the library's compare costs more than.
bool SameBytes(const CompiledElement* a, const CompiledElement* b, size_t bytes) {
  static_assert(sizeof(CompiledElement) % sizeof(uint64_t) == 0);
  const auto* p = reinterpret_cast<const unsigned char*>(a);
  const auto* q = reinterpret_cast<const unsigned char*>(b);
  uint64_t differ = 0;
  for (size_t k = 0; k < bytes; k += sizeof(uint64_t)) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, p + k, sizeof x);
    std::memcpy(&y, q + k, sizeof y);
    differ |= x ^ y;
  }
  return differ == 0;
}

}  // namespace

const FixedElement* FixedPatternCache::Check(int statement, const CompiledElement* first, int n,
                                             int vector_bytes, uint64_t version) {
  if (statement < 0 || n < 1 || n > kFixedPatternCapacity) return nullptr;
  if (static_cast<size_t>(statement) >= slots_.size()) slots_.resize(statement + 1);
  Slot& slot = slots_[statement];
  if (slot.known && slot.size == n && slot.vector_bytes == vector_bytes &&
      SameBytes(&source_[slot.offset], first, sizeof(CompiledElement) * n)) {
    slot.version = version;
    return slot.fixed ? &compiled_[slot.offset] : nullptr;
  }
  // Rules edited again and again leave old entries behind: start over now and then.
  if (source_.size() + n > 16384) {
    for (Slot& s : slots_) s = Slot{};
    source_.clear();
    compiled_.clear();
  }
  slot.known = true;
  slot.version = version;
  slot.size = static_cast<uint8_t>(n);
  slot.vector_bytes = static_cast<uint8_t>(vector_bytes);
  slot.offset = static_cast<uint32_t>(source_.size());
  source_.insert(source_.end(), first, first + n);
  compiled_.resize(source_.size());
  slot.fixed = CompileFixedPattern(first, n, vector_bytes, &compiled_[slot.offset]);
  return slot.fixed ? &compiled_[slot.offset] : nullptr;
}

// Where a search of the memo's statement goes on from, when the memo still holds for it
// (0 when it does not): the first start from j on whose attempt could reach a segment
// changed since, but no later than the last match. An attempt consumes one element for every
// segment it looks at, except plain segments passed over, so a start from which more than
// n - 1 segments that cannot be passed over lie before the change never reaches it.
int Derivation::ResumeStart(int j, int n) const {
  const FixedSearchMemo& memo = fixed_memo_;
  if (memo.statement != match_statement_ || memo.skip_plain != skip_plain_ ||
      memo.count != form_.Count || memo.domain_start != domain_start_ ||
      memo.domain_end != domain_end_ || memo.match_start < j)
    return 0;
  const int changed = memo.unchanged_below;
  if (changed >= memo.match_start + n) return memo.match_start;
  if (!skip_plain_) return std::max(j, std::min(memo.match_start, changed - (n - 1)));
  const Segment* const seg = form_.Segments.data();
  int r = changed;
  int firm = 0;  // segments from r up to the change that no attempt passes over
  while (r > j) {
    const int next = firm + (seg[r - 1].Kind != KindPlain);
    if (next > n - 1) break;
    firm = next;
    --r;
  }
  // A change before j (before the domain, say) lets the search start no earlier than j.
  return std::max(j, std::min(r, memo.match_start));
}

const CompiledElement* FixedPatternSource(const RuleStore& rules, const StatementEntry& se) {
  const int n = se.SdLength;
  const int first = se.ElementStart;
  if (se.SegmentCount != n - 1 || first < 1 || first + n > rules.NextElement ||
      first + n > kCompiledRuleCapacity + 1)
    return nullptr;
  return &rules.CompiledRuleSpace[first];
}

DirectLoopShape DirectLoopCache::Check(const RuleStore& rules, int loop_start) {
  if (loop_start < 1 || loop_start >= rules.NextRuleNumber) return {};
  if (static_cast<size_t>(loop_start) >= slots_.size()) slots_.resize(loop_start + 1);
  Slot& slot = slots_[loop_start];
  slot = Slot{};
  slot.known = true;
  const int next = rules.NextRuleNumber;
  int rule = loop_start + 1;
  while (rule < next && rules.Entry(rule).Kind == KindRemark) ++rule;
  if (rule >= next || rules.Entry(rule).Kind != KindRule) return {};
  int end = rule + 1;
  while (end < next && rules.Entry(end).Kind == KindRemark) ++end;
  if (end >= next || rules.Entry(end).Kind != KindLoopEnd) return {};
  const StatementEntry& se = rules.Entry(rule);
  const CompiledElement* const source = FixedPatternSource(rules, se);
  const int n = se.SdLength;
  if (source == nullptr || n < 1 || n > kFixedPatternCapacity) return {};
  auto compiled = std::make_unique<FixedElement[]>(n);
  if (!CompileFixedPattern(source, n, vector_bytes_, compiled.get())) return {};
  slot.compiled = std::move(compiled);
  slot.shape = {rule, end, n, slot.compiled.get()};
  return slot.shape;
}

const FixedElement* Derivation::FixedPatternOf(const StatementEntry& se, int statement) {
  if (!wb_.derive.DirectMatcher) return nullptr;
  const CompiledElement* const source = FixedPatternSource(rules_, se);
  if (source == nullptr) return nullptr;
  return wb_.derive.Patterns.Find(statement, source, se.SdLength,
                                  std::clamp<int>(wb_.inventory.VectorBytes, 1, 3), rules_.Version);
}

bool Derivation::MatchFixedLength(const StatementEntry& se) {
  // Matched input checked against earlier cycles, and the periphery of cycles, are left to
  // the general search.
  if (strict_in_cycle_ || (cycle_periphery_ && InCyclicLoop())) return false;
  const FixedElement* const elements = FixedPatternOf(se, match_statement_);
  if (elements == nullptr) return false;

  // What the application and the searches after this one read of the matcher's state.
  const bool index_rule = se.Kind == KindIndexRule;
  if (index_rule) items_.fill(ItemEntry{});
  if (match_is_rule_) {
    variables_ = VariableTable{};
    bound_mask_ = 0;
  } else {
    variables_ = saved_variables_;
    bound_mask_ = 0;
    for (size_t x = 0; x < variables_.size(); ++x)
      if (variables_[x].BoundAt != 0) bound_mask_ |= static_cast<uint8_t>(1u << x);
  }
  depth_ = 1;
  focus_depth_ = 1;
  SearchFixed(elements, se.SdLength, index_rule);
  return true;
}

// The search itself, from the domain's start or from where the last search of the same
// statement can have been affected by a change: matched_ is set when it finds a match that
// the already-applied memory does not refuse.
void Derivation::SearchFixed(const FixedElement* elements, int n, bool index_rule) {
  const int domain_start = std::max<int>(1, form_.DomainStart);
  const int domain_end = std::min<int>(form_.DomainEnd, form_.Count);
  domain_start_ = domain_start;
  domain_end_ = domain_end;

  const int last_start = domain_end - (n - 1);
  const bool skip_plain = skip_plain_;
  Segment* const seg = form_.Segments.data();
  const FixedElement& head = elements[0];

  // Inside a loop a search that follows a match of the same statement goes on from the first
  // start that a change since can affect.
  const bool remember = wb_.derive.ResumeInLoops && InLoop();
  int s = domain_start;
  if (remember) {
    if (const int r = ResumeStart(s, n); r != 0) s = r;
    fixed_memo_.statement = 0;
  }
  const int first_start = s;
  // Marks are written for a complete match only: nothing reads those of failed attempts. An
  // index rule reads the marks of the whole form, the other statements only the match's.
  bool cleared = false;
  bool found = false;
  for (; s <= last_start; ++s) {
    // The starts where a bundle at the head fails at once, passed over in a loop of their
    // own: most starts are such. With skipping on, an attempt at a plain segment passes
    // over it, so such a start is tried.
    if (!head.literal) {
      const uint64_t mask = head.mask;
      const uint64_t value = head.value;
      if (skip_plain) {
        while (s <= last_start && (FixedElement::Head(seg[s]) & mask) != value &&
               seg[s].Kind != KindPlain)
          ++s;
      } else {
        while (s <= last_start && (FixedElement::Head(seg[s]) & mask) != value) ++s;
      }
      if (s > last_start) break;
    }
    int pos = s;
    int k = 0;
    if (head.Fits(seg[s])) {
      pos = s + 1;
      k = 1;
    } else if (!(skip_plain && seg[s].Kind == KindPlain)) {
      continue;
    }
    // Element k is tested at pos; a plain segment an element does not fit is passed over
    // when skipping is on (the last segment of the domain is not).
    bool ok = true;
    while (k < n) {
      if (pos > domain_end) {
        // The form ran out in the middle of the pattern: no later start can match either.
        s = domain_end + 1;
        ok = false;
        break;
      }
      if (elements[k].Fits(seg[pos])) {
        ++k;
      } else if (!(skip_plain && seg[pos].Kind == KindPlain && pos < domain_end)) {
        ok = false;
        break;
      }
      ++pos;
    }
    if (!ok) continue;

    // A complete match from s to pos - 1: its marks and the focus, walking it once more when
    // plain segments were passed over.
    if (index_rule && !cleared) {
      ClearMarks();
      cleared = true;
    }
    const bool passed_over = pos - s != n;
    int focus_start = s - 1;
    int focus_end = s - 1;
    for (int q = s, x = 0; x < n; ++q) {
      if (passed_over && !elements[x].Fits(seg[q])) {
        seg[q].Mark = MarkSkipped;
        continue;
      }
      const uint8_t part = elements[x++].part;
      seg[q].Mark = part;
      if (part == PartLeft)
        focus_start = focus_end = q;
      else if (part == PartInput)
        focus_end = q;
    }
    focus_start_ = focus_start;
    focus_end_ = focus_end;
    if (!AlreadyApplied(pos)) {
      mark_high_ = pos - 1;
      found = true;
      break;
    }
    for (int q = s; q < pos; ++q) seg[q].Mark = MarkNone;
  }

  // The work limit counts one step for every start the search went through.
  steps_left_ -= s > first_start ? s - first_start + 1 : 1;
  if (steps_left_ < 0) {
    EndPassForWorkLimit(true);
    return;
  }
  if (!found) return;
  matched_ = true;
  ++focus_start_;
  if (remember) {
    FixedSearchMemo& memo = fixed_memo_;
    memo.statement = match_statement_;
    memo.skip_plain = skip_plain;
    memo.count = form_.Count;
    memo.domain_start = domain_start;
    memo.domain_end = domain_end;
    memo.match_start = s;
    memo.unchanged_below = kFormCapacity + 2;
  }
}

}  // namespace ravek
