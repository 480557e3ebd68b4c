// The derivation display: the interpreter's observer of a derivation (the base form, each
// rule that applied with the form after it, "show" texts, the stepping prompt), and
// statements written as the derivation display and the rule listing show them: the
// number, then the text wrapped after every 74th character, on the screen and in the open
// transcript.
#pragma once

#include <string_view>

#include "engine/observer.h"

namespace ravek {

struct Interpreter;

// mode 'D': a rule that applied in a derivation (nothing when AppliedRuleDisplay is off);
// mode 'S': a listing. lines is set to the number of screen lines the statement took.
void ShowStatement(Interpreter& in, int kind, int number, TextView text, int& lines, Char mode);

// The screen, the transcript and the stepping keys of one derivation.
class DisplayObserver final : public DerivationObserver {
 public:
  explicit DisplayObserver(Interpreter& in) : in_(in) {}
  void BaseFormRead(const FormView& form) override;
  void RuleShown(int kind, int number, TextView text) override;
  void FormShown(const FormView& form) override;
  void ShowText(int statement, TextView text, const FormView& form) override;
  StepAnswer Step(int statement) override;

 private:
  // The form at the derived-form column (on a new line when the cursor is too far right).
  void ShowForm(const FormView& form);

  Interpreter& in_;
};

// Derives ShellState::InputLine (the "<<" already removed): shows the base form, every rule
// that applies with the form after it, and at the end hands the derived form to the
// residue step when residue checking is on, or writes the closing line. The derived form's
// text is left in Interpreter::derive.DerivedText.
void DeriveBaseForm(Interpreter& in);

}  // namespace ravek
