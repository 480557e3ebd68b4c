// Rule application: the structural change of a "-->" rule (segments rewritten, inserted or
// deleted from the marks the matcher left) and of a "==>" index rule (the input items put
// together again in the order the output lists them). An application first saves the form
// and the match, as far as a condition of the rule set can take it back and look for the
// next match.
// The form never grows beyond its 120 positions: an insertion stops at the capacity.
#include <algorithm>
#include <cstring>

#include "engine/derivation.h"
#include "engine/diagnostics.h"
#include "engine/workbench.h"

namespace ravek {

void Derivation::NoteConditions() {
  // The kinds of statement present change only with the store's version.
  if (conditions_noted_ && conditions_version_ == rules_.Version) return;
  conditions_noted_ = true;
  conditions_version_ = rules_.Version;
  // One bit per statement kind (all below 64) that the rule set holds.
  uint64_t kinds = 0;
  for (int s = 1; s < rules_.NextRuleNumber; ++s)
    kinds |= uint64_t{1} << (rules_.Entry(s).Kind & 63);
  auto holds = [kinds](int kind) { return (kinds >> kind & 1) != 0; };
  save_match_ = holds(KindPositiveVariable) || holds(KindNegativeVariable);
  save_form_ = save_match_ || holds(KindNegativeOutput);
}

void Derivation::RememberMatch() {
  last_applied_ = rule_statement_;
  variable_condition_kind_ = kNoVariableCondition;
  saved_focus_start_ = focus_start_ - 1;
  saved_focus_end_ = focus_end_;
  // Conditions match with the bindings of the last application.
  saved_variables_ = variables_;
  // The choice records and the stretches of the ellipses are read only when a variable
  // condition takes the application back and resumes the rule.
  if (!save_match_) return;
  saved_records_ = records_;
  variable_spans_.fill(VariableSpan{});
  for (int k = depth_; k >= 1; --k) {
    const ChoiceRecord& r = records_[k];
    if (r.Kind == RecordEllipsis && r.Label >= 1 && r.Label <= kVariableSpans) {
      int last = std::max(0, r.SpanEnd - 1);
      variable_spans_[r.Label] = {r.SpanFirst, static_cast<uint8_t>(last), static_cast<uint8_t>(k)};
    }
  }
}

// Inline in both applications: it is a good part of what a small change costs.
[[gnu::always_inline]] inline void Derivation::BeginApplication(bool reads_saved_form) {
  // Every change the application makes lies at or after the focus.
  fixed_memo_.Changed(std::clamp(focus_start_, 1, form_.Count + 1));
  RememberMatch();
  if (loop_depth_ > 0)
    ++loops_[loop_depth_].Changes;
  else
    ++changes_outside_loops_;
  // What only a take-back reads is saved only when a condition can take an application back.
  if (reads_saved_form || save_form_) form_.SaveSegments();
  if (save_form_) {
    form_.SavedConstituents = form_.Constituents;
    saved_domain_end_ = form_.DomainEnd;
  }
  ++statement_index_;
  LeaveBlock();
}

void Derivation::LookUp(Segment& seg) {
  seg.Chars = phonemes_.Find(wb_, seg.Features);
}

void Derivation::AdjustConstituents(int delta) {
  if (!rules_.CyclicMode) {
    form_.DomainEnd = form_.Count;
    return;
  }
  const int current = std::min<int>(form_.CurrentConstituent, kMaxConstituents);
  const int current_close = form_.Constituents[current].Close;
  for (int c = 1; c <= current; ++c) {
    Constituent& k = form_.Constituents[c];
    if (k.Close != 0 && k.Close >= current_close)
      k.Close = static_cast<uint8_t>(std::clamp(k.Close + delta, 0, kFormCapacity));
  }
  form_.DomainEnd = static_cast<uint8_t>(std::clamp(form_.DomainEnd + delta, 0, int{form_.Count}));
}

// A focus segment changed by a bundle (a plain segment becomes a phoneme of its own).
void Derivation::RewriteByBundle(Segment& seg, const CompiledElement& bundle,
                                 const CompiledElement* vars, int vector_bytes) {
  if (seg.Kind != KindPhoneme) {
    seg.Features = FeatureVector{};
    seg.Kind = KindPhoneme;
    seg.Id = NextSegmentId(form_);
  }
  ApplyBundleFeatures(seg, bundle, vector_bytes);
  if (vars != nullptr) ApplyVariableFeatures(seg, *vars, variables_);
  LookUp(seg);
}

void Derivation::ApplyArrowRule() {
  const StatementEntry& se = rules_.Entry(rule_statement_);
  const int c1 = se.ElementStart + se.SdLength;
  const int end = c1 + se.OutputLength;
  BeginApplication(false);
  focus_start_ = std::clamp(focus_start_, 1, form_.Count + 1);
  focus_end_ = std::min(focus_end_, int{form_.Count});
  if (focus_start_ > focus_end_) {
    InsertChange(c1, end - c1);
    return;
  }
  if (se.OutputLength == 0) {
    DeleteFocus();
    return;
  }
  const int vector_bytes = wb_.inventory.VectorBytes;
  // The commonest change: one focus segment rewritten by one bundle without variables. The
  // walk below would do the same.
  if (se.OutputLength == 1 && focus_start_ == focus_end_ && c1 >= 1 && c1 < rules_.NextElement &&
      c1 <= kCompiledRuleCapacity && wb_.derive.ShortApplication) {
    const CompiledElement& out = rules_.CompiledRuleSpace[c1];
    Segment& seg = form_.Segments[focus_start_];
    if (out.Type() == ElemBundle && seg.Mark == MarkFocus) {
      RewriteByBundle(seg, out, nullptr, vector_bytes);
      ++focus_start_;
      return;
    }
  }
  int k = focus_start_;
  int e = c1;
  while (e < end && k <= focus_end_) {
    Segment& seg = form_.Segments[k];
    if (seg.Mark == MarkFocus) {
      const CompiledElement& out = El(e++);
      const CompiledElement* vars = nullptr;
      if (e < end && El(e).Type() == ElemVariables) vars = &El(e++);
      switch (out.Type()) {
        case ElemLiteral:
        case ElemPhoneme:
          SetFromLiteral(seg, out);
          if (vars != nullptr) {
            ApplyVariableFeatures(seg, *vars, variables_);
            LookUp(seg);
          }
          break;
        case ElemBundle:
          RewriteByBundle(seg, out, vars, vector_bytes);
          break;
        default:
          break;
      }
    }
    ++k;
    focus_start_ = k;
  }
  if (e < end)
    InsertChange(e, end - e);
  else if (k <= focus_end_)
    DeleteFocus();
}

void Derivation::InsertChange(int first, int n) {
  int m = 0;
  for (int x = first; x < first + n; ++x) {
    uint8_t t = El(x).Type();
    if (t == ElemLiteral || t == ElemPhoneme || t == ElemBundle) ++m;
  }
  const int room = kFormCapacity - form_.Count;
  const bool overflow = m > room;
  if (overflow) m = room;
  const int at = std::clamp(focus_start_, 1, form_.Count + 1);
  if (m > 0 && at <= form_.Count)
    std::memmove(&form_.Segments[at + m], &form_.Segments[at],
                 sizeof(Segment) * static_cast<size_t>(form_.Count - at + 1));
  const int vector_bytes = wb_.inventory.VectorBytes;
  int p = at;
  for (int x = first; x < first + n && p < at + m; ++x) {
    const CompiledElement& e = El(x);
    switch (e.Type()) {
      case ElemBundle: {
        Segment& seg = form_.Segments[p];
        seg = Segment{};
        ApplyBundleFeatures(seg, e, vector_bytes);
        if (x + 1 < first + n && El(x + 1).Type() == ElemVariables)
          ApplyVariableFeatures(seg, El(++x), variables_);
        LookUp(seg);
        seg.Kind = KindPhoneme;
        seg.Id = NextSegmentId(form_);
        ++p;
        break;
      }
      case ElemVariables:
        // A variable list changes the segment just made.
        if (p > at) {
          ApplyVariableFeatures(form_.Segments[p - 1], e, variables_);
          LookUp(form_.Segments[p - 1]);
        }
        break;
      case ElemLiteral:
      case ElemPhoneme: {
        Segment& seg = form_.Segments[p];
        seg = Segment{};
        SetFromLiteral(seg, e);
        seg.Id = NextSegmentId(form_);
        ++p;
        break;
      }
      default:
        break;
    }
  }
  form_.Count = static_cast<uint8_t>(form_.Count + m);
  if (overflow) Report(wb_, 60);
  AdjustConstituents(m);
}

void Derivation::DeleteFocus() {
  const int old = form_.Count;
  int from = std::max(1, focus_start_);
  int to = std::min(focus_end_, old);
  if (from > to) return;
  if (!skip_plain_) {
    std::memmove(&form_.Segments[from], &form_.Segments[to + 1],
                 sizeof(Segment) * static_cast<size_t>(old - to));
    form_.Count = static_cast<uint8_t>(old - (to - from + 1));
  } else {
    int p = from;
    while (p <= to) {
      if (form_.Segments[p].Mark == MarkFocus) {
        std::memmove(&form_.Segments[p], &form_.Segments[p + 1],
                     sizeof(Segment) * static_cast<size_t>(form_.Count - p));
        --to;
        form_.Count = static_cast<uint8_t>(form_.Count - 1);
      } else {
        ++p;
      }
    }
    focus_end_ = to;
  }
  form_.Segments[form_.Count + 1] = Segment{};
  AdjustConstituents(form_.Count - old);
}

void Derivation::ApplyIndexRule() {
  const StatementEntry& se = rules_.Entry(rule_statement_);
  const int c1 = se.ElementStart + se.SdLength;
  const int end = c1 + se.OutputLength;
  // The output is built from the saved form.
  BeginApplication(true);
  const SegmentArray& saved = form_.Saved;
  const int saved_count = form_.SavedCount;
  auto saved_mark = [&](int p) -> int {
    return (p >= 1 && p <= saved_count) ? saved[p].Mark : int{MarkNone};
  };

  // The focus starts at the first segment an element matched.
  int focus_end = std::min(focus_end_, saved_count);
  int start = std::max(1, focus_start_);
  while (start <= focus_end && saved_mark(start) != MarkFocus) ++start;
  focus_start_ = start;

  // The first position of every item; an empty group item keeps its own start.
  int t = 1;
  for (int q = start; q <= focus_end && t <= kItemEntries; ++q) {
    if (saved_mark(q) != MarkFocus) continue;
    while (t <= kItemEntries && items_[t].ItemFlag && items_[t].ItemOpen) ++t;
    if (t > kItemEntries) break;
    items_[t].ItemStart = static_cast<uint8_t>(q);
    ++t;
  }
  auto position = [&](int n) -> int {
    return (n >= 1 && n <= kItemEntries) ? items_[n].ItemStart : 0;
  };

  // The output, built from the saved form.
  const int vector_bytes = wb_.inventory.VectorBytes;
  bool overflow = false;
  int dst = start;
  int src = start;
  int item = 1;
  auto copy = [&](int from) -> Segment* {
    if (dst > kFormCapacity) {
      overflow = true;
      return nullptr;
    }
    Segment* s = &form_.Segments[dst++];
    *s = (from >= 1 && from <= saved_count) ? saved[from] : Segment{};
    return s;
  };
  for (int x = c1; x < end; ++x) {
    const CompiledElement& e = El(x);
    switch (e.Type()) {
      case ElemComma: {
        int pos = position(item);
        if (pos == 0) break;
        src = pos;
        while (src <= saved_count &&
               (saved_mark(src) == MarkFocus || saved_mark(src) == MarkCovered))
          ++src;
        ++item;
        int limit = position(item) != 0 ? position(item) : saved_count + 1;
        while (src < limit && saved_mark(src) == MarkSkipped) copy(src++);
        break;
      }
      case ElemLiteral:
      case ElemPhoneme:
        if (Segment* s = copy(0)) {
          SetFromLiteral(*s, e);
          s->Id = NextSegmentId(form_);
        }
        break;
      case ElemIndex:
      case ElemIndexBundle: {
        const int n = e.IndexByte();
        const CompiledElement* bundle = nullptr;
        const CompiledElement* vars = nullptr;
        if (e.Type() == ElemIndexBundle && x + 1 < end && El(x + 1).Type() == ElemBundle) {
          bundle = &El(++x);
          if (x + 1 < end && El(x + 1).Type() == ElemVariables) vars = &El(++x);
        }
        const int pos = position(n);
        if (n < 1 || n > kItemEntries || items_[n].ItemOpen || pos < 1 || pos > saved_count) break;
        src = pos;
        if (Segment* s = copy(src)) {
          if (bundle != nullptr) {
            if (s->Kind != KindPhoneme) {
              s->Features = FeatureVector{};
              s->Kind = KindPhoneme;
            }
            ApplyBundleFeatures(*s, *bundle, vector_bytes);
            if (vars != nullptr) ApplyVariableFeatures(*s, *vars, variables_);
            LookUp(*s);
          }
        }
        ++src;
        while (src <= saved_count && saved_mark(src) == MarkCovered) copy(src++);
        break;
      }
      default:
        break;
    }
  }
  // The rest of the form, without the segments of the input.
  for (; src <= saved_count; ++src)
    if (saved_mark(src) != MarkFocus) copy(src);

  const int old_count = form_.Count;
  form_.Count = static_cast<uint8_t>(std::min(dst - 1, kFormCapacity));
  form_.Segments[form_.Count + 1 <= kFormCapacity + 1 ? form_.Count + 1 : kFormCapacity + 1] =
      Segment{};
  if (overflow) Report(wb_, 60);
  if (rules_.CyclicMode) {
    BuildConstituents(wb_, form_);
    wb_.State().LineOk = true;
    // The domain keeps covering the same stretch: its end moves with the change in length.
    form_.DomainEnd = static_cast<uint8_t>(
        std::clamp(form_.DomainEnd + (form_.Count - old_count), 0, int{form_.Count}));
  } else {
    form_.DomainEnd = form_.Count;
  }
}

}  // namespace ravek
