// What a derivation reports while it runs, and how it asks whether to go on at a step
// point. The interactive program's observer draws the display, writes the transcript and
// reads the stepping keys; a library caller records the rules that applied.
#pragma once

#include <string_view>

#include "engine/text.h"
#include "engine/word_form.h"

namespace ravek {

enum class StepAnswer { Step, Hop, Leap, Quit };

// The form as the display shows it at one moment.
struct FormView {
  const WordForm& form;
  bool cycling = false;        // in a cyclic loop: the parts outside the domain are hidden
  bool skip_plain = false;     // boundaries are passed over by the rules (de-emphasised)
  bool phonemes_only = false;  // "%P": boundaries left out
};

class DerivationObserver {
 public:
  virtual ~DerivationObserver() = default;
  // The base form has been read (display on, not residue checking).
  virtual void BaseFormRead(const FormView& /*form*/) {}
  // A rule or condition (kind as stored) took effect; form is the form after it. Called
  // whether or not the display is on.
  virtual void RuleApplied(int /*kind*/, int /*number*/, TextView /*text*/,
                           const WordForm& /*form*/) {}
  // The display shows statement number (a rule that applied, or a continuation line of it).
  virtual void RuleShown(int /*kind*/, int /*number*/, TextView /*text*/) {}
  // The display shows the form.
  virtual void FormShown(const FormView& /*form*/) {}
  // A "show" statement: text is the statement's text, statement its number. The observer
  // writes the part after the apostrophe; "%f" and "%P" in it show form.
  virtual void ShowText(int /*statement*/, TextView /*text*/, const FormView& /*form*/) {}
  // A step point before statement: step on, hop to the next rule that applies, leap to the
  // end, or quit the statement pass.
  virtual StepAnswer Step(int /*statement*/) { return StepAnswer::Step; }
};

}  // namespace ravek
