// The rule matcher: a backtracking search for a statement's structural description in the
// working form, inside the domain, with an explicit stack of choice points for the ellipsis
// "...", optional parts "(" ")" and alternative sets "{|" "|}" (whose further alternatives
// stand on continuation lines). The search order is part of the language: leftmost start
// first; an ellipsis covers as few segments as possible first; an optional part is taken
// first; the inline alternative first, then the continuation lines in order.
#include <algorithm>
#include <memory>

#include "engine/derivation.h"
#include "engine/diagnostics.h"
#include "engine/fast_matcher.h"
#include "engine/workbench.h"

namespace ravek {

namespace {

// A false answer has two effects in this file: SearchGeneral starts from saved_variables_ instead
// of an empty table, and AlreadyApplied lets every match pass.
bool IsRuleKind(int kind) {
  return kind == KindRule || kind == KindIndexRule;
}

}  // namespace

// Valid indexes run from 1 to NextElement - 1 within the capacity; for others a shared empty
// element is returned. Callers can therefore look one element ahead or behind, as in El(i + 1) or
// El(i - 1), without a bounds check of their own.
const CompiledElement& Derivation::El(int i) const {
  static constexpr CompiledElement kNone{};
  if (i < 1 || i >= rules_.NextElement || i > kCompiledRuleCapacity) return kNone;
  return rules_.CompiledRuleSpace[i];
}

// Raising mark_high_ along with the mark is what lets RetryShift clear an abandoned attempt
// without walking the whole form; a mark set past mark_high_ would leak into the next attempt.
void Derivation::SetMark(int p, uint8_t mark) {
  if (p < 1 || p > form_.Count) return;
  form_.Segments[p].Mark = mark;
  if (p > mark_high_) mark_high_ = p;
}

// Record 1 is the root, so a result of 1 means that no construct is open. Closed records are
// passed over but stay on the stack, because Backtrack can still retry them.
int Derivation::InnermostOpen() const {
  for (int k = depth_; k >= 1; --k)
    if (records_[k].IsOpen) return k;
  return 1;
}

// Finds the parent for a record about to be written at r. Slot r itself is left out because, when
// the stack is full, it still holds the record being replaced.
int Derivation::InnermostOpenBelow(int r) const {
  for (int k = std::min(r - 1, depth_); k >= 1; --k)
    if (records_[k].IsOpen) return k;
  return 1;
}

// Climbs by Parent links from the top record, closed records included. While an alternative set is
// open, i may stand on a continuation line, outside first_..last_, so i > last_ does not yet mean
// that the pattern is finished. Parents have lower numbers than their children; a link that breaks
// this ends the climb.
bool Derivation::OpenAlternativeEnclosesTop() const {
  int k = depth_;
  for (int guard = 0; k >= 1 && guard <= kChoiceRecords; ++guard) {
    if (records_[k].Kind == RecordAlternatives && records_[k].IsOpen) return true;
    if (k == 1) return false;
    int p = records_[k].Parent;
    if (p >= k || p < 1) return false;
    k = p;
  }
  return false;
}

// Starts a fresh, empty entry for the current generation. The reference points into entries_, so a
// later call that enlarges the vector can invalidate it.
[[gnu::noinline]] AppliedMemory::Entry& AppliedMemory::Grow(size_t statement) {
  // Statement numbers out of range share entry 0, which no statement has.
  if (statement > static_cast<size_t>(kStatementCapacity)) statement = 0;
  if (statement >= entries_.size()) entries_.resize(std::max<size_t>(statement + 1, 64));
  Entry& w = entries_[statement];
  w.generation = generation_;
  w.count = 0;
  w.summary = 0;
  return w;
}

// Every segment's mark cleared. The count is read once: the byte stores could otherwise
// change it, as far as the compiler knows.
void Derivation::ClearMarks() {
  const int count = form_.Count;
  Segment* const seg = form_.Segments.data();
  for (int p = 1; p <= count; ++p) seg[p].Mark = MarkNone;
}

// The direct scan is tried first and a true result from it ends the call. A resumed match has to
// go to SearchGeneral, since it continues from saved choice records. SearchGeneral sets the shared
// fields again because the block here may have been passed over.
void Derivation::MatchRule(int statement) {
  const StatementEntry& se = rules_.Entry(statement);
  // The direct scan sets up only what its readers need.
  if (se.SdLength > 0 && !resuming_ && !work_limit_reached_) {
    first_ = se.ElementStart;
    last_ = first_ + se.SdLength - 1;
    match_statement_ = current_statement_ = statement;
    matched_ = false;
    match_is_rule_ = IsRuleKind(se.Kind);
    strict_in_cycle_ = InCyclicLoop() && strict_cycle_;
    if (MatchFixedLength(se)) return;
  }
  SearchGeneral(statement);
}

// The backtracking search, for a pattern the direct scan does not take.
void Derivation::SearchGeneral(int statement) {
  const StatementEntry& se = rules_.Entry(statement);
  const int n = se.SdLength;
  first_ = se.ElementStart;
  last_ = first_ + n - 1;
  match_statement_ = current_statement_ = statement;
  matched_ = false;
  items_.fill(ItemEntry{});
  match_is_rule_ = IsRuleKind(se.Kind);
  segment_count_ = se.SegmentCount;
  // A bundle element holds its feature values in b[2] to b[4] and its masks in b[5] to b[7], so
  // more than three bytes would read masks as values.
  vector_bytes_ = std::clamp<int>(wb_.inventory.VectorBytes, 1, 3);
  strict_in_cycle_ = InCyclicLoop() && strict_cycle_;
  saved_bound_mask_ = 0;
  for (size_t x = 0; x < saved_variables_.size(); ++x)
    if (saved_variables_[x].BoundAt != 0) saved_bound_mask_ |= static_cast<uint8_t>(1u << x);
  // A rule begins with no variable bound. Another kind of statement begins with the saved
  // bindings, so its variables must agree with the values already found.
  if (match_is_rule_) {
    variables_ = VariableTable{};
    bound_mask_ = 0;
  } else {
    variables_ = saved_variables_;
    bound_mask_ = saved_bound_mask_;
  }
  domain_start_ = std::max<int>(1, form_.DomainStart);
  domain_end_ = std::min<int>(form_.DomainEnd, form_.Count);
  if (work_limit_reached_) {
    resuming_ = false;
    return;
  }

  // A pattern of no elements is found at once, as an empty focus at the domain's start.
  if (n <= 0) {
    resuming_ = false;
    ClearMarks();
    focus_start_ = domain_start_;
    focus_end_ = domain_start_ - 1;
    matched_ = true;
    return;
  }

  int i = first_;
  int j = domain_start_;
  if (resuming_) {
    ResumeVariableMatch(i, j);
  } else {
    // While the search runs, focus_start_ is the position before the focus and focus_end_ its last
    // position; equal values mean an empty focus.
    focus_start_ = focus_end_ = domain_start_ - 1;
    focus_depth_ = 1;
    ChoiceRecord& root = records_[1];
    root = ChoiceRecord{};
    root.Kind = RecordRoot;
    root.Resume = static_cast<uint16_t>(first_);
    root.Start = static_cast<uint8_t>(domain_start_);
    root.IsOpen = true;
    root.Parent = 1;
    depth_ = 1;
    ClearMarks();
    mark_high_ = 0;
    PassHopelessStarts(j);
  }

  for (;;) {
    // Each turn costs a step, and so does each segment MatchElement looks at. Running out ends the
    // pass with no match, which bounds patterns whose choices multiply.
    if (--steps_left_ < 0) {
      EndPassForWorkLimit(true);
      matched_ = false;
      return;
    }
    const CompiledElement& e = El(i);
    switch (e.Type()) {
      case ElemEllipsis:
      case ElemOpenParen:
      case ElemOpenBrace:
        OpenConstruct(i, j);
        break;
      case ElemCloseParen:
        CloseOptional(i, j);
        break;
      case ElemCloseBrace:
        CloseAlternatives(i, j);
        break;
      default:
        if (!MatchElement(i, j)) {
          Backtrack(i, j);
        } else {
          int k = InnermostOpen();
          // The first element matched after an ellipsis fixes where it ends: j is exclusive, so a
          // match at 6 leaves the ellipsis covering up to 5. MatchElement may have moved i on to a
          // variable list, and the part is then read from that list.
          if (records_[k].Kind == RecordEllipsis) CloseEllipsis(k, j);
          int part = El(i).Part();
          if (part == PartLeft) {
            focus_start_ = focus_end_ = j;
            focus_depth_ = depth_;
          } else if (part == PartInput) {
            focus_end_ = j;
            focus_depth_ = depth_;
          }
          ++i;
          ++j;
        }
        break;
    }
    const bool done = i > last_ && !OpenAlternativeEnclosesTop();
    if (!done && j <= domain_end_) continue;
    // Closers consume no segment, so they are still processed when j has passed the domain's end.
    // Without this a group ending on the last segment could not be closed.
    if (!done && (El(i).Type() == ElemCloseParen || El(i).Type() == ElemCloseBrace)) continue;

    const ChoiceRecord& root = records_[1];
    // In a cyclic loop with cycle_periphery_ set, a match starting at a '[' inside the domain ends
    // the whole search: i = last_ makes matched_ false and j past the domain stops the loop. A
    // match ending at an inner ']' is only backtracked, as another choice may end elsewhere.
    if (done && cycle_periphery_ && InCyclicLoop() && form_.At(root.Start).Is('[') &&
        root.Start != domain_start_) {
      j = domain_end_ + 1;
      i = last_;
    } else if (done && cycle_periphery_ && InCyclicLoop() && form_.At(j - 1).Is(']') &&
               j - 1 != domain_end_) {
      Backtrack(i, j);
    } else if (done && AlreadyApplied(j)) {
      // Choices made after the focus was fixed would only find the same target again, so they are
      // dropped before backtracking.
      depth_ = std::max(1, focus_depth_);
      Backtrack(i, j);
    } else if (i != last_ + 1 && j > domain_end_ && InnermostOpen() != 1) {
      // The segments ran out inside a construct. A longer ellipsis cannot help, so its record is
      // dropped and an earlier choice retried; an optional part is skipped, and an alternative set
      // moves to its next alternative.
      switch (records_[depth_].Kind) {
        case RecordEllipsis:
          if (depth_ > 1) --depth_;
          Backtrack(i, j);
          break;
        case RecordOptional:
          RetrySkip(depth_, i, j);
          break;
        case RecordAlternatives:
          RetryAlternative(depth_, i, j);
          break;
        default:
          break;
      }
    }
    if (work_limit_reached_) {
      matched_ = false;
      return;
    }
    if ((i > last_ && !OpenAlternativeEnclosesTop()) || j > domain_end_) break;
  }
  matched_ = i > last_;
  // Turns the exclusive start into an inclusive one. With left context at 2 and input at 3, the
  // search holds 2 and 3, and the focus becomes 3..3. Without input it holds 2 and 2, and the
  // result 3..2 is an empty focus after 2.
  if (matched_) ++focus_start_;
}

// Tries element i at j, stepping over plain segments if skip_plain_ is set, and leaves j on the
// segment matched. The caller advances both indexes. When a bundle is followed by a variable list,
// i moves on to the list, even if the list then refuses the segment; Backtrack sets i and j anew
// after a failure.
bool Derivation::MatchElement(int& i, int& j) {
  static constexpr Segment kNoSegment{};
  const int saved = j;
  for (;;) {
    --steps_left_;
    Segment* seg = (j >= 1 && j <= form_.Count) ? &form_.Segments[j] : nullptr;
    if (seg != nullptr) {
      seg->Mark = MarkNone;
      if (j > mark_high_) mark_high_ = j;
    }
    const Segment& s = seg != nullptr ? *seg : kNoSegment;
    const CompiledElement& e = El(i);
    const uint8_t type = e.Type();
    bool ok = false;
    if (type == ElemBundle) {
      if (s.Kind == KindPhoneme) {
        ok = true;
        // Only the bits in the mask are compared. With mask 1100 and value 0100, a segment byte
        // 0101 gives 0100 and fits, while 1101 gives 1100 and fails.
        for (int b = 0; b < vector_bytes_; ++b)
          if ((s.Features[b] & e.b[5 + b]) != e.b[2 + b]) ok = false;
        if (ok && El(i + 1).Type() == ElemVariables) {
          ok = CheckVariables(i + 1, j);
          ++i;
        }
      }
    } else if (type == ElemLiteral || type == ElemPhoneme) {
      const bool same_text = e.chars == s.Chars;
      // Element types are compared directly with segment kinds, so the two numberings must stay in
      // step. An element whose text is '_' fits a plain segment whatever its text.
      ok = (same_text && type == s.Kind) || (e.chars.bits == '_' && s.Kind == KindPlain);
    }
    if (!ok) {
      // The domain's last segment is not stepped over. MarkSkipped lets the closers and
      // AlreadyApplied leave such segments out at the front of a focus.
      if (skip_plain_ && s.Kind == KindPlain && j < domain_end_) {
        seg->Mark = MarkSkipped;
        ++j;
        continue;
      }
      j = saved;
      return false;
    }
    if (j > domain_end_ || seg == nullptr) return false;
    // The part number is stored as the mark, so part and mark values must agree; AlreadyApplied
    // finds the right context by MarkRight.
    seg->Mark = El(i).Part();
    if (strict_in_cycle_ && !StrictCycleCheck(i, j)) return false;
    return true;
  }
}

// An entry packs the variable in its top three bits and the feature in the lower five: 0x43 is
// variable 2, feature 3. The list ends at a zero entry, and the first eight entries can be
// negated. An unbound variable takes the segment's value, a bound one must equal it. Bindings made
// before a refusal remain until ForgetBindings removes them by position.
bool Derivation::CheckVariables(int v, int j) {
  const CompiledElement& list = El(v);
  const Segment& seg = form_.At(j);
  for (int n = 1; n <= 9; ++n) {
    uint8_t entry = list.VariableEntry(n);
    if (entry == 0) break;
    int x = entry >> 5;
    int f = entry & 0x1F;
    bool negated = n <= 8 && (list.NegationBits() & (0x80u >> (n - 1))) != 0;
    uint8_t val = 0;
    if (f >= 1 && f <= kMaxFeatures)
      val = (seg.Features[FeatureByteNumber(f) - 1] & FeatureBitMask(f)) ? 1 : 0;
    if (negated) val = static_cast<uint8_t>(1 - val);
    VariableBinding& var = variables_[x];
    if (var.BoundAt == 0) {
      var.Value = val;
      var.BoundAt = static_cast<uint8_t>(j);
      bound_mask_ |= static_cast<uint8_t>(1u << x);
    } else if (var.Value != val) {
      return false;
    }
  }
  return true;
}

// Refuses an input segment strictly inside a constituent numbered above the current one. If such a
// constituent has Open 4 and Close 7, positions 5 and 6 are refused while the brackets at 4 and 7
// pass. Context elements are not restricted.
bool Derivation::StrictCycleCheck(int i, int j) const {
  const int current = form_.CurrentConstituent;
  if (current == form_.ConstituentCount) return true;
  if (El(i).Part() != PartInput) return true;
  for (int c = current + 1; c <= form_.ConstituentCount && c <= kMaxConstituents; ++c) {
    const Constituent& k = form_.Constituents[c];
    if (k.Open < j && j < k.Close) return false;
  }
  return true;
}

void Derivation::CloseEllipsis(int k, int j) {
  ChoiceRecord& r = records_[k];
  r.IsOpen = false;
  r.SpanEnd = static_cast<uint8_t>(j);
  if (r.Part == PartInput) MarkFocusSpan(r.Item, r.SpanFirst, r.SpanEnd);
}

// Pushes a record holding what a later retry needs: the position, and the element to resume at. An
// ellipsis still open ends first, since the new construct starts where it stops. With the stack
// full, the top record is overwritten and message 48 is reported once until conflation_reported_
// is reset.
void Derivation::OpenConstruct(int& i, int j) {
  const CompiledElement& e = El(i);
  const int opener = i;
  int k = InnermostOpen();
  if (records_[k].Kind == RecordEllipsis) CloseEllipsis(k, j);
  int r;
  if (depth_ >= kChoiceRecords) {
    if (!conflation_reported_) {
      conflation_reported_ = true;
      Report(wb_, 48);
    }
    r = kChoiceRecords;
    depth_ = kChoiceRecords;
  } else {
    r = ++depth_;
  }
  ChoiceRecord& rec = records_[r];
  const uint8_t parent = static_cast<uint8_t>(InnermostOpenBelow(r));
  rec = ChoiceRecord{};
  rec.Kind = e.Type();
  rec.Part = e.Part();
  rec.Item = e.ItemNumber();
  if (rec.Item >= 1 && rec.Item <= kItemEntries) items_[rec.Item] = {static_cast<uint8_t>(j), 1, 1};
  rec.Parent = parent;
  rec.IsOpen = true;
  ++i;
  rec.Start = static_cast<uint8_t>(j);
  switch (e.Type()) {
    case ElemEllipsis:
      // An ellipsis resumes at the element after it, first covering nothing; each retry moves
      // Start one further while SpanFirst stays.
      rec.Resume = static_cast<uint16_t>(i);
      rec.SpanFirst = rec.SpanEnd = static_cast<uint8_t>(j);
      rec.Label = e.IndexByte();
      break;
    case ElemOpenParen:
      // Link is the distance from opener to closer: with the opener at 10 and Link 3, skipping the
      // part resumes at 14.
      rec.Resume = static_cast<uint16_t>(opener + e.Link() + 1);
      if (rec.Item != 0) rec.SpanFirst = rec.SpanEnd = static_cast<uint8_t>(j);
      break;
    default:  // alternative set
      rec.Resume = static_cast<uint16_t>(opener + e.Link() + 1);
      rec.Label = e.Identifier();
      rec.HomeStatement = rec.AltStatement = static_cast<int16_t>(current_statement_);
      if (rec.Item != 0) rec.SpanFirst = rec.SpanEnd = static_cast<uint8_t>(j);
      break;
  }
}

// Ends the optional part but keeps its record, so that backtracking can still skip the part. A
// closer with only the root open is passed over.
void Derivation::CloseOptional(int& i, int j) {
  // An ellipsis still open before the closer ends here, as it would before any element.
  int k = InnermostOpen();
  if (records_[k].Kind == RecordEllipsis && k > 1) {
    CloseEllipsis(k, j);
    k = InnermostOpen();
  }
  ChoiceRecord& r = records_[k];
  if (k > 1) {
    if (r.Item != 0) {
      // Segments stepped over before the first matched one are cut from the front, so that the
      // focus mark falls on a matched segment.
      r.SpanEnd = static_cast<uint8_t>(j);
      while (r.SpanFirst < r.SpanEnd && form_.At(r.SpanFirst).Mark == MarkSkipped) ++r.SpanFirst;
      MarkFocusSpan(r.Item, r.SpanFirst, r.SpanEnd);
    }
    r.IsOpen = false;
  }
  ++i;
}

void Derivation::CloseAlternatives(int& i, int& j) {
  int k = InnermostOpen();
  if (records_[k].Kind == RecordEllipsis && k > 1) {
    CloseEllipsis(k, j);
    k = InnermostOpen();
  }
  if (k <= 1) {
    // A closer with no open construct (crossed groups): this way of matching fails.
    Backtrack(i, j);
    return;
  }
  ChoiceRecord& r = records_[k];
  // Whichever line the alternative stood on, matching goes on after the set on its home line, and
  // current_statement_ must return there with it.
  i = r.Resume;
  if (r.Kind == RecordAlternatives) current_statement_ = r.HomeStatement;
  if (r.Item != 0) {
    r.SpanEnd = static_cast<uint8_t>(j);
    focus_end_ = j;
    while (r.SpanFirst < r.SpanEnd && form_.At(r.SpanFirst).Mark == MarkSkipped) ++r.SpanFirst;
    MarkFocusSpan(r.Item, r.SpanFirst, r.SpanEnd);
  }
  r.IsOpen = false;
  // When the set was left context, the focus starts after it. j is already one past the last
  // match, hence j - 1, the same value the search loop stores for a single left element.
  if (El(r.Resume - 1).Part() == PartLeft) {
    focus_start_ = focus_end_ = j - 1;
    focus_depth_ = depth_;
  }
}

// Retries the newest choice, open or closed, and sets i and j to where matching goes on. With only
// the root left, the start moves one segment right.
void Derivation::Backtrack(int& i, int& j) {
  if (depth_ < 1) depth_ = 1;
  const int r = depth_;
  switch (r == 1 ? int{RecordRoot} : int{records_[r].Kind}) {
    case RecordEllipsis:
      RetryShift(r, i, j);
      break;
    case RecordOptional:
      RetrySkip(r, i, j);
      break;
    case RecordAlternatives:
      RetryAlternative(r, i, j);
      return;
    default: {  // root
      RetryShift(1, i, j);
      focus_start_ = focus_end_ = j - 1;
      focus_depth_ = depth_;
      // Stops once too little of the domain remains. With the domain's end at 10 and
      // segment_count_ 3, a start at 7 is still tried, and at 8 (10 - 8 = 2) the search is over.
      if (domain_end_ - j < segment_count_) j = domain_end_ + 1;
      PassHopelessStarts(j);
      return;
    }
  }
  // Resuming right after left context puts the focus back to empty, dropping what the abandoned
  // path had taken. If a left ellipsis has grown to cover up to 5, j is 6 and both focus bounds
  // become 5.
  if (El(i - 1).Part() == PartLeft) {
    focus_start_ = focus_end_ = j - 1;
    focus_depth_ = depth_;
  }
}

// Repeats MatchElement's tests without changing marks, i or j, and the two must be kept in step: a
// true result for a segment that could match would lose a match. Variables are not checked, so
// false means only that the start is worth trying.
bool Derivation::FailsAtOnce(const CompiledElement& e, const Segment& s) const {
  if (skip_plain_ && s.Kind == KindPlain) return false;
  switch (e.Type()) {
    case ElemBundle:
      if (s.Kind != KindPhoneme) return true;
      for (int b = 0; b < vector_bytes_; ++b)
        if ((s.Features[b] & e.b[5 + b]) != e.b[2 + b]) return true;
      return false;
    case ElemLiteral:
    case ElemPhoneme: {
      const bool same_text = e.chars == s.Chars;
      return !((same_text && e.Type() == s.Kind) || (e.chars.bits == '_' && s.Kind == KindPlain));
    }
    default:
      return false;
  }
}

// Starts at which the first element fails at once are passed over just as their retries
// would pass them, without running the search loop for each.
void Derivation::PassHopelessStarts(int& j) {
  const CompiledElement& e = El(first_);
  const uint8_t type = e.Type();
  if (type == ElemBundle || type == ElemLiteral || type == ElemPhoneme) {
    const int k = FirstHopefulStart(j, domain_end_, segment_count_,
                                    [&](int p) { return FailsAtOnce(e, form_.Segments[p]); });
    if (k != j) {
      // Starts passed over are charged to the step budget too.
      steps_left_ -= k - j;
      j = k;
      focus_start_ = focus_end_ = j - 1;
      focus_depth_ = depth_;
    }
  }
  // RetryShift counts on from the root's Start, so it must follow j. Start is a byte, hence the
  // limit of 255.
  records_[1].Start = static_cast<uint8_t>(std::min(j, 255));
}

// Going back into a closed construct puts the search inside its enclosing groups again, so they
// must be open for their closers to find them. The climb stops at the first record already open.
void Derivation::ReopenChain() {
  int k = depth_;
  for (int guard = 0; k >= 1 && guard <= kChoiceRecords; ++guard) {
    ChoiceRecord& r = records_[k];
    if (r.IsOpen) return;
    r.IsOpen = true;
    if (k == 1) return;
    int p = r.Parent;
    if (p >= k || p < 1) return;
    k = p;
  }
}

void Derivation::RetryShift(int r, int& i, int& j) {
  ReopenChain();
  ChoiceRecord& rec = records_[r];
  if (r > 1 && rec.Start > domain_end_) {
    // The ellipsis already reaches past the domain's end: it cannot cover more, so this
    // way of matching fails as a whole (a retry for a condition would otherwise grow it
    // without end).
    if (depth_ > 1) --depth_;
    Backtrack(i, j);
    return;
  }
  // This comes before Start moves, so that bindings made at the old position are dropped as well.
  ForgetBindings(rec.Start);
  if (r == 1) {
    // The abandoned attempt's marks never count for the next one.
    for (int p = rec.Start; p <= mark_high_ && p <= form_.Count; ++p)
      if (p >= 1) form_.Segments[p].Mark = MarkNone;
    mark_high_ = 0;
  }
  rec.Start = static_cast<uint8_t>(rec.Start + 1);
  j = rec.Start;
  i = rec.Resume;
}

void Derivation::ClearItemEntry(const ChoiceRecord& r) {
  // The construct covers nothing again: its item is opened and empty.
  if (r.Item >= 1 && r.Item <= kItemEntries) items_[r.Item] = {r.Start, 1, 1};
}

// Skipping is the last way to match an optional part, so its record is popped and a later failure
// goes to an older choice.
void Derivation::RetrySkip(int r, int& i, int& j) {
  ReopenChain();
  const ChoiceRecord& rec = records_[r];
  ForgetBindings(rec.Start);
  ClearItemEntry(rec);
  j = rec.Start;
  i = rec.Resume;
  if (depth_ > 1) --depth_;
}

void Derivation::RetryAlternative(int r, int& i, int& j) {
  ReopenChain();
  ChoiceRecord& rec = records_[r];
  int alt_first = 0;
  if (FindNextAlternative(rec, alt_first)) {
    ForgetBindings(rec.Start);
    ClearItemEntry(rec);
    j = rec.Start;
    i = alt_first;
    return;
  }
  // With no alternative left, the set gives way to the choice before it. RetryAlternative and
  // Backtrack call each other here, but each round lowers depth_, so the recursion ends at the
  // root at the latest.
  current_statement_ = rec.HomeStatement;
  if (depth_ > 1) --depth_;
  if (--steps_left_ < 0) {
    EndPassForWorkLimit(true);
    j = domain_end_ + 1;
    return;
  }
  Backtrack(i, j);
}

bool Derivation::FindNextAlternative(ChoiceRecord& r, int& first) {
  for (int s = r.AltStatement + 1; s >= 1 && s < rules_.NextRuleNumber; ++s) {
    const StatementEntry& se = rules_.Entry(s);
    if (se.Kind != KindContinuation) return false;
    const int begin = se.ElementStart;
    const int end = begin + se.ElementCount();
    for (int x = begin; x < end; ++x) {
      const CompiledElement& e = El(x);
      if (e.Type() != ElemOpenBrace || e.Identifier() != r.Label) continue;
      if (e.b[2] != 0) {
        r.AltStatement = static_cast<int16_t>(s);
        current_statement_ = s;
        first = x + 1;
        return true;
      }
      break;  // an empty alternative on a continuation line: the rest of the line is skipped
    }
  }
  return false;
}

// Unbinds the variables bound at position p or later, the part of the form about to be matched
// again.
void Derivation::ForgetBindings(int p) {
  if (bound_mask_ != 0) {
    for (size_t x = 0; x < variables_.size(); ++x) {
      if (variables_[x].BoundAt >= p) {
        variables_[x] = VariableBinding{};
        bound_mask_ &= static_cast<uint8_t>(~(1u << x));
      }
    }
  }
  // Saved bindings carry positions from an earlier match, so the loop above may have removed them
  // by position alone. Outside rules and their continuation lines they are put back, since
  // retrying must not lose them.
  if (saved_bound_mask_ == 0) return;
  const int kind = KindAt(current_statement_);
  if (IsRuleKind(kind) || kind == KindContinuation) return;
  for (size_t x = 0; x < variables_.size(); ++x) {
    if (saved_variables_[x].BoundAt != 0) {
      variables_[x] = saved_variables_[x];
      bound_mask_ |= static_cast<uint8_t>(1u << x);
    }
  }
}

// The span excludes end: 3 to 6 marks 3 as focus and 4 and 5 as covered. An empty span changes
// nothing, so its item stays open and empty.
void Derivation::MarkFocusSpan(int item, int first, int end) {
  if (first >= end) return;
  SetMark(first, MarkFocus);
  for (int p = first + 1; p < end; ++p) SetMark(p, MarkCovered);
  if (item >= 1 && item <= kItemEntries) items_[item].ItemOpen = 0;
}

bool Derivation::AlreadyApplied(int j) {
  if (!InLoop() || !match_is_rule_) return false;
  int a = focus_start_;
  int b = focus_end_;
  if (a < b) {
    // A target is named by its own first and last segments: boundaries skipped before it
    // and the left context (which an ellipsis can cover in several ways) do not count.
    ++a;
    while (a < b && form_.At(a).Mark == MarkSkipped) ++a;
  } else if (form_.At(j - 1).Mark == MarkRight) {
    // For an insertion, the place is fixed directly before the first right-context segment. With
    // left context at 3, a skipped segment at 4 and right context at 5, both focus bounds become 4
    // and segment 5 names the target.
    int c = a + 1;
    while (c < j && form_.At(c).Mark != MarkRight) ++c;
    focus_start_ = focus_end_ = c - 1;
    a = b = c;
  }
  // Positions outside 1..Count have Id 0, as At reads them (one unsigned comparison each).
  const unsigned count = form_.Count;
  auto id_at = [&](int p) -> uint8_t {
    return static_cast<unsigned>(p) - 1 < count ? form_.Segments[p].Id : 0;
  };
  return applied_.Seen(match_statement_, id_at(a), id_at(b));
}

// Continues after a match that was found but not accepted. Restoring the saved records and
// backtracking at once makes the search go on to the next way of matching instead of finding the
// same one.
void Derivation::ResumeVariableMatch(int& i, int& j) {
  records_ = saved_records_;
  const int cv = condition_variable_;
  // Backtracking starts at the record of the condition's variable, dropping newer choices. For
  // KindNegativeVariable that record is dropped too, so an older choice changes.
  depth_ = (cv >= 1 && cv <= kVariableSpans) ? variable_spans_[cv].Record : 1;
  depth_ = std::clamp(depth_, 1, kChoiceRecords);
  variables_ = saved_variables_;
  bound_mask_ = saved_bound_mask_;
  focus_start_ = saved_focus_start_;
  focus_end_ = saved_focus_end_;
  focus_depth_ = depth_;
  if (variable_condition_kind_ == KindNegativeVariable && depth_ > 1) --depth_;
  applied_.TakeBackLast(match_statement_);
  // Marks of the earlier match may stand anywhere in the form, so a retry from the root has to
  // clear up to its end.
  mark_high_ = form_.Count;
  Backtrack(i, j);
  resuming_ = false;
}

}  // namespace ravek
