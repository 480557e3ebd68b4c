// The derivation engine's entry points for the shell: deriving a base form (the line after
// "<<") with its display, and deriving without any screen work (for bulk checking).
#pragma once

#include <string>
#include <string_view>

namespace ravek {

struct Interpreter;

// Derives ShellState::InputLine (the "<<" already removed): shows the base form, every rule
// that applies with the form after it, and at the end hands the derived form to the
// residue step when residue checking is on. The derived form's text is left in
// Interpreter::derive.DerivedText.
void DeriveBaseForm(Interpreter& in);

// The same derivation with the display off, no stepping, no "show" texts, no closing line
// and no residue step. Returns the derived form as FormResidueText writes it ("=?" first).
std::string DeriveQuietly(Interpreter& in, std::string_view base_form);

}  // namespace ravek
