// The line editor of the bottom screen row: edits InputLine in place after a five-character
// prompt, over up to four rows, with one-key notation tokens, composition of special
// letters from two keystrokes, and a recall history of earlier lines. Without a terminal
// (line mode) it reads one whole line instead and echoes it after the prompt.
#pragma once

#include "console/line_editor_state.h"

namespace ravek {

class Console;

// Edits the console's InputLine (at most 245 characters) from column 6 of row 25. Returns on
// Enter with the line as edited, or on Esc, Ctrl-C, Ctrl-Y or the end of input with the line
// empty and LineAbandoned set. The cursor is then at column 1 of row 25 after one line end.
void EditLine(Console& in);

// Empties the recall history (every fresh start).
void ClearLineHistory(Console& in);

}  // namespace ravek
