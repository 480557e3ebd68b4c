// Derivation events into table columns (see the header).
#include "engine/table_recorder.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/rule_store.h"
#include "engine/text.h"
#include "engine/workbench.h"

namespace ravek {

namespace {

// The first line of the remark statement directly before statement number, without "[]";
// empty when there is none.
TextView RemarkBefore(const Workbench& wb, int number) {
  TextView remark;
  if (number > 1 && number - 1 <= wb.rules.Count() &&
      wb.rules.Entry(number - 1).Kind == KindRemark) {
    remark = wb.rules.Text(number - 1);
    // The generation directive is stored as a remark too, but names nothing.
    if (remark.find(U"[]") == TextView::npos) remark = {};
    remark = remark.substr(0, remark.find('\n'));
  }
  return remark;
}

}  // namespace

std::string RuleLabelAt(const Workbench& wb, int number, TextView text) {
  return RuleLabel(Utf8FromText(RemarkBefore(wb, number)), Utf8FromText(text));
}

const std::string& TableRecorder::LabelOf(int number, TextView text) {
  if (labels_.size() <= static_cast<size_t>(number))
    labels_.resize(static_cast<size_t>(number) + 1);
  Label& l = labels_[static_cast<size_t>(number)];
  // The rules stay as they are while one form is derived: a label checked in this derivation
  // holds for the rest of it.
  if (l.made && l.checked == derivation_) return l.label;
  l.checked = derivation_;
  const TextView remark = RemarkBefore(wb_, number);
  if (!l.made || l.text != text || l.remark != remark) {
    l.made = true;
    l.text.assign(text);
    l.remark.assign(remark);
    l.label = RuleLabel(Utf8FromText(remark), Utf8FromText(text));
  }
  return l.label;
}

void TableRecorder::BaseFormRead(TextView base_form) {
  last_kept_ = false;
  ++derivation_;
  // A full table only counts the form: it is not converted.
  table_.BeginForm(table_.Keeping() ? Utf8FromText(base_form) : std::string());
  HandOnHeld();
  if (next_) next_->BaseFormRead(base_form);
}

void TableRecorder::RuleApplied(int number, TextView text, TextView form_after) {
  if (table_.Keeping()) {
    const int kind = number >= 1 && number <= wb_.rules.Count() ? wb_.rules.Entry(number).Kind : -1;
    if (kind == KindRule || kind == KindIndexRule) {
      form_utf8_.clear();
      AppendUtf8FromText(form_utf8_, form_after);
      table_.RuleApplied(number, LabelOf(number, text), form_utf8_);
    }
  }
  if (next_) {
    // Without text and form there is nothing to leave out: the next listener need not be
    // asked. The number alone is held and handed on with the others of the form.
    if ((text.empty() && form_after.empty()) || !next_->WantsRuleDetail()) {
      held_.push_back(static_cast<int16_t>(number));
    } else {
      HandOnHeld();
      next_->RuleApplied(number, text, form_after);
    }
  }
}

void TableRecorder::RulesApplied(std::span<const int16_t> numbers) {
  if (table_.Keeping()) {
    DerivationEvents::RulesApplied(numbers);
  } else if (next_) {
    HandOnHeld();
    next_->RulesApplied(numbers);
  }
}

void TableRecorder::HandOnHeld() {
  if (held_.empty()) return;
  if (next_) next_->RulesApplied(held_);
  held_.clear();
}

size_t TableRecorder::DetailedDerivations() const {
  const size_t next = next_ != nullptr ? next_->DetailedDerivations() : 0;
  if (!table_.Keeping()) return next;
  if (table_.FormLimit() == 0) return SIZE_MAX;
  // Each derivation adds one column at most.
  const size_t room = table_.FormLimit() - std::min(table_.Forms(), table_.FormLimit());
  return std::max({next, room, size_t{1}});
}

void TableRecorder::SurfaceForm(TextView form, bool completed) {
  EndColumn(form, completed);
  HandOnHeld();
  if (next_) next_->SurfaceForm(form, completed);
}

void TableRecorder::WholeDerivation(TextView base_form, std::span<const int16_t> numbers,
                                    TextView form, bool completed) {
  if (table_.Keeping() || next_ == nullptr) {
    DerivationEvents::WholeDerivation(base_form, numbers, form, completed);
    return;
  }
  // What BaseFormRead, RulesApplied and SurfaceForm do with a full table: the form is counted
  // and not converted, and the numbers go on to the next listener as they are.
  last_kept_ = false;
  ++derivation_;
  table_.BeginForm(std::string_view());
  HandOnHeld();
  EndColumn(form, completed);
  next_->WholeDerivation(base_form, numbers, form, completed);
}

void TableRecorder::EndColumn(TextView form, bool completed) {
  // A derivation starts its message history at 82: an attention message since then stopped
  // its statement pass or its reading.
  const int last_message = wb_.State().MessageHistory[0];
  const bool stopped = last_message <= 55 || IsLateAttention(last_message);
  if (completed && !stopped) {
    // A full table counts the form and keeps no column that an expected form could mark.
    const bool keeping = table_.Keeping();
    table_.EndForm(keeping ? Utf8FromText(form) : std::string());
    last_kept_ = keeping;
  } else {
    table_.AbandonForm();
    last_kept_ = false;
  }
}

void TableRecorder::Expected(TextView expected) {
  if (last_kept_) table_.ExpectLast(Utf8FromText(expected));
}

}  // namespace ravek
