// The line editor: key handling, the layout of a long line over the bottom rows, the
// recall history, and the line-mode reading used when there is no terminal.
#include "console/line_editor.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/compose.h"
#include "console/console.h"
#include "console/line_input.h"
#include "engine/diagnostics.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace ravek {

namespace {

constexpr int kSegmentLength = 74;  // characters per screen row
constexpr int kFirstColumn = 6;     // after the five-character prompt
constexpr int kSegments = 4;        // 245 characters and the place after them

// Key codes the editor acts on (extended keys are translated to these).
constexpr uint8_t kCtrlA = 1, kCtrlB = 2, kCtrlC = 3, kCtrlD = 4, kCtrlE = 5, kCtrlG = 7,
                  kCtrlR = 18, kCtrlS = 19, kCtrlT = 20, kCtrlV = 22, kCtrlX = 24, kCtrlY = 25;

// Stores a finished line at the front of the history. The older entries move up; an entry
// that no longer fits whole is removed rather than kept as a cut-off fragment.
void StoreInHistory(LineEditorState& ed, const Text& line) {
  const int length = std::min(static_cast<int>(line.size()), kInputLineCapacity);
  if (length <= 2) return;
  auto& h = ed.LineHistory;
  // The last byte stays zero, so every entry, even the oldest, ends with a zero byte.
  const int usable = kLineHistoryBytes - 1;
  const int kept = usable - (length + 1);
  std::copy_backward(h.begin(), h.begin() + kept, h.begin() + kept + length + 1);
  std::copy(line.begin(), line.begin() + length, h.begin());
  h[length] = 0;
  // An entry running into the last byte lost its zero byte: it is a fragment.
  for (int i = usable - 1; i >= 0 && h[i] != 0; --i) h[i] = 0;
}

class Editor {
 public:
  explicit Editor(Console& in)
      : in_(in), screen_(in.screen), line_(in.Record().InputLine), ed_(in.editor) {}

  void Run();

 private:
  int Length() const { return static_cast<int>(line_.size()); }

  // The line's layout on the screen: a combining mark takes no column of its own, so line
  // positions and screen cells differ once the line holds one. Made again after each change.
  void LayOut() { layout_ = LayOutCells(line_, screen_.Attribute()); }
  // The cell (0-based from the line's start) where the cursor stands before position p.
  int CellOf(int p) const {
    if (p > Length()) return static_cast<int>(layout_.cells.size());
    return layout_.cell_of[std::max(p, 1) - 1];
  }
  // True when the cursor may stand before position p: not between a letter and its marks.
  bool StartsCell(int p) const { return p <= 1 || layout_.StartsCell(p - 1); }
  // Moves the cursor on past the marks of the letter before it.
  void SnapCursor() {
    while (!StartsCell(Cursor)) ++Cursor;
  }
  // The position where cell `cell` begins; cells past the end are the line's end.
  int PlaceOfCell(int cell) const { return static_cast<int>(layout_.PlaceOfCell(cell)) + 1; }

  // Screen place of a cell; cells outside the four rows are held at the ends.
  int ColumnOfCell(int cell) const {
    cell = std::clamp(cell, 0, 254);
    return cell % kSegmentLength + kFirstColumn;
  }
  int RowOfCell(int cell) const {
    cell = std::clamp(cell, 0, 254);
    return RowOf[std::min(cell / kSegmentLength, kSegments - 1)];
  }

  void PlaceCursor() {
    const int cell = CellOf(Cursor);
    screen_.MoveCursor(ColumnOfCell(cell), RowOfCell(cell));
  }
  // Redraws the line from the cell before position p (whose marks an edit at p may have
  // changed) to its end, and blanks the cells after it that showed a longer line before.
  void DrawFrom(int p) {
    LayOut();
    const int cells = static_cast<int>(layout_.cells.size());
    for (int k = CellOf(std::max(p - 1, 1)); k < cells; ++k)
      screen_.PutCellAt(ColumnOfCell(k), RowOfCell(k), layout_.cells[k]);
    for (int k = cells; k < drawn_cells_; ++k)
      screen_.PutCellAt(ColumnOfCell(k), RowOfCell(k), ' ', screen_.Attribute());
    drawn_cells_ = cells;
  }
  // Blanks the screen from the place after the line's end to the end of the rows the line
  // occupies (a recall that replaced a longer text leaves nothing of it behind).
  void ClearAfterLine() {
    const int from = static_cast<int>(layout_.cells.size());
    for (int c = ColumnOfCell(from); c <= kScreenColumns; ++c)
      screen_.PutCellAt(c, RowOfCell(from), ' ', screen_.Attribute());
    for (int s = from / kSegmentLength + 1; s <= ExtraRows; ++s)
      for (int c = kFirstColumn; c <= kScreenColumns; ++c)
        screen_.PutCellAt(c, RowOf[s], ' ', screen_.Attribute());
  }

