// The text screen model: teletype writing, scrolling, clearing and save/restore.
#include "platform/text_screen.h"

#include <algorithm>

#include "engine/unicode.h"

namespace ravek {

void AppendCellUtf8(const Cell& cell, std::string& out) {
  AppendUtf8(out, cell.ch == 0 ? U' ' : CodePointOfChar(cell.ch));
  for (char32_t m : cell.marks) {
    if (m == 0) break;
    AppendUtf8(out, m);
  }
}

CellLayout LayOutCells(TextView text, uint8_t attr) {
  CellLayout out;
  out.cell_of.reserve(text.size());
  out.cells.reserve(text.size());
  for (Char c : text) {
    const char32_t cp = CodePointOfChar(c);
    if (!IsCombiningMark(cp)) {
      out.cell_of.push_back(static_cast<int>(out.cells.size()));
      out.cells.push_back(Cell{c, attr});
      continue;
    }
    if (!out.cells.empty()) {
      auto& marks = out.cells.back().marks;
      auto free = std::find(marks.begin(), marks.end(), char32_t{0});
      if (free != marks.end()) {
        *free = cp;
        // The mark shares its base's index: a letter, a mark and another letter give cell_of {0,
        // 0, 1} and two cells.
        out.cell_of.push_back(static_cast<int>(out.cells.size()) - 1);
        continue;
      }
    }
    // Reached by a mark with no cell before it or with a base whose marks are full. The size is
    // taken before the push, so it is the index of the new cell.
    out.cell_of.push_back(static_cast<int>(out.cells.size()));
    if (out.cells.empty())
      out.cells.push_back(Cell{U'\u25CC', attr, {cp}});
    else
      out.cells.push_back(Cell{'?', attr});
  }
  return out;
}

size_t CellLayout::PlaceOfCell(int cell) const {
  // cell_of never decreases, so a binary search finds the first character of the cell: with {0, 0,
  // 1}, cell 1 begins at place 2, and cell 2, past the last, gives 3, the text's end.
  auto it = std::lower_bound(cell_of.begin(), cell_of.end(), cell);
  return static_cast<size_t>(it - cell_of.begin());
}

TextScreen::TextScreen() {
  cells_.fill(Cell{' ', 0x07});
}

void TextScreen::MoveCursor(int column, int row) {
  // A kept count sets its row's dirty flag only when drawn; LeaveRow would otherwise find the row
  // unchanged and not report it.
  Settle();
  column = std::clamp(column, 1, kScreenColumns);
  row = std::clamp(row, 1, kScreenRows);
  if (row != row_) LeaveRow();
  column_ = column;
  row_ = row;
}

void TextScreen::LeaveRow() {
  if (dirty_[row_]) {
    dirty_[row_] = false;
    if (observer_) observer_->RowFinished(Row(row_));
  }
}

void TextScreen::FinishCurrentRow() {
  Settle();
  LeaveRow();
}

void TextScreen::FinishDrawnRows() {
  Settle();
  for (int r = 1; r <= kScreenRows; ++r) {
    if (r == row_ || !dirty_[r]) continue;
    dirty_[r] = false;
    if (observer_) observer_->RowFinished(Row(r));
  }
}

void TextScreen::ScrollUp() {
  Settle();
  // The old top row becomes the new bottom row, blank.
  Cell* old_top = &cells_[Index(1, 1)];
  std::fill(old_top, old_top + kScreenColumns, Cell{' ', attr_});
  // The blanked ring row now counts as screen row 25: with top_ going from 3 to 4, row 25 lies at
  // 4 + 24 - 25 = 3.
  top_ = top_ + 1 == kScreenRows ? 0 : top_ + 1;
  // Flags go by screen row, unlike the cells, so they must move up with the text.
  for (int r = 1; r < kScreenRows; ++r) dirty_[r] = dirty_[r + 1];
  dirty_[kScreenRows] = false;
  ++pending_scrolls_;
  if (observer_) observer_->Scrolled();
}

void TextScreen::LineFeed() {
  // A line end finishes the row even when nothing was written on it: an empty line.
  dirty_[row_] = true;
  // Reported before any scroll, while row_ still names the finished text. The column is left
  // alone, so a bare 10 goes straight down.
  LeaveRow();
  if (row_ == kScreenRows) {
    ScrollUp();
  } else {
    ++row_;
  }
}

void TextScreen::Put(uint8_t ch) {
  Settle();
  switch (ch) {
    case 13:
      column_ = 1;
      return;
    case 10:
      LineFeed();
      return;
    case 7:
      bell_pending_ = true;
      if (observer_) observer_->Bell();
      return;
    case 8:
      if (column_ > 1) --column_;
      return;
    default:
      break;
  }
  PlaceCell(ch);
}

// Replaces the whole cell, marks included. Column 80 wraps at once, not at the next character, so
// 80 characters followed by LineEnd finish the full row and then an empty one.
void TextScreen::PlaceCell(Char ch) {
  cells_[Index(column_, row_)] = Cell{ch, attr_};
  dirty_[row_] = true;
  if (column_ < kScreenColumns) {
    ++column_;
  } else {
    column_ = 1;
    LineFeed();
  }
}

void TextScreen::Write(std::string_view text) {
  for (char c : text) Put(static_cast<uint8_t>(c));
}

void TextScreen::Write(TextView text) {
  for (Char c : text) PutChar(c);
}

void TextScreen::PutChar(Char c) {
  if (c < 256)
    Put(static_cast<uint8_t>(c));
  else
    PutCodePoint(CodePointOfChar(c));
}

void TextScreen::PutCodePoint(char32_t cp) {
  Settle();
  if (!IsCombiningMark(cp)) {
    const Char ch = CharFromCodePoint(cp);
    if (ch < 256)
      Put(static_cast<uint8_t>(ch));
    else
      PlaceCell(ch);
    return;
  }
  if (column_ == 1) PlaceCell(U'\u25CC');  // nothing to carry the mark: a dotted circle
  Cell& base = cells_[Index(column_ - 1, row_)];
  for (char32_t& m : base.marks) {
    if (m == 0) {
      m = cp;
      dirty_[row_] = true;
      return;
    }
  }
  Put('?');
}

void TextScreen::WriteUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    Utf8Char u = DecodeUtf8(text.substr(i));
    if (u.status != Utf8Char::kOk) {
      Put('?');
      // A length of 0 would keep i in place forever, so the rest of the text is skipped behind a
      // single "?".
      i += u.length == 0 ? text.size() - i : u.length;
      continue;
    }
    PutCodePoint(u.code_point);
    i += u.length;
  }
}

