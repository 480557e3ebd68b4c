// Rule conditions: the English "where ... contain" form rewritten into a variable condition,
// and the variable index of the variable conditions.
#pragma once

#include <string>

#include "engine/text.h"

namespace ravek {

struct Workbench;
struct CompileState;

// In place, on a working line whose blanks are normalised.
void RewriteWhereCondition(Text& line);
// Reads the variable index of a "+v*" / "-v*" condition from the front of the line (after
// its prefix) into state.Entry.ConditionVariable; messages 35 and 36 refuse the statement.
void ReadVariableIndex(Workbench& wb, CompileState& state, Text& line);

}  // namespace ravek
