// Statement entry: a line of the rule language is classified, checked, compiled and stored.
#pragma once

#include <string>

#include "engine/text.h"

namespace ravek {

struct Workbench;

// One attempt at line (at most 245 characters). True when the statement was stored; line
// then holds the text as stored (a generation directive without blanks, a loop with
// "Iter"). A refused line leaves a message and the store as it was.
bool EnterStatement(Workbench& wb, Text& line);
// The same for typed: stored receives the text as stored; a refusal also tells where the
// compiler stopped reading (stop, 1-based, after the line when it read it all) and the line
// to offer for correction (offered: the line, or its bundles as this language writes them).
bool EnterStatement(Workbench& wb, const Text& typed, Text& stored, int& stop, Text& offered);

}  // namespace ravek
