// The command dispatcher: one-character lines and lines whose second character is "/".
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravek {

struct Interpreter;

void DispatchCommand(Interpreter& in);
// Sets RangeFrom, RangeTo and RangeIsText from InputLine; may shorten InputLine.
void ParseRange(Interpreter& in);
// A number of at most five digits at position pos (0-based) of InputLine; advances pos.
int16_t ReadNumber(Interpreter& in, size_t& pos);
// The L command.
void LoadCommand(Interpreter& in);
// When rules are unsaved: asks "Rules Edited But Not Saved. Save?" and saves them on yes
// (as S does). False when a save was wanted and did not succeed.
bool OfferToSaveRules(Interpreter& in);

}  // namespace ravek
