// Statement entry at the prompt: the engine stores the statement, or the refused line is
// offered back for correction at "Rec: ".
#pragma once

namespace ravek {

struct Interpreter;

// Works on ShellState::InputLine; on return it holds the statement's text (as typed or as
// corrected).
void ProcessStatement(Interpreter& in);

}  // namespace ravek