  // Gives the line as many rows as its cells need: the screen scrolls up one row for each
  // missing row and the rows already in use move up with it.
  void AdjustRows() {
    LayOut();
    const int needed = static_cast<int>(layout_.cells.size()) / kSegmentLength;
    if (needed <= ExtraRows) return;
    for (int i = ExtraRows; i < needed; ++i) {
      screen_.MoveCursor(kScreenColumns, kScreenRows);
      screen_.LineEnd();
    }
    ExtraRows = needed;
    for (int s = 0; s <= ExtraRows; ++s) RowOf[s] = kScreenRows - (ExtraRows - s);
  }

  // Inserts ch at position p; a line already full loses its last character (or ch itself
  // when p is past the end). True when ch is in the line afterwards.
  bool InsertAt(int p, Char ch) {
    if (p > Length() + 1) return false;
    line_.insert(line_.begin() + (p - 1), ch);
    if (Length() > kInputLineCapacity) line_.resize(kInputLineCapacity);
    return p <= kInputLineCapacity;
  }
  void InsertText(TextView text, int cursor_advance) {
    const int at = Cursor;
    for (size_t i = 0; i < text.size(); ++i) InsertAt(at + static_cast<int>(i), text[i]);
    Cursor += cursor_advance;
    AdjustRows();
    DrawFrom(at);
  }
  // A typed character may compose with the one before it; pasted text, and a letter
  // composed with the composing key, go in as they are.
  void InsertTyped(Char c, bool compose) {
    const Char before = Cursor > 1 ? line_[Cursor - 2] : 0;
    if (Cursor > 1 && compose && before < 256 && c < 256) {
      if (auto composed = ComposeCharacter(static_cast<uint8_t>(before), static_cast<uint8_t>(c))) {
        line_.erase(Cursor - 2, 1);
        --Cursor;
        c = *composed;
      }
    }
    const int at = Cursor;
    InsertAt(at, c);
    ++Cursor;
    AdjustRows();
    DrawFrom(at);
  }
  // The key after the composing key: a mnemonic of the IPA table puts its character in at
  // the cursor; any other key beeps and does nothing else.
  void ComposeAfterKey(const Key& key) {
    if (std::optional<Char> ipa = ComposeIpaKey(key))
      InsertTyped(*ipa, false);
    else
      screen_.Put(7);
  }
  // Deletes `count` characters from position p, as many as there are, and redraws.
  void DeleteAt(int p, int count = 1) {
    if (p < 1 || p > Length()) return;
    line_.erase(p - 1, count);
    DrawFrom(p);
  }
  // The number of characters of the cell that begins at position p: a letter and its marks.
  int CellLength(int p) const {
    int q = p + 1;
    while (q <= Length() && !StartsCell(q)) ++q;
    return q - p;
  }

  void Recall();
  void EndRecall() {
    ed_.RecallActive = false;
    ed_.RecallPointer = 1;
  }

  Console& in_;
  TextScreen& screen_;
  Text& line_;
  LineEditorState& ed_;

