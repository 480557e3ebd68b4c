// The display command: rules (all, a range, or those containing a text), the symbol
// inventory, the use of the rule workspaces and the files loaded.
#pragma once

namespace ravek {
struct Interpreter;
// Runs the D command on InputLine after ParseRange.
void ShowInventory(Interpreter& in);
}  // namespace ravek
