// Derivation events into table columns (see the header).
#include "engine/table_recorder.h"

#include "engine/cp437.h"
#include "engine/diagnostics.h"
#include "engine/rule_store.h"
#include "engine/workbench.h"

namespace ravek {

std::string RuleLabelAt(const Workbench& wb, int number, std::string_view text) {
  std::string_view remark;
  if (number > 1 && number - 1 <= wb.rules.Count() &&
      wb.rules.Entry(number - 1).Kind == KindRemark) {
    remark = wb.rules.Text(number - 1);
    // The generation directive is stored as a remark too, but names nothing.
    if (remark.find("[]") == std::string_view::npos) remark = {};
    remark = remark.substr(0, remark.find('\n'));
  }
  return RuleLabel(Utf8FromCp437(remark), Utf8FromCp437(text));
}

void TableRecorder::BaseFormRead(std::string_view base_form) {
  last_kept_ = false;
  // A full table only counts the form: it is not converted.
  table_.BeginForm(table_.Keeping() ? Utf8FromCp437(base_form) : std::string());
  if (next_) next_->BaseFormRead(base_form);
}

void TableRecorder::RuleApplied(int number, std::string_view text, std::string_view form_after) {
  const int kind = number >= 1 && number <= wb_.rules.Count() ? wb_.rules.Entry(number).Kind : -1;
  if ((kind == KindRule || kind == KindIndexRule) && table_.Keeping())
    table_.RuleApplied(number, RuleLabelAt(wb_, number, text), Utf8FromCp437(form_after));
  if (next_)
    next_->RuleApplied(number, next_->WantsRuleDetail() ? text : "",
                       next_->WantsRuleDetail() ? form_after : "");
}

void TableRecorder::SurfaceForm(std::string_view form, bool completed) {
  // A derivation starts its message history at 82: an attention message since then stopped
  // its statement pass or its reading.
  const int last_message = wb_.State().MessageHistory[0];
  const bool stopped = last_message <= 55 || IsLateAttention(last_message);
  if (completed && !stopped) {
    table_.EndForm(table_.Keeping() ? Utf8FromCp437(form) : std::string());
    last_kept_ = true;
  } else {
    table_.AbandonForm();
    last_kept_ = false;
  }
  if (next_) next_->SurfaceForm(form, completed);
}

void TableRecorder::Expected(std::string_view expected) {
  if (last_kept_) table_.ExpectLast(Utf8FromCp437(expected));
}

}  // namespace ravek
