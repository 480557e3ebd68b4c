// Statement entry: a line of the rule language is classified, checked, compiled and stored.
#pragma once

#include <string>

namespace ravek {

struct Workbench;

// One attempt at line (at most 245 characters). True when the statement was stored; line
// then holds the text as stored (a generation directive without blanks, a loop with
// "Iter"). A refused line leaves a message and the store as it was.
bool EnterStatement(Workbench& wb, std::string& line);

}  // namespace ravek
