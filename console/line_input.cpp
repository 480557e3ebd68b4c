// The echoed line input of the dialogues.
#include "console/line_input.h"

#include <algorithm>

#include "console/console.h"
#include "platform/text_screen.h"

namespace ravek {

namespace {

// The echo never reaches the last two columns, so it cannot wrap or scroll the screen.
constexpr int kLastInputColumn = 78;

bool Printable(Char c) {
  return c >= 32 && c != 255;
}

// Removes the last echoed character: the cursor steps back and the cell is blanked.
void EraseLast(TextScreen& screen) {
  if (screen.CursorColumn() <= 1) return;
  screen.MoveCursor(screen.CursorColumn() - 1, screen.CursorRow());
  screen.PutCellAt(screen.CursorColumn(), screen.CursorRow(), ' ', screen.Attribute());
}

// The line as typed and echoed; false at the end of input.
bool ReadEchoedLine(Console& in, Text& out, int capacity);

}  // namespace

bool RefuseUnavailable(Console& in) {
  const std::vector<char32_t> unavailable = in.keyboard.TakeUnavailable();
  for (char32_t cp : unavailable) in.CharacterNotAvailable(cp);
  return !unavailable.empty();
}

bool ReadLineWithEcho(Console& in, Text& out, int capacity) {
  in.keyboard.TakeUnavailable();  // left by single-key reads, where such a key did nothing
  const bool got = ReadEchoedLine(in, out, capacity);
  if (got && RefuseUnavailable(in)) out.clear();
  return got;
}

std::optional<std::string> CodePageBytes(Console& in, TextView text) {
  std::vector<char32_t> beyond;
  for (Char c : text)
    if (c >= 256 && std::find(beyond.begin(), beyond.end(), CodePointOfChar(c)) == beyond.end())
      beyond.push_back(CodePointOfChar(c));
  for (char32_t cp : beyond) in.CharacterNotAvailable(cp);
  if (!beyond.empty()) return std::nullopt;
  return Cp437FromText(text);
}

bool ReadLineWithEcho(Console& in, std::string& out, int capacity) {
  Text text;
  const bool got = ReadLineWithEcho(in, text, capacity);
  out = CodePageBytes(in, text).value_or(std::string());
  return got;
}

namespace {

bool ReadEchoedLine(Console& in, Text& out, int capacity) {
  out.clear();
  const size_t limit = static_cast<size_t>(std::max(capacity, 0));
  TextScreen& screen = in.screen;

  if (in.keyboard.LineMode()) {
    std::optional<Text> got = in.keyboard.ReadLine();
    if (!got) return false;
    for (Char c : *got)
      if (Printable(c) && out.size() < limit) out.push_back(c);
    for (Char c : out) {
      if (screen.CursorColumn() > kLastInputColumn) break;
      screen.PutChar(c);
    }
    return true;
  }

  // Every character taken is echoed, so Backspace and Esc can erase exactly what was shown.
  for (;;) {
    std::optional<Key> key = in.keyboard.ReadKey();
    if (!key) {
      out.clear();
      return false;
    }
    if (key->Extended()) continue;
    const Char c = key->code;
    if (c == kKeyReturn) return true;
    if (c == kKeyBackspace) {
      if (!out.empty()) {
        out.pop_back();
        EraseLast(screen);
      }
    } else if (c == kKeyEscape) {
      while (!out.empty()) {
        out.pop_back();
        EraseLast(screen);
      }
    } else if (Printable(c) && out.size() < limit && screen.CursorColumn() <= kLastInputColumn) {
      out.push_back(c);
      screen.PutChar(c);
    }
  }
}

}  // namespace

std::optional<Key> ReadKeyOrEnd(Console& in) {
  return in.keyboard.ReadKey();
}

}  // namespace ravek
