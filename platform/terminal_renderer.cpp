// Painting the text screen model onto a terminal by differences.
#include "platform/terminal_renderer.h"

#include <algorithm>

#include "engine/cp437.h"
#include "engine/unicode.h"

namespace ravek {
namespace {

// PC colour numbers 0-7 (black, blue, green, cyan, red, magenta, brown, grey) as ANSI ones.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool BlankCell(const Cell& c) {
  return (c.ch == ' ' || c.ch == 0 || c.ch == 255) && c.marks[0] == 0 && (c.attr & 0x70) == 0;
}

}  // namespace

std::array<std::string, 256> MakeAttributeStrings(const AttributeParts& parts, bool monochrome) {
  std::array<std::string, 256> out;
  for (int a = 0; a < 256; ++a) {
    int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    bool blink = (a & 0x80) != 0;
    std::string s = parts.reset;
    if (monochrome) {
      if (bg != 0) s += parts.reverse;
      if (fg & 8) s += parts.bold;
      if ((fg & 7) == 1 && bg == 0) s += parts.underline;
      if (blink) s += parts.blink;
    } else {
      if (blink) s += parts.blink;
      if (parts.colours >= 16) {
        s += parts.foreground(kAnsiColour[fg & 7] + ((fg & 8) ? 8 : 0));
      } else {
        if (fg & 8) s += parts.bold;
        s += parts.foreground(kAnsiColour[fg & 7]);
      }
      s += parts.background(kAnsiColour[bg]);
    }
    out[a] = std::move(s);
  }
  return out;
}

TerminalRenderer::TerminalRenderer(TerminalCaps caps, int lines, int columns)
    : caps_(std::move(caps)), lines_(lines), columns_(columns) {
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    glyphs_[b] = Utf8FromCp437(std::string_view(&c, 1));
  }
}

void TerminalRenderer::SetSize(int lines, int columns) {
  if (lines == lines_ && columns == columns_) return;
  lines_ = lines;
  columns_ = columns;
  // The whole window: after a shrink the terminal may have moved or kept text anywhere.
  out_ += caps_.reset_attributes;
  out_ += caps_.clear_screen;
  too_small_shown_ = false;
  Invalidate();
}

bool TerminalRenderer::TooSmall() const {
  return lines_ < kScreenRows || columns_ < kScreenColumns;
}

void TerminalRenderer::Invalidate() {
  for (Shown& s : shown_) s.known = false;
  term_row_ = term_column_ = -1;
  term_attr_ = -1;
}

void TerminalRenderer::MoveTo(int row, int column) {
  if (row == term_row_ && column == term_column_) return;
  out_ += caps_.cursor_address(row, column);
  term_row_ = row;
  term_column_ = column;
}

void TerminalRenderer::UseAttribute(int attr) {
  if (attr == term_attr_) return;
  out_ += caps_.attribute[attr];
  term_attr_ = attr;
}

bool TerminalRenderer::ShownRowBlank(int row) const {
  for (int c = 0; c < kScreenColumns; ++c) {
    const Shown& s = shown_[row * kScreenColumns + c];
    if (s.known && !BlankCell(s.cell)) return false;
  }
  return true;
}

void TerminalRenderer::Start() {
  // Line feeds at the bottom row push whatever the terminal showed up and away.
  MoveTo(lines_ - 1, 0);
  out_ += caps_.reset_attributes;
  for (int i = 0; i < kScreenRows; ++i) out_ += caps_.scroll_forward;
  Invalidate();
  out_ += caps_.keypad_on;
  out_ += caps_.margins_off;
}

