// The derivation table as a listener of derivations: it turns the derivation events of a
// workbench into the columns of a DerivationTable (UTF-8), labels each rule by the remark
// that stands directly before it, passes conditions over, and leaves out derivations that
// were given up or stopped by an attention message. Events can be handed on to one more
// listener (the run report), since a workbench has one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/derivation_events.h"
#include "engine/derivation_table.h"
#include "engine/text.h"

namespace ravek {

struct Workbench;

// The columns an interactive session's table keeps: a residue run of any length must not make
// the session grow with it.
inline constexpr size_t kSessionTableForms = 1000;

class TableRecorder final : public DerivationEvents {
 public:
  // form_limit: the most columns the table keeps (0: all; see DerivationTable::SetFormLimit).
  explicit TableRecorder(const Workbench& wb, DerivationEvents* next = nullptr,
                         size_t form_limit = 0)
      : wb_(wb), next_(next) {
    table_.SetFormLimit(form_limit);
  }
  TableRecorder(const TableRecorder&) = delete;
  TableRecorder& operator=(const TableRecorder&) = delete;

  // The listener that gets every event after the table (nullptr: none).
  void SetNext(DerivationEvents* next) {
    HandOnHeld();
    next_ = next;
  }

  void BaseFormRead(TextView base_form) override;
  void RuleApplied(int number, TextView text, TextView form_after) override;
  // Handed on as they are once the table is full.
  void RulesApplied(std::span<const int16_t> numbers) override;
  // Rule texts and forms are wanted while the table keeps what it is given (or the next
  // listener wants them): a full table needs no form written out after every rule.
  bool WantsRuleDetail() const override {
    return table_.Keeping() || (next_ != nullptr && next_->WantsRuleDetail());
  }
  // The columns the table has room for, unless the next listener wants detail throughout.
  size_t DetailedDerivations() const override;
  void SurfaceForm(TextView form, bool completed) override;
  // A full table counts the form and hands the whole derivation on in one call.
  void WholeDerivation(TextView base_form, std::span<const int16_t> numbers, TextView form,
                       bool completed) override;

  // The derivation just recorded was a residue pair: its expected form (code page 437, without
  // "=?"). Nothing happens when that derivation was left out.
  void Expected(TextView expected);

  DerivationTable& Table() { return table_; }
  const DerivationTable& Table() const { return table_; }

 private:
  // The label of statement number's row, made again only when its text or the remark
  // before it has changed since.
  const std::string& LabelOf(int number, TextView text);
  struct Label {
    bool made = false;
    uint64_t checked = 0;  // the derivation that last compared text and remark
    Text text;
    Text remark;
    std::string label;
  };

  // The table's part of SurfaceForm: the form ends its column, or is left out.
  void EndColumn(TextView form, bool completed);

  // Numbers of statements that took effect, held for the next listener, which gets them
  // together (before the event that follows them) rather than one call each.
  void HandOnHeld();

  const Workbench& wb_;
  DerivationEvents* next_;
  std::vector<int16_t> held_;
  std::vector<Label> labels_;  // by statement number
  std::string form_utf8_;      // the form after a rule in UTF-8, its storage used again
  DerivationTable table_;
  bool last_kept_ = false;   // the last derivation became a column
  uint64_t derivation_ = 0;  // counts the base forms read
};

// The label of statement number's row: the remark statement directly before it (its first
// line, without "[]"), else text, the rule's own text. Program text in, UTF-8 out.
std::string RuleLabelAt(const Workbench& wb, int number, TextView text);

}  // namespace ravek
