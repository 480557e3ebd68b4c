// The 80x25 text screen as a model: cells of a character (engine/cp437.h's Char: a code page
// 437 value or any other code point) with up to three combining marks and an attribute, a
// cursor, teletype-style writing that scrolls the whole screen at row 25, and save/restore
// of the whole screen. Everything the interpreter shows goes through this model; a backend
// (terminal_backend.h, plain_io.h) renders it, and tests read it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cp437.h"
#include "engine/text.h"

namespace ravek {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

constexpr int kCellMarks = 3;

struct Cell {
  Char ch = ' ';
  uint8_t attr = 0x07;
  // Combining marks on the character (code points), in the order written; 0 ends the list.
  std::array<char32_t, kCellMarks> marks{};
  bool operator==(const Cell&) const = default;
};

// The cell as UTF-8: its character's glyph (a blank for 0) and its marks.
void AppendCellUtf8(const Cell& cell, std::string& out);

// A text laid out in cells as the screen shows it: a combining mark joins the cell of the
// character before it, so it takes no column. A mark with no character before it stands on
// a dotted circle, and one more than a cell holds is a "?" of its own, as PutCodePoint shows
// them. cell_of[i] is the cell that shows text[i]; the place after the text is cells.size().
struct CellLayout {
  std::vector<Cell> cells;
  std::vector<int> cell_of;
  // True when a cursor may stand before text[i]: not between a character and its marks.
  bool StartsCell(size_t i) const {
    return i == 0 || i >= cell_of.size() || cell_of[i] != cell_of[i - 1];
  }
  // The place in the text where cell `cell` begins (the text's end past the last cell).
  size_t PlaceOfCell(int cell) const;
};
CellLayout LayOutCells(TextView text, uint8_t attr);

// A copy of the whole screen (the 4000 bytes of the PC's text memory) with its cursor.
struct SavedScreen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  int column = 1;
  int row = 1;
  uint8_t attr = 0x07;
};

// Backends watch the model through this interface. A row is "finished" when the cursor
// leaves it by a line end, an explicit move or a clear of the screen; the plain backend
// writes such rows to standard output.
class ScreenObserver {
 public:
  virtual ~ScreenObserver() = default;
  virtual void RowFinished(const Cell* /*cells*/) {}
  virtual void Scrolled() {}
  virtual void Bell() {}
  virtual void Cleared() {}
  // A full-screen view (matrix editor, help) saved the screen and takes it over...
  virtual void FullScreenEntered() {}
  // ...and gave it back: the saved screen was restored.
  virtual void FullScreenLeft() {}
  // Nobody can read what is shown any more: the reader of a pipe left, or the output
  // cannot be written (a full disk, a closed standard output).
  virtual bool OutputLost() { return false; }
};

class TextScreen {
 public:
  TextScreen();

  void SetObserver(ScreenObserver* observer) { observer_ = observer; }
  // The backend's output is lost (see ScreenObserver::OutputLost): the session should end.
  bool OutputLost() const { return observer_ != nullptr && observer_->OutputLost(); }

  // Cursor in 1-based columns 1..80 and rows 1..25.
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  void MoveCursor(int column, int row);

  uint8_t Attribute() const { return attr_; }
  void SetAttribute(uint8_t attr) { attr_ = attr; }

  // Teletype output: 13 returns to column 1, 10 goes down a row (scrolling at row 25), 7 rings
  // the bell, 8 moves one column left; every other byte is shown as its glyph. Writing in
  // column 80 wraps to the next row.
  void Put(uint8_t ch);
  void Write(std::string_view text);
  // Program text: the values 0..255 as Put takes them, any other character as PutCodePoint.
  void Write(TextView text);
  void PutChar(Char c);
  // A Unicode character: a combining mark goes onto the character before the cursor (on a
  // dotted circle at the start of a row, and no more than kCellMarks of them, further ones
  // are shown as a "?" of their own); any other character takes a cell as Put does.
  void PutCodePoint(char32_t code_point);
  // UTF-8 text, one PutCodePoint for each character; bytes that are no UTF-8 show as "?".
  void WriteUtf8(std::string_view text);
  // A line end: carriage return and line feed.
  void LineEnd();
  // A running count rewritten in place again and again: prompt in prompt_attr, the number in
  // count_attr, then a carriage return. Only the latest count is kept and drawn when anything
  // else is done with the screen or it is read, so the cells, cursor and attribute always
  // come out as if every count had been written in turn (each covers the one before: a count
  // never gets shorter without the one before being drawn first). A count that would not
  // fit the row, that does not start in column 1 in count_attr or whose prompt holds control
  // characters is written at once.
  void WriteCountInPlace(TextView prompt, uint8_t prompt_attr, int64_t count, uint8_t count_attr);
  // Draws a kept count now (the readers and every other change do it themselves).
  void Settle() const {
    if (count_.pending) DrawCount();
  }
  // Writes a glyph without moving the cursor and without interpreting control bytes.
  void PutCellAt(int column, int row, Char ch, uint8_t attr);
  void PutCellAt(int column, int row, const Cell& cell);
  // The text's cells (LayOutCells) from the column on, never past column 80; returns the
  // column after the last cell.
  int PutTextAt(int column, int row, TextView text, uint8_t attr);