void TerminalRenderer::Paint(TextScreen& screen) {
  if (TooSmall()) {
    // Nothing of the screen is shown until the window is large enough again, when all of
    // it is painted; until then the window says why.
    screen.TakePendingScrolls();
    screen.TakeFullRedraw();
    if (!too_small_shown_) {
      const std::string text = "Window too small (" + std::to_string(columns_) + "x" +
                               std::to_string(lines_) + "): ravek needs 80x25";
      Invalidate();
      out_ += caps_.reset_attributes;
      out_ += caps_.clear_screen;
      MoveTo(0, 0);
      out_ += text.substr(0, static_cast<size_t>(std::max(columns_ - 1, 0)));
      term_row_ = term_column_ = -1;
      too_small_shown_ = true;
    }
    return;
  }
  if (int n = screen.TakePendingScrolls(); n > 0) Scroll(n);
  screen.TakeFullRedraw();  // painting by differences covers it
  const size_t mark = out_.size();
  const int origin = OriginRow();
  for (int r = 0; r < kScreenRows; ++r) {
    const int trow = origin + r;
    if (trow < 0) continue;
    for (int c = 0; c < kScreenColumns && c < columns_; ++c) {
      const Cell& cell = screen.At(c + 1, r + 1);
      Shown& s = shown_[r * kScreenColumns + c];
      if (s.known && s.cell == cell) continue;
      if (caps_.avoid_bottom_right && trow == lines_ - 1 && c == columns_ - 1) continue;
      MoveTo(trow, c);
      UseAttribute(cell.attr);
      bool wide = false;
      if (cell.ch < 256 && cell.marks[0] == 0) {
        out_ += glyphs_[cell.ch];
      } else {
        AppendCellUtf8(cell, out_);
        wide = DisplayWidth(CodePointOfChar(cell.ch)) > 1;
      }
      s.cell = cell;
      s.known = true;
      // A wide character moves the terminal's cursor two columns: where it is, is unknown.
      if (++term_column_ >= columns_ || wide) term_row_ = term_column_ = -1;
    }
  }
  const bool painted = out_.size() > mark;
  if (painted) out_.insert(mark, caps_.cursor_invisible);
  if (screen.TakeBellPending()) out_ += caps_.bell;
  int row = std::clamp(origin + screen.CursorRow() - 1, 0, lines_ - 1);
  int column = std::clamp(screen.CursorColumn() - 1, 0, columns_ - 1);
  MoveTo(row, column);
  if (painted) out_ += caps_.cursor_visible;
}

void TerminalRenderer::Scroll(int n) {
  if (InFullScreen() || n <= 0) return;
  n = std::min(n, kScreenRows);
  MoveTo(lines_ - 1, 0);
  // With the attributes reset the new row is blank in the terminal's own colours.
  out_ += caps_.reset_attributes;
  term_attr_ = -1;
  for (int i = 0; i < n; ++i) out_ += caps_.scroll_forward;
  term_row_ = lines_ - 1;
  term_column_ = 0;
  std::move(shown_.begin() + n * kScreenColumns, shown_.end(), shown_.begin());
  for (auto it = shown_.end() - n * kScreenColumns; it != shown_.end(); ++it) it->known = false;
}

void TerminalRenderer::Cleared() {
  if (InFullScreen()) return;
  int rows = 0;
  for (int r = kScreenRows - 1; r >= 0; --r) {
    if (!ShownRowBlank(r)) {
      rows = r + 1;
      break;
    }
  }
  Scroll(rows);
}

void TerminalRenderer::EnterFullScreen() {
  if (full_screen_depth_++ > 0 || caps_.enter_alternate.empty()) return;
  shown_main_ = shown_;
  out_ += caps_.reset_attributes;
  out_ += caps_.enter_alternate;
  out_ += caps_.clear_screen;
  alternate_ = true;
  Invalidate();
}

void TerminalRenderer::LeaveFullScreen() {
  if (full_screen_depth_ == 0 || --full_screen_depth_ > 0 || !alternate_) return;
  out_ += caps_.reset_attributes;
  out_ += caps_.exit_alternate;
  alternate_ = false;
  // The main screen shows again what it showed when the view began.
  shown_ = shown_main_;
  term_row_ = term_column_ = -1;
  term_attr_ = -1;
}

void TerminalRenderer::Finish(const TextScreen& screen) {
  if (alternate_) {
    full_screen_depth_ = 1;
    LeaveFullScreen();
  }
  full_screen_depth_ = 0;
  out_ += caps_.reset_attributes;
  term_attr_ = -1;
  const int origin = OriginRow();
  int row = screen.CursorRow() - 1;
  int last = row;
  for (int r = row + 1; r < kScreenRows; ++r)
    if (!ShownRowBlank(r)) last = r;
  if (last == row && ShownRowBlank(row)) {
    MoveTo(std::max(0, origin + row), 0);  // the shell's prompt comes on this blank row
  } else {
    MoveTo(std::max(0, origin + last), 0);
    out_ += "\r\n";
    term_row_ = term_column_ = -1;
  }
  // The row is the shell's now: blank in the terminal's own colours, not in ours.
  out_ += caps_.clear_to_end_of_line;
  out_ += caps_.cursor_visible;
  out_ += caps_.keypad_off;
  out_ += caps_.margins_on;
}

std::string TerminalRenderer::EmergencyRestore(bool on_alternate) const {
  std::string s;
  if (on_alternate) s += caps_.reset_attributes + caps_.exit_alternate;
  s += caps_.reset_attributes + caps_.cursor_visible + caps_.keypad_off + caps_.margins_on;
  s += "\r\n" + caps_.clear_to_end_of_line;
  return s;
}

std::string TerminalRenderer::Resume(bool on_alternate) const {
  std::string s = caps_.keypad_on + caps_.margins_off;
  if (on_alternate) s += caps_.enter_alternate;
  return s;
}

}  // namespace ravek
