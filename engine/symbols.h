// Atom and abbreviation definitions, the phoneme lookup by name at the front of a text, and
// the encoding of symbol names in a text (atoms as code 1 and the atom number, abbreviations
// as their expansions).
#pragma once

#include <string>
#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Workbench;
struct SegmentInventory;

// The phoneme whose whole name starts the text (longest name first), or 0. Removes one
// leading blank from the text. Without a matrix shows message 58 once and finds nothing.
int FindPhonemeAtStart(Workbench& wb, Text& text);
// The same lookup without the blank removal and without any message (0 without a matrix).
int PhonemeAtStart(const SegmentInventory& inv, TextView text);
// For text that begins no phoneme: when its first character looks like another one that,
// in its place, would begin a phoneme (ASCII g where the matrix has the IPA letter, a colon
// for the length mark, ...), reports message 97 naming both and returns true.
bool ReportLookAlike(Workbench& wb, TextView text);
// False when no text starting with c can have a look-alike that begins a phoneme (then
// ReportLookAlike is false for it whatever the matrix and the rest of the text).
bool MayLookAlike(Char c);

// Rewrites the text in place: every atom name becomes code 1 and the atom's number, every
// abbreviation name its expansion (longest name first; expansions are not searched again).
// The result is cut to 245 characters.
void EncodeSymbols(const SegmentInventory& inv, Text& text);

// The two definition statements, on the working line (prefix removed, blanks normalised).
// They report through messages (RuleOk cleared on refusal).
void DefineAtoms(Workbench& wb, TextView working_line);
void DefineAbbreviation(Workbench& wb, TextView working_line);

}  // namespace ravek
