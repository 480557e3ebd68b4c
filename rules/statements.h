// Statement entry: a line of the rule language is classified, checked, compiled and stored,
// or refused and offered back for correction at "Rec: ".
#pragma once

#include <string>

namespace ravek {

struct Interpreter;

// Works on ShellState::InputLine; on return it holds the statement's text (as typed or as
// corrected).
void ProcessStatement(Interpreter& in);

}  // namespace ravek
