// The derivation driver: reads the base form, then runs the rule store over it statement by
// statement as a small program: switches, display directives, blocks of alternative rules,
// iterative and cyclic loops, conditions that guard or take back applications, and rules.
#include <algorithm>
#include <array>
#include <initializer_list>

#include "engine/derivation.h"
#include "engine/derive.h"
#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/workbench.h"

namespace ravek {

namespace {

constexpr uint64_t KindBits(std::initializer_list<int> kinds) {
  uint64_t bits = 0;
  for (int k : kinds) bits |= uint64_t{1} << k;
  return bits;
}

constexpr bool InKinds(uint64_t kinds, int kind) {
  return kind < 64 && (kinds >> kind & 1) != 0;
}

// The statements a rule that did not apply passes over with its conditions: remarks, output
// and variable conditions and continuation lines.
constexpr uint64_t kDependentKinds = KindBits(
    {KindRemark, KindNegativeOutput, KindPositiveVariable, KindNegativeVariable, KindContinuation});
// The statements passed over after an input condition is met, up to what it guards.
constexpr uint64_t kInputConditionRunKinds =
    KindBits({KindRemark, KindNegativeInput, KindPositiveInput, KindContinuation});

// What RunRule asks of the kind of the statement it processes, found with one look-up.
enum RuleKindTrait : uint8_t {
  TraitRule = 1,               // a rule proper ("-->" or "==>")
  TraitVariableCondition = 2,  // "+v*" or "-v*": matched over a variable's stretch
  TraitInverted = 4,           // "+i*" or "+v*": takes effect when the pattern does not match
};

constexpr std::array<uint8_t, 256> kRuleKindTraits = [] {
  std::array<uint8_t, 256> t{};
  t[KindRule] = t[KindIndexRule] = TraitRule;
  t[KindPositiveVariable] = TraitVariableCondition | TraitInverted;
  t[KindNegativeVariable] = TraitVariableCondition;
  t[KindPositiveInput] = TraitInverted;
  return t;
}();

}  // namespace

Derivation::Derivation(Workbench& wb, DerivationObserver* observer)
    : wb_(wb), rules_(wb.rules), quiet_(observer == nullptr), observer_(observer) {}

void Derivation::Reset(DerivationObserver* observer) {
  observer_ = observer;
  quiet_ = observer == nullptr;
  form_.Count = 0;
  form_.SavedCount = 0;
  form_.NextId = 1;
  form_.Constituents = {};
  form_.ConstituentCount = 0;
  form_.SavedConstituents = {};
  form_.CurrentConstituent = 0;
  form_.DomainStart = 1;
  form_.DomainEnd = 0;

  statement_index_ = 1;
  display_on_ = true;
  stepping_ = false;
  hop_pending_ = false;
  block_open_ = false;
  skip_plain_ = false;
  strict_cycle_ = false;
  cycle_periphery_ = false;
  cycle_outer_only_ = false;
  cycle_innermost_only_ = false;
  cycle_rebuild_ = false;
  category_set_ = false;
  category_first_ = 0;
  category_last_ = 0;
  last_applied_ = 1;
  resuming_ = false;
  condition_variable_ = 0;
  variable_condition_kind_ = kNoVariableCondition;
  loops_ = {};
  loop_depth_ = 0;
  changes_outside_loops_ = 0;
  rule_statement_ = 0;
  steps_left_ = 0;
  work_limit_reached_ = false;
  conflation_reported_ = false;
  // The already-applied memory holds for one derivation: a new generation empties it. The
  // phoneme memo is kept: it holds while the inventory's matrix is unchanged.
  applied_.Forget();
  fixed_memo_.statement = 0;
  records_ = {};
  depth_ = 0;
  items_ = {};
  variables_ = {};
  saved_variables_ = {};
  focus_start_ = 0;
  focus_end_ = 0;
  focus_depth_ = 1;
  matched_ = false;
  match_statement_ = 0;
  current_statement_ = 0;
  first_ = 0;
  last_ = 0;
  domain_start_ = 1;
  domain_end_ = 0;
  mark_high_ = 0;
  segment_count_ = 0;
  match_is_rule_ = false;
  vector_bytes_ = 1;
  strict_in_cycle_ = false;
  bound_mask_ = 0;
  saved_bound_mask_ = 0;

  saved_records_ = {};
  saved_focus_start_ = 0;
  saved_focus_end_ = 0;
  variable_spans_ = {};
  saved_domain_end_ = 0;
}

void Derivation::ForgetKept() {
  conditions_noted_ = false;
  letters_.Forget();
  phonemes_.Forget();
}

DerivationSlot::DerivationSlot() = default;
DerivationSlot::~DerivationSlot() = default;

DerivationSlot& DerivationSlot::operator=(const DerivationSlot&) {
  // The workbench holding this slot has just been given another's store and matrix, which
  // may stand at the same versions as the old ones: nothing found of those is used again.
  if (!busy_)
    kept_.reset();
  else if (kept_)
    kept_->ForgetKept();
  return *this;
}

void DerivationSlot::Run(Workbench& wb, DerivationObserver* observer, TextView base_form) {
  if (busy_) {
    Derivation d(wb, observer);
    d.Run(base_form);
    return;
  }
  if (kept_)
    kept_->Reset(observer);
  else
    kept_ = std::make_unique<Derivation>(wb, observer);
  busy_ = true;
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{busy_};
  kept_->Run(base_form);
}

int Derivation::KindAt(int statement) const {
  if (statement < 1 || statement >= rules_.NextRuleNumber) return -1;
  return rules_.Entry(statement).Kind;
}

void Derivation::Run(TextView base_form) {
  EngineState& st = wb_.State();
  DeriveRecord& record = wb_.derive;
  record.Completed = false;
  record.Applied.clear();
  steps_left_ = record.StepLimit;
  output_left_ = record.OutputLimit;
  NoteConditions();

  // A fresh state for this base form.
  display_on_ = !st.ResidueMode && !quiet_;
  skip_plain_ = wb_.inventory.MatrixLoaded;
  st.MessageHistory[0] = st.MessageHistory[1] = 82;
  if (rules_.CyclicMode) st.RuleOk = true;

  // Reading; in cyclic mode a bracket message gives the derivation up.
  if (record.DirectReading) letters_.Update(wb_.inventory);
  ReadBaseForm(wb_, form_, base_form, base_text_, record.DirectReading ? &letters_ : nullptr);
  // A kept object has old segments past the form: the first of them reads as none, as in
  // a new one.
  form_.Segments[form_.Count + 1] = Segment{};
  DerivationEvents* events = quiet_ ? nullptr : record.Events;
  if (events) events->BaseFormRead(base_form);
  events_ = events;
  rule_detail_ = events != nullptr && events->WantsRuleDetail();
  const bool given_up = rules_.CyclicMode && !st.RuleOk;
  if (!given_up) {
    form_.DomainStart = 1;
    form_.DomainEnd = form_.Count;
    // A condition that takes back "the last application" before any rule applied restores
    // the base form (already saved by the reading) and this domain.
    saved_domain_end_ = form_.DomainEnd;
    if (!st.ResidueMode && !quiet_) observer_->BaseFormRead(View());
    // The statement pass.
    while (statement_index_ < rules_.NextRuleNumber) ProcessStatement();
    record.Completed = true;
  }
  WriteFormResidueText(wb_, form_, record.DerivedText);
  if (events && !applied_numbers_.empty()) {
    events->RulesApplied(applied_numbers_);
    applied_numbers_.clear();
  }
  if (events) events->SurfaceForm(TextView(record.DerivedText).substr(2), !given_up);
}

void Derivation::EndPassForWorkLimit(bool in_matcher) {
  if (work_limit_reached_) return;
  work_limit_reached_ = true;
  if (in_matcher || loop_depth_ == 0) {
    if (!conflation_reported_) Report(wb_, 48);
    conflation_reported_ = true;
  } else {
    ReportWith(wb_, 49,
               NumberText(loops_[loop_depth_].LoopStart) + U" and " + NumberText(statement_index_));
  }
  statement_index_ = rules_.NextRuleNumber + 1;
}

void Derivation::ProcessStatement() {
  if (--steps_left_ < 0 || work_limit_reached_) {
    EndPassForWorkLimit(false);
    return;
  }
  const StatementEntry& se = rules_.Entry(statement_index_);
  switch (se.Kind) {
    case KindStrictCycleOn:
      strict_cycle_ = true;
      break;
    case KindStrictCycleOff:
      strict_cycle_ = false;
      break;
    case KindCyclePeripheryOn:
      cycle_periphery_ = true;
      break;
    case KindCyclePeripheryOff:
      cycle_periphery_ = false;
      break;
    case KindSkipPlainOn:
      skip_plain_ = true;
      break;
    case KindSkipPlainOff:
      skip_plain_ = false;
      break;
    case KindCyclicCategory:
      category_set_ = false;
      break;
    case KindCycleOuterOnlyOn:
      cycle_outer_only_ = true;
      cycle_innermost_only_ = false;
      break;
    case KindCycleOuterOnlyOff:
      cycle_outer_only_ = false;
      break;
    case KindCycleInnermostOn:
      cycle_innermost_only_ = true;
      cycle_outer_only_ = false;
      break;
    case KindCycleInnermostOff:
      cycle_innermost_only_ = false;
      break;
    case KindRebuildBrackets:
      BuildConstituents(wb_, form_);
      wb_.State().LineOk = true;
      break;
    case KindCycleRebuildOn:
      cycle_rebuild_ = cycle_innermost_only_ = true;
      break;
    case KindCycleRebuildOff:
      cycle_rebuild_ = cycle_innermost_only_ = false;
      break;
    case KindHide:
      display_on_ = false;
      break;
    case KindShow:
      if (!wb_.State().IgnoreShow && !quiet_) {
        display_on_ = true;
        observer_->ShowText(statement_index_, rules_.Text(statement_index_), View());
      }
      break;
    case KindStep:
      if (!wb_.State().SteppingOff && !quiet_) stepping_ = true;
      break;
    case KindRun:
      stepping_ = false;
      break;
    case KindBlockStart:
      block_open_ = true;
      break;
    case KindBlockEnd:
      block_open_ = false;
      break;
    case KindIterativeLoop:
    case KindCyclicLoop:
      LoopStartStatement(se.Kind);
      return;
    case KindLoopEnd:
      LoopEndStatement();
      return;
    case KindCyclicLabel:
      category_first_ = se.ElementStart + 1;
      category_last_ = se.ElementStart + se.SdLength - 1;
      category_set_ = true;
      break;
    case KindStopCondition:
    case KindNegativeInput:
    case KindPositiveInput:
    case KindNegativeOutput:
    case KindPositiveVariable:
    case KindNegativeVariable:
    case KindIndexRule:
    case KindRule:
      RunRule();
      return;
    default:  // definitions, remarks, continuations: nothing
      break;
  }
  ++statement_index_;
}

void Derivation::SetDomainToConstituent(int c) {
  const Constituent& k = form_.Constituents[std::clamp(c, 0, kMaxConstituents)];
  form_.DomainStart = k.Open;
  form_.DomainEnd = std::min(k.Close, form_.Count);
}

void Derivation::LoopStartStatement(int kind) {
  if (loop_depth_ >= kMaxLoopDepth) {
    Report(wb_, 11);
    ++statement_index_;
    return;
  }
  LoopFrame& f = loops_[++loop_depth_];
  f = LoopFrame{static_cast<uint8_t>(kind), 0, 0, static_cast<int16_t>(statement_index_)};
  if (kind == LoopCyclic) {
    form_.CurrentConstituent = form_.ConstituentCount;
    SelectConstituent();
    if (form_.CurrentConstituent == 0) {
      Report(wb_, 56);
      PassOverLoopBody();
      return;
    }
    SetDomainToConstituent(form_.CurrentConstituent);
  } else if (RunDirectLoop()) {
    return;
  }
  ++statement_index_;
}

// The statement pass over an iterative loop "[>" rule "<]" (remarks may stand around the
// rule) goes through the loop's start, the rule, the loop's end and the rule again for every
// application. Here the searches and applications follow one another directly, with every
// step counted, every call made and every message given as that pass would; the loop is
// left where its end would leave it. Not taken (false) for another shape, a pattern of the
// general search, or while stepping, a hop, a resumed search or an open block are pending.
bool Derivation::RunDirectLoop() {
  if (!wb_.derive.DirectLoops || !wb_.derive.DirectMatcher || stepping_ || hop_pending_ ||
      resuming_ || block_open_ || work_limit_reached_)
    return false;
  const int loop_start = statement_index_;
  const DirectLoopShape shape =
      wb_.derive.Loops.Find(rules_, loop_start, std::clamp<int>(wb_.inventory.VectorBytes, 1, 3));
  if (shape.rule == 0) return false;
  ++wb_.derive.DirectLoopRuns;
  const int rule = shape.rule;
  const int end = shape.end;
  const int n = shape.length;
  const FixedElement* const elements = shape.elements;
  const StatementEntry& se = rules_.Entry(rule);

  // What every search of the rule would set up (the innermost loop is this iterative one,
  // so nothing is checked against earlier cycles).
  first_ = se.ElementStart;
  last_ = first_ + n - 1;
  match_statement_ = current_statement_ = rule;
  match_is_rule_ = true;
  strict_in_cycle_ = false;
  variables_ = VariableTable{};
  bound_mask_ = 0;
  depth_ = 1;
  focus_depth_ = 1;
  LoopFrame& frame = loops_[loop_depth_];
  for (;;) {
    statement_index_ = loop_start + 1;
    if (!PassRemarks(rule)) return true;
    if (--steps_left_ < 0) {
      EndPassForWorkLimit(false);
      return true;
    }
    rule_statement_ = rule;
    matched_ = false;
    SearchFixed(elements, n, false);
    if (work_limit_reached_) return true;
    if (matched_) {
      if (wb_.derive.RecordApplied) wb_.derive.Applied.push_back(static_cast<int16_t>(rule));
      if (display_on_) observer_->RuleShown(KindRule, rule, rules_.Text(rule));
      ApplyArrowRule();
      ReportApplication(KindRule, rule);
      if (work_limit_reached_ || !PassRemarks(end)) return true;
    } else {
      statement_index_ = end;  // remarks after a rule that did not apply are passed over
    }
    // The loop's end, where statement_index_ now stands.
    if (--steps_left_ < 0) {
      EndPassForWorkLimit(false);
      return true;
    }
    if (frame.Passes >= kLoopPassLimit) {
      HaltLoop(frame);
      return true;
    }
    if (frame.Changes == 0) break;
    frame.Changes = 0;
    ++frame.Passes;
  }
  --loop_depth_;
  statement_index_ = end + 1;
  return true;
}

// The remarks from statement_index_ up to stop, one step each, as the statement pass takes
// them; false when the work limit ends the pass among them.
bool Derivation::PassRemarks(int stop) {
  while (statement_index_ < stop) {
    if (--steps_left_ < 0) {
      EndPassForWorkLimit(false);
      return false;
    }
    ++statement_index_;
  }
  return true;
}

// No constituent is admitted: the loop's statements are passed over, up to and including
// its loop end, which pops the frame.
void Derivation::PassOverLoopBody() {
  int nesting = 1;
  int s = statement_index_ + 1;
  for (; s < rules_.NextRuleNumber; ++s) {
    int k = KindAt(s);
    if (k == KindIterativeLoop || k == KindCyclicLoop) ++nesting;
    if (k == KindLoopEnd && --nesting == 0) break;
  }
  --loop_depth_;
  statement_index_ = s < rules_.NextRuleNumber ? s + 1 : rules_.NextRuleNumber;
}

// Message 49 names the loop, from its start to statement_index_, and the statement pass ends.
void Derivation::HaltLoop(const LoopFrame& f) {
  ReportWith(wb_, 49, NumberText(f.LoopStart) + U" and " + NumberText(statement_index_));
  statement_index_ = rules_.NextRuleNumber + 1;
}

void Derivation::LoopEndStatement() {
  if (loop_depth_ == 0) {
    Report(wb_, 12);
    statement_index_ = rules_.NextRuleNumber + 1;
    return;
  }
  LoopFrame& f = loops_[loop_depth_];
  if (f.Passes >= kLoopPassLimit) {
    HaltLoop(f);
    return;
  }
  if (f.LoopKind == LoopCyclic && form_.CurrentConstituent > 1) {
    ++f.Passes;
    --form_.CurrentConstituent;
    SelectConstituent();
    if (form_.CurrentConstituent > 0) {
      SetDomainToConstituent(form_.CurrentConstituent);
      statement_index_ = f.LoopStart + 1;
    } else {
      form_.DomainStart = 1;
      form_.DomainEnd = form_.Count;
      --loop_depth_;
      ++statement_index_;
    }
    return;
  }
  if (f.LoopKind == LoopIterative && f.Changes > 0) {
    f.Changes = 0;
    ++f.Passes;
    statement_index_ = f.LoopStart + 1;
    return;
  }
  --loop_depth_;
  ++statement_index_;
}

bool Derivation::ConstituentHasInner(int c) const {
  const Constituent& k = form_.Constituents[c];
  const int first = k.Open + 1;
  const int last = std::max(first, k.Close - 2);
  for (int p = first; p <= last; ++p)
    if (form_.At(p).Is('[')) return true;
  return false;
}

bool Derivation::CategoryAdmits(int c) const {
  const int open = form_.Constituents[c].Open;
  if (!form_.At(open).Is('[')) return true;  // the implicit outermost constituent
  int p = open + 1;
  for (int x = category_first_; x <= category_last_; ++x, ++p) {
    const CompiledElement& e = El(x);
    if (e.chars == PackedText::Of(U'_')) continue;
    if (p > form_.Count || e.chars != form_.At(p).Chars) return false;
  }
  return true;
}

void Derivation::SelectConstituent() {
  int c = std::min<int>(form_.CurrentConstituent, kMaxConstituents);
  // Both filters on (only after "atdf+" and then "dbc+"): the later one, innermost only.
  const bool innermost = cycle_innermost_only_;
  const bool outer = cycle_outer_only_ && !cycle_innermost_only_;
  bool rebuilt = false;
  for (int round = 0; round < 2; ++round) {
    if (innermost || outer) {
      bool accepted = false;
      while (c > 0 && !accepted) {
        bool inner = ConstituentHasInner(c);
        if (innermost ? !inner : inner)
          accepted = true;
        else
          --c;
      }
    }
    if (cycle_rebuild_ && c == 0 && !rebuilt) {
      rebuilt = true;
      BuildConstituents(wb_, form_);
      wb_.State().LineOk = true;
      c = std::min<int>(form_.CurrentConstituent, kMaxConstituents);
      if (c > 0) continue;  // the filters once more, over the rebuilt table
    }
    break;
  }
  if (category_set_) {
    while (c > 0 && !CategoryAdmits(c)) --c;
  }
  form_.CurrentConstituent = static_cast<uint8_t>(c);
}

void Derivation::RunRule() {
  rule_statement_ = statement_index_;
  const StatementEntry& se = rules_.Entry(rule_statement_);
  const int kind = se.Kind;
  const uint8_t traits = kRuleKindTraits[se.Kind];
  const bool is_rule = (traits & TraitRule) != 0;
  if (resuming_ && !is_rule) resuming_ = false;
  if (stepping_ && !StepPrompt()) return;

  const bool variable_condition = (traits & TraitVariableCondition) != 0;
  uint8_t kept_start = 0;
  uint8_t kept_end = 0;
  if (variable_condition) {
    const int cv = se.ConditionVariable;
    if (cv < 1 || cv > kVariableSpans || variable_spans_[cv].First == 0) {
      ++statement_index_;
      return;
    }
    kept_start = form_.DomainStart;
    kept_end = form_.DomainEnd;
    form_.DomainStart = variable_spans_[cv].First;
    form_.DomainEnd = variable_spans_[cv].Last;
  }
  const bool resumed = resuming_ && is_rule;
  MatchRule(rule_statement_);
  // A rule resumed for a variable condition that finds no further match is left undone:
  // the stretches of the application taken back no longer hold, so no condition can take
  // it back (and resume the rule) once more.
  if (resumed && !matched_ && !work_limit_reached_) variable_spans_.fill(VariableSpan{});
  if (variable_condition) {
    form_.DomainStart = kept_start;
    form_.DomainEnd = kept_end;
  }
  if (work_limit_reached_) return;
  if (traits & TraitInverted) matched_ = !matched_;
  if (!matched_) {
    ++statement_index_;
    if (is_rule) SkipDependents();
    return;
  }
  if (hop_pending_ && !StepPrompt()) return;
  if (wb_.derive.RecordApplied) wb_.derive.Applied.push_back(static_cast<int16_t>(rule_statement_));
  if (display_on_) observer_->RuleShown(kind, rule_statement_, rules_.Text(rule_statement_));
  // The rule's continuation lines (statement_index_ + 1 >= 2, so only the end bounds it).
  while (statement_index_ + 1 < rules_.NextRuleNumber &&
         rules_.Entry(statement_index_ + 1).Kind == KindContinuation) {
    ++statement_index_;
    if (display_on_)
      observer_->RuleShown(KindContinuation, statement_index_, rules_.Text(statement_index_));
  }
  const int last_line = statement_index_;  // the rule's last continuation line
  switch (kind) {
    case KindStopCondition:
      statement_index_ = rules_.NextRuleNumber;
      loop_depth_ = 0;
      break;
    case KindNegativeInput:
    case KindPositiveInput:
      InputConditionMet();
      break;
    case KindNegativeOutput:
      UndoLastApplication();
      LeaveBlock();
      SkipDependents();
      break;
    case KindPositiveVariable:
    case KindNegativeVariable:
      UndoLastApplication();
      statement_index_ = last_applied_;
      resuming_ = true;
      condition_variable_ = se.ConditionVariable;
      variable_condition_kind_ = static_cast<uint8_t>(kind);
      break;
    case KindIndexRule:
      ApplyIndexRule();
      break;
    default:
      ApplyArrowRule();
      break;
  }
  ReportApplication(kind, last_line);
}

void Derivation::ReportApplication(int kind, int last_line) {
  if (observer_) observer_->RuleApplied(kind, rule_statement_, rules_.Text(rule_statement_), form_);
  if (display_on_) {
    observer_->FormShown(View());
    // What the statement and the form took on the screen (and in the transcript).
    output_left_ -= static_cast<int64_t>(rules_.Text(rule_statement_).size()) + 7 +
                    wb_.State().DerivedFormColumn + form_.Count;
  }
  DerivationEvents* events = events_;
  if (events && !rule_detail_) {
    if (wb_.derive.NumbersPerForm)
      applied_numbers_.push_back(static_cast<int16_t>(rule_statement_));
    else
      events->RuleApplied(rule_statement_, {}, {});
  } else if (events) {
    event_text_.assign(rules_.Text(rule_statement_));
    for (int s = rule_statement_ + 1; s <= last_line; ++s) {
      event_text_ += U'\n';
      event_text_ += rules_.Text(s);
    }
    WriteFormResidueText(wb_, form_, event_form_);
    events->RuleApplied(rule_statement_, event_text_, TextView(event_form_).substr(2));
  }
  if (output_left_ < 0) EndPassForWorkLimit(false);
}

bool Derivation::StepPrompt() {
  if (hop_pending_) {
    hop_pending_ = false;
    stepping_ = true;
  }
  switch (observer_->Step(statement_index_)) {
    case StepAnswer::Leap:
      stepping_ = false;
      break;
    case StepAnswer::Hop:
      stepping_ = false;
      hop_pending_ = true;
      break;
    case StepAnswer::Quit:
      statement_index_ = rules_.NextRuleNumber + 1;
      stepping_ = false;
      return false;
    case StepAnswer::Step:
      break;
  }
  return true;
}

void Derivation::UndoLastApplication() {
  if (loop_depth_ > 0)
    --loops_[loop_depth_].Changes;
  else
    --changes_outside_loops_;
  form_.RestoreSegments();
  fixed_memo_.Changed(1);
  form_.Constituents = form_.SavedConstituents;
  form_.DomainEnd = static_cast<uint8_t>(saved_domain_end_);
}

void Derivation::InputConditionMet() {
  while (statement_index_ >= 1 && statement_index_ < rules_.NextRuleNumber &&
         InKinds(kInputConditionRunKinds, rules_.Entry(statement_index_).Kind))
    ++statement_index_;
  const int k = KindAt(statement_index_);
  if (k == KindBlockStart) {
    block_open_ = true;
    LeaveBlock();
    SkipDependents();
  } else if (k == KindRule || k == KindIndexRule) {
    ++statement_index_;
    SkipDependents();
  } else {
    Report(wb_, 50);
  }
}

void Derivation::LeaveBlock() {
  if (!block_open_) return;
  block_open_ = false;
  while (statement_index_ < rules_.NextRuleNumber && KindAt(statement_index_) != KindBlockEnd)
    ++statement_index_;
  ++statement_index_;
}

void Derivation::SkipDependents() {
  const int end = rules_.NextRuleNumber;
  int s = statement_index_;
  if (s < 1) return;
  while (s < end && InKinds(kDependentKinds, rules_.Entry(s).Kind)) ++s;
  statement_index_ = s;
}

void Derive(Workbench& wb, TextView base_form, DerivationObserver* observer) {
  wb.derive.Reused.Run(wb, observer, base_form);
}

Text DeriveQuietly(Workbench& wb, TextView base_form) {
  Derive(wb, base_form, nullptr);
  return wb.derive.DerivedText;
}

}  // namespace ravek
