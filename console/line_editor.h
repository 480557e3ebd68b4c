// The line editor of the bottom screen row: edits InputLine in place after a five-character
// prompt, over up to four rows, with one-key notation tokens, composition of special
// letters from two keystrokes, and a recall history of earlier lines. Without a terminal
// (line mode) it reads one whole line instead and echoes it after the prompt.
#pragma once

#include <array>
#include <cstdint>

namespace ravek {

struct Interpreter;

constexpr int kLineHistoryBytes = 800;

// What the editor keeps between calls, and what it reports to its callers.
struct LineEditorState {
  // True when the user left the line with Esc, Ctrl-C or Ctrl-Y, or the input ended (the
  // keyboard's EndOfInput tells which); the line is then empty.
  bool LineAbandoned = false;
  // Earlier lines, newest first, each one its characters followed by a zero byte. The last
  // byte is never written and stays zero.
  std::array<uint8_t, kLineHistoryBytes> LineHistory{};
  // 1-based position in LineHistory of the next entry to recall; 1 is the newest.
  uint16_t RecallPointer = 1;
  // While the last key was a recall: the number of characters that recall inserted.
  bool RecallActive = false;
  uint8_t RecallLength = 0;
  // Where the cursor stands when the next edit begins (1-based; 0 is the line's start).
  // Each edit uses it once and sets it back to 0.
  int StartPlace = 0;
};

// Edits in.state.InputLine (at most 245 characters) from column 6 of row 25. Returns on
// Enter with the line as edited, or on Esc, Ctrl-C, Ctrl-Y or the end of input with the line
// empty and LineAbandoned set. The cursor is then at column 1 of row 25 after one line end.
void EditLine(Interpreter& in);

// Empties the recall history (every fresh start).
void ClearLineHistory(Interpreter& in);

}  // namespace ravek