  int Cursor = 1;
  CellLayout layout_;
  int drawn_cells_ = 0;  // cells the line occupies on the screen
  std::array<int, kSegments> RowOf{kScreenRows, kScreenRows, kScreenRows, kScreenRows};
  int ExtraRows = 0;
};

void Editor::Recall() {
  if (ed_.RecallActive) {
    const int count = std::min<int>(ed_.RecallLength, Length() - Cursor + 1);
    if (count > 0) line_.erase(Cursor - 1, count);
  }
  const auto& h = ed_.LineHistory;
  const int last = kLineHistoryBytes;  // the pointer stops at the last position
  if (ed_.RecallPointer >= last || h[ed_.RecallPointer - 1] == 0) {
    ed_.RecallActive = false;
    ed_.RecallPointer = 1;
    ed_.RecallLength = 0;
    screen_.Put(7);
  } else {
    ed_.RecallActive = true;
    int inserted = 0;
    int p = ed_.RecallPointer;
    for (; p < last && h[p - 1] != 0; ++p)
      if (InsertAt(Cursor + inserted, h[p - 1])) ++inserted;
    while (p < last && h[p - 1] == 0) ++p;
    ed_.RecallPointer = static_cast<uint16_t>(p);
    ed_.RecallLength = static_cast<uint8_t>(inserted);
  }
  AdjustRows();
  DrawFrom(Cursor);
  ClearAfterLine();
}

void Editor::Run() {
  ed_.LineAbandoned = false;
  if (Length() > kInputLineCapacity) line_.resize(kInputLineCapacity);
  // A prefilled line is scrolled into place with its last row on the bottom row.
  AdjustRows();
  DrawFrom(1);
  Cursor = std::clamp(ed_.StartPlace, 1, Length() + 1);
  SnapCursor();
  ed_.StartPlace = 0;
  ed_.ComposePending = false;
  PlaceCursor();

  bool done = false;
  while (!done) {
    std::optional<Key> key = in_.keyboard.ReadKey();
    if (key && ed_.ComposePending) {
      ed_.ComposePending = false;
      ComposeAfterKey(*key);
      SnapCursor();
      PlaceCursor();
      continue;
    }
    Char code;
    if (!key) {
      code = kKeyEscape;  // the end of input abandons the line
    } else if (key->Extended()) {
      switch (key->scan) {
        case scan::kDel:
          code = kCtrlG;
          break;
        case scan::kDown:
          code = kCtrlX;
          break;
        case scan::kLeft:
          code = kCtrlS;
          break;
        case scan::kUp:
          code = kCtrlE;
          break;
        case scan::kRight:
          code = kCtrlD;
          break;
        case scan::kHome:
        case scan::kEnd:
          EndRecall();
          Cursor = key->scan == scan::kHome ? 1 : Length() + 1;
          PlaceCursor();
          continue;
        default:
          continue;
      }
    } else {
      code = key->code;
    }

    if (code != kCtrlR) EndRecall();
    switch (code) {
      case kKeyReturn:
        done = true;
        break;
      case kKeyEscape:
      case kCtrlC:
      case kCtrlY:
        line_.clear();
        LayOut();
        ed_.LineAbandoned = true;
        done = true;
        break;
      case kKeyBackspace:
        if (Cursor > 1) {
          --Cursor;
          DeleteAt(Cursor);
        }
        break;
      case kCtrlG:
        DeleteAt(Cursor, CellLength(Cursor));
        break;
      // The cursor moves by cells: over a letter and its marks at once.
      case kCtrlS:
        for (--Cursor; !StartsCell(Cursor);) --Cursor;
        break;
      case kCtrlD:
        Cursor += CellLength(Cursor);
        break;
      case kCtrlE:
        Cursor = CellOf(Cursor) < kSegmentLength ? 1 : PlaceOfCell(CellOf(Cursor) - kSegmentLength);
        break;
      case kCtrlX:
        Cursor = PlaceOfCell(CellOf(Cursor) + kSegmentLength);
        break;
      case kCtrlR:
        Recall();
        break;
      case kCtrlA:
        InsertText(U" --> ", 5);
        break;
      case kCtrlT:
        InsertText(U" ==> ", 5);
        break;
      case kCtrlV:
        InsertText(U" ... ", 5);
        break;
      case kCtrlB:
        InsertText(U"{||}", 2);
        break;
      case kComposeIpaKey:
        ed_.ComposePending = key && IsComposeIpaKey(*key);
        break;
      default:
        if (code >= 32 && code != 255) InsertTyped(code, !(key && key->pasted));
        break;
    }
    Cursor = std::clamp(Cursor, 1, Length() + 1);
    // After an edit the cursor stands after a letter's marks, not between them; a recall
    // keeps it at the start of the recalled text, where the next recall replaces it.
    if (code != kCtrlR) SnapCursor();
    PlaceCursor();
  }

  // A mark composed or typed after its letter is read with it as one character, where
  // Unicode has one for the pair.
  line_ = NfcText(line_);
  if (Length() > kInputLineCapacity) line_.resize(kInputLineCapacity);
  StoreInHistory(ed_, line_);
  screen_.MoveCursor(1, kScreenRows);
  screen_.LineEnd();
}

// Keeps the characters a typed line can hold: no control characters.
Text Printable(TextView text, size_t capacity) {
  Text out;
  for (Char c : text)
    if (c >= 32 && c != 255 && out.size() < capacity) out.push_back(c);
  return out;
}

// Without a terminal: one line of input replaces the line (an empty one keeps a prefilled
// text), echoed after the prompt so that the output reads like a session.
void ReadWholeLine(Console& in) {
  LineEditorState& ed = in.editor;
  Text& line = in.Record().InputLine;
  ed.LineAbandoned = false;
  ed.StartPlace = 0;
  ed.RecallActive = false;
  ed.RecallPointer = 1;
  std::optional<Text> got = in.keyboard.ReadLine();
  if (!got) {
    line.clear();
    ed.LineAbandoned = true;
  } else {
    Text typed = Printable(*got, kInputLineCapacity);
    if (!typed.empty() || line.empty()) line = std::move(typed);
    if (line.size() > static_cast<size_t>(kInputLineCapacity)) line.resize(kInputLineCapacity);
  }
  in.screen.Write(line);
  // A line that ended exactly in column 80 has already moved to the next row.
  if (line.empty() || in.screen.CursorColumn() != 1) in.screen.LineEnd();
  StoreInHistory(ed, line);
}

}  // namespace

void EditLine(Console& in) {
  in.keyboard.TakeUnavailable();  // left by single-key reads, where such a key did nothing
  if (in.keyboard.LineMode())
    ReadWholeLine(in);
  else
    Editor(in).Run();
  if (RefuseUnavailable(in)) in.Record().InputLine.clear();
}

void ClearLineHistory(Console& in) {
  in.editor.LineHistory.fill(0);
  in.editor.RecallPointer = 1;
  in.editor.RecallLength = 0;
  in.editor.RecallActive = false;
}

}  // namespace ravek