void TextScreen::LineEnd() {
  Put(13);
  Put(10);
}

void TextScreen::WriteCountInPlace(TextView prompt, uint8_t prompt_attr, int64_t count,
                                   uint8_t count_attr) {
  KeptCount& k = count_;
  if (k.pending) {
    // The same count line again with a count no smaller, so no shorter: it covers the one
    // kept. Its digits are not needed until it is drawn.
    if (count >= k.value && k.value >= 0 && k.row == row_ && k.prompt_attr == prompt_attr &&
        k.count_attr == count_attr &&
        SameText(TextView(k.prompt.data(), static_cast<size_t>(k.prompt_length)), prompt)) {
      k.value = count;
      return;
    }
    // The new count may be shorter and must leave the old digits standing: 100 followed by 99
    // shows as 990, just as it would when written out.
    DrawCount();
  }
  std::array<Char, 24> digits;
  const int width = CountText(count, digits);
  // Strictly less than 80, so that writing the text would not wrap out of the row; 5 prompt
  // characters and 3 digits take 8 cells.
  bool plain = column_ == 1 && attr_ == count_attr &&
               prompt.size() + static_cast<size_t>(width) < static_cast<size_t>(kScreenColumns);
  // DrawCount puts one character in one cell, without Put: control bytes, and values from 256 up,
  // which may be combining marks, are left to Write.
  for (Char c : prompt) plain = plain && c < 256 && c != 7 && c != 8 && c != 10 && c != 13;
  if (!plain) {
    attr_ = prompt_attr;
    Write(prompt);
    attr_ = count_attr;
    Write(TextView(digits.data(), static_cast<size_t>(width)));
    Put(13);
    return;
  }
  std::copy(prompt.begin(), prompt.end(), k.prompt.begin());
  k.prompt_length = static_cast<int>(prompt.size());
  k.prompt_attr = prompt_attr;
  k.count_attr = count_attr;
  k.value = count;
  k.row = row_;
  k.pending = true;
}

