// The "//" option lines: restart, symbol spacing, stepping, residue checking, transcript
// name, backup generations, derived-form column, applied-rule display and colours.
#pragma once

namespace ravek {
struct Interpreter;
void SetOption(Interpreter& in);
}  // namespace ravek
