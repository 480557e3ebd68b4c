// What a derivation tells a listener that is not the screen: the base form it read, each
// rule or condition that took effect (its number, its text and the form after it), and the
// surface form. Reports and statistics are built from these calls, never from screen text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/text.h"

namespace ravek {

class DerivationEvents {
 public:
  virtual ~DerivationEvents() = default;
  // The base form as given after "<<".
  virtual void BaseFormRead(TextView base_form) = 0;
  // A statement took effect (its continuation lines follow its text, each after a line
  // end); form_after is the form as the residue report prints it,
  // without the leading "=?".
  virtual void RuleApplied(int number, TextView text, TextView form_after) = 0;
  // Statements took effect one after the other, each without its text and form (as for a
  // listener that does not want rule detail).
  virtual void RulesApplied(std::span<const int16_t> numbers) {
    for (const int16_t number : numbers) RuleApplied(number, TextView(), TextView());
  }
  // False when the listener needs only the numbers of the statements that took effect: the
  // text and the form are then left empty, which saves printing the form after every rule.
  // A derivation asks once, after BaseFormRead.
  virtual bool WantsRuleDetail() const = 0;
  // How many of the derivations to come want rule detail, at most (SIZE_MAX: all of them),
  // so that derivations done ahead of time can leave it out for the others.
  virtual size_t DetailedDerivations() const { return WantsRuleDetail() ? SIZE_MAX : 0; }
  // The derivation ended (also after an error): the final form, without the leading "=?".
  virtual void SurfaceForm(TextView form, bool completed) = 0;
  // A whole derivation told at once, as a derivation done before is told again: its base
  // form, the numbers of the statements that took effect (without rule detail; they stay
  // valid until the next derivation begins) and its surface form. The same as the three
  // calls one after the other.
  virtual void WholeDerivation(TextView base_form, std::span<const int16_t> numbers, TextView form,
                               bool completed) {
    BaseFormRead(base_form);
    if (!numbers.empty()) RulesApplied(numbers);
    SurfaceForm(form, completed);
  }
};

}  // namespace ravek
