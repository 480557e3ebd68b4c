// Statement entry at the prompt: each attempt goes to the engine; a refused line is
// offered for correction with the line editor until it is stored, abandoned or unchanged.
#include "shell/statement_entry.h"

#include <string>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "engine/statements.h"
#include "shell/interpreter.h"

namespace ravek {

void ProcessStatement(Interpreter& in) {
  ShellState& sh = in.state;
  for (;;) {
    if (sh.InputLine.size() > static_cast<size_t>(kInputLineCapacity))
      sh.InputLine.resize(kInputLineCapacity);
    const Text typed = sh.InputLine;
    int stop = 0;
    Text offered;
    if (EnterStatement(in, typed, sh.InputLine, stop, offered)) return;

    // Refused: offer the line (or its correction) for correction.
    sh.InputLine = offered;
    if (in.screen.CursorColumn() != 1) in.screen.LineEnd();
    in.screen.MoveCursor(1, kScreenRows);
    WritePrompt(in, U"Rec: ");
    in.editor.StartPlace = stop;
    EditLine(in);
    if (in.editor.LineAbandoned || sh.InputLine.empty() || sh.InputLine == typed) return;
    sh.LineOk = true;
  }
}

}  // namespace ravek