  void ClearScreen();
  // Blanks from the cursor to the end of its row in the current attribute; cursor stays.
  void ClearToEndOfRow();
  void ScrollUp();

  const Cell& At(int column, int row) const {
    Settle();
    return cells_[Index(column, row)];
  }
  const Cell* Row(int row) const {
    Settle();
    return &cells_[Index(1, row)];
  }
  // The row's characters as code page 437 bytes, trailing blanks kept (80 bytes); a
  // character the code page lacks reads as "?", and marks are left out.
  std::string RowText(int row) const;
  // The row in UTF-8 with every character and mark, trailing blanks removed.
  std::string RowUtf8(int row) const;
  // The row with trailing blanks removed.
  std::string RowTrimmed(int row) const;

  // A full-screen view saves the whole screen on entry and restores it when it leaves.
  SavedScreen Save();
  void Restore(const SavedScreen& saved);

  // Counts kept for the terminal backend, which replays scrolls into the scrollback.
  int TakePendingScrolls() {
    int n = pending_scrolls_;
    pending_scrolls_ = 0;
    return n;
  }
  bool TakeBellPending() {
    bool b = bell_pending_;
    bell_pending_ = false;
    return b;
  }
  bool TakeFullRedraw() {
    bool b = full_redraw_;
    full_redraw_ = false;
    return b;
  }
  // Flushes the row under the cursor to the observer if it changed (used at the end).
  void FinishCurrentRow();
  // Finishes every changed row but the cursor's, top to bottom: a picture drawn by placing
  // cells (the title screen) then reaches a backend that writes finished rows.
  void FinishDrawnRows();

 private:
  // The rows form a ring: scrolling moves the top row, not the cells. Screen row r is
  // stored at ring row (top_ + r - 1) mod 25.
  int Index(int column, int row) const {
    int r = top_ + row - 1;
    if (r >= kScreenRows) r -= kScreenRows;
    return r * kScreenColumns + (column - 1);
  }
  void LineFeed();
  void LeaveRow();
  // Writes ch at the cursor in the current attribute and moves on (wrapping at column 80).
  void PlaceCell(Char ch);
  // The kept count into the cells of the cursor's row from column 1.
  void DrawCount() const;
  static int CountText(int64_t count, std::array<Char, 24>& digits);

  // A count kept by WriteCountInPlace. It is kept only when the cursor stands in column 1 in
  // the count's attribute and prompt and count fit the row in cells of their own; drawing it
  // then changes neither cursor nor attribute.
  struct KeptCount {
    bool pending = false;
    std::array<Char, kScreenColumns> prompt{};
    int prompt_length = 0;
    uint8_t prompt_attr = 0;
    uint8_t count_attr = 0;
    int64_t value = 0;
    int row = 1;
  };

  // Mutable for the kept count alone, which a reader draws before it reads.
  mutable std::array<Cell, kScreenColumns * kScreenRows> cells_;
  int top_ = 0;
  mutable std::array<bool, kScreenRows + 1> dirty_{};
  mutable KeptCount count_;
  int column_ = 1;
  int row_ = 1;
  uint8_t attr_ = 0x0F;
  int pending_scrolls_ = 0;
  bool bell_pending_ = false;
  bool full_redraw_ = false;
  ScreenObserver* observer_ = nullptr;
};

}  // namespace ravek