// Digits come out lowest first in reversed and are then turned round; returns the number of
// characters. The longest result, a sign and 19 digits, fits the 24 places.
int TextScreen::CountText(int64_t count, std::array<Char, 24>& digits) {
  std::array<Char, 24> reversed;
  int n = 0;
  const bool negative = count < 0;
  // Digits of the magnitude from the lowest; unsigned, so the smallest value has one too.
  uint64_t m = negative ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
  do {
    reversed[static_cast<size_t>(n++)] = static_cast<Char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  int w = 0;
  if (negative) digits[static_cast<size_t>(w++)] = '-';
  while (n > 0) digits[static_cast<size_t>(w++)] = reversed[static_cast<size_t>(--n)];
  return w;
}

// Const because readers reach it through Settle. Cells are addressed by Index, which does not
// settle, and the cursor is not moved: it already stands in column 1, where the carriage return
// would put it.
void TextScreen::DrawCount() const {
  KeptCount& k = count_;
  k.pending = false;
  std::array<Char, 24> digits;
  const int width = CountText(k.value, digits);
  int column = 1;
  for (int i = 0; i < k.prompt_length; ++i)
    cells_[Index(column++, k.row)] = Cell{k.prompt[static_cast<size_t>(i)], k.prompt_attr};
  for (int i = 0; i < width; ++i)
    cells_[Index(column++, k.row)] = Cell{digits[static_cast<size_t>(i)], k.count_attr};
  dirty_[k.row] = true;
}

void TextScreen::PutCellAt(int column, int row, Char ch, uint8_t attr) {
  PutCellAt(column, row, Cell{ch, attr});
}

void TextScreen::PutCellAt(int column, int row, const Cell& cell) {
  Settle();
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  cells_[Index(column, row)] = cell;
  dirty_[row] = true;
}

int TextScreen::PutTextAt(int column, int row, TextView text, uint8_t attr) {
  for (const Cell& cell : LayOutCells(text, attr).cells) {
    // Four cells from column 79 on place two and return 81.
    if (column > kScreenColumns) break;
    PutCellAt(column++, row, cell);
  }
  return column;
}

void TextScreen::ClearScreen() {
  Settle();
  LeaveRow();
  cells_.fill(Cell{' ', attr_});
  top_ = 0;
  dirty_.fill(false);
  column_ = 1;
  row_ = 1;
  full_redraw_ = true;
  if (observer_) observer_->Cleared();
}

void TextScreen::ClearToEndOfRow() {
  Settle();
  for (int c = column_; c <= kScreenColumns; ++c) cells_[Index(c, row_)] = Cell{' ', attr_};
}

std::string TextScreen::RowText(int row) const {
  std::string out;
  out.reserve(kScreenColumns);
  for (int c = 1; c <= kScreenColumns; ++c) {
    const Char ch = At(c, row).ch;
    out.push_back(ch < 256 ? static_cast<char>(ch) : '?');
  }
  return out;
}

std::string TextScreen::RowUtf8(int row) const {
  int end = kScreenColumns;
  // A blank that carries a mark is visible, so it ends the trimming.
  while (end > 0 && (At(end, row).ch == ' ' || At(end, row).ch == 0) && At(end, row).marks[0] == 0)
    --end;
  std::string out;
  for (int c = 1; c <= end; ++c) AppendCellUtf8(At(c, row), out);
  return out;
}

std::string TextScreen::RowTrimmed(int row) const {
  std::string out = RowText(row);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

SavedScreen TextScreen::Save() {
  Settle();
  // The cursor's row is reported while it still holds its text, before the full-screen view draws
  // over it.
  LeaveRow();
  SavedScreen s;
  // Row() undoes the ring, so the copy starts with screen row 1; that is why Restore sets top_ to
  // 0.
  for (int r = 1; r <= kScreenRows; ++r)
    std::copy_n(Row(r), kScreenColumns, s.cells.begin() + (r - 1) * kScreenColumns);
  s.column = column_;
  s.row = row_;
  s.attr = attr_;
  if (observer_) observer_->FullScreenEntered();
  return s;
}

void TextScreen::Restore(const SavedScreen& saved) {
  // A count still pending would be drawn later, into the restored cells.
  Settle();
  cells_ = saved.cells;
  top_ = 0;
  column_ = saved.column;
  row_ = saved.row;
  attr_ = saved.attr;
  // The restored rows were shown before; they are not finished again.
  dirty_.fill(false);
  full_redraw_ = true;
  if (observer_) observer_->FullScreenLeft();
}

}  // namespace ravek
