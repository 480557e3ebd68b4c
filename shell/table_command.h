// The W command: "W/FMT NAME" writes the table of the derivations since start or restart
// (md, tex, csv or html) into the file NAME.
#pragma once

namespace ravek {

struct Interpreter;

// Writes the table named by InputLine. A bad format, a missing or unsafe name, a name of
// a rule set, matrix or batch file, or no derivation yet show "Bad Parameters" and the reason;
// a file that cannot be written shows message 1. Nothing is written then.
void WriteTableCommand(Interpreter& in);

}  // namespace ravek
