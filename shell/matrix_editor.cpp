// The matrix editor: entry and exit, the key loop, drawing, the name entries with their
// insert, delete and move, and page scrolling.
#include "shell/matrix_editor.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/compose.h"
#include "console/text_output.h"
#include "shell/classify_compare.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/matrix_file.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// The name every phoneme slot past the real phonemes carries, and the spare column's.
const Text kBlankPhonemeName = U"   ";

int Width(const SegmentInventory& inv) {
  return std::clamp<int>(inv.NameColumnWidth, 2, kPhonemeNameCapacity + 1);
}

// Phonemes a page of the screen holds: 37, 24 or 18 for widths 2, 3 and 4.
int Page(const SegmentInventory& inv) {
  return (kScreenColumns - kFirstPhonemeColumn) / Width(inv);
}

// How many phoneme columns after the first fit left of column 80.
int LastVisibleOffset(const SegmentInventory& inv) {
  return (kScreenColumns - 1 - kFirstPhonemeColumn) / Width(inv);
}

int ColumnOf(const MatrixEditor& ed, const SegmentInventory& inv, int phoneme) {
  return kFirstPhonemeColumn + Width(inv) * (phoneme - ed.FirstVisible);
}

int FeatureOfRow(const MatrixEditor& ed, int row) {
  return ed.FirstFeature + row - kFirstFeatureRow;
}

int RowOfFeature(const MatrixEditor& ed, int feature) {
  return feature - ed.FirstFeature + kFirstFeatureRow;
}

int PhonemeAtCursor(const MatrixEditor& ed, const SegmentInventory& inv) {
  if (ed.CursorColumn <= kFirstPhonemeColumn) return ed.FirstVisible;
  return ed.FirstVisible + (ed.CursorColumn - kFirstPhonemeColumn) / Width(inv);
}

TextView PhonemeName(const SegmentInventory& inv, int i) {
  if (i < 1 || i > kMaxPhonemes) return {};
  return inv.Phonemes[i].Name;
}

TextView FeatureName(const SegmentInventory& inv, int k) {
  if (k < 1 || k > kMaxFeatures) return {};
  return inv.Features[k].Name;
}

PhonemeEntry BlankPhoneme() {
  PhonemeEntry e;
  e.Name = kBlankPhonemeName;
  e.Signs.fill('-');
  return e;
}

uint8_t Attr(const Interpreter& in, TextCategory category) {
  return CategoryAttribute(in.state, category);
}

// Writes the text cell by cell from the column on, never past column 80: nothing wraps or
// scrolls.
// A combining mark joins the character before it. Returns the column after the text.
int PutText(Interpreter& in, int column, int row, TextView text, TextCategory category) {
  return in.screen.PutTextAt(column, row, text, Attr(in, category));
}

// The feature name at the left of its row, if the row shows a real feature.
void DrawFeatureName(Interpreter& in, const MatrixEditor& ed, int row, TextCategory category) {
  if (row < kFirstFeatureRow || row > kLastFeatureRow) return;
  const int k = FeatureOfRow(ed, row);
  if (k < 1 || k > EditedFeatureCount(in.inventory)) return;
  PutText(in, 1, row, FeatureName(in.inventory, k), category);
}

// The name of a real phoneme above its column, if the column is on the screen.
void DrawPhonemeName(Interpreter& in, const MatrixEditor& ed, int phoneme, TextCategory category) {
  if (phoneme < ed.FirstVisible || phoneme > EditedPhonemeCount(in.inventory)) return;
  const int column = ColumnOf(ed, in.inventory, phoneme);
  if (column >= kScreenColumns) return;
  PutText(in, column, 1, PhonemeName(in.inventory, phoneme), category);
}

// Moves the view so that the current phoneme's column is on the screen.
void KeepCurrentVisible(MatrixEditor& ed, const SegmentInventory& inv) {
  const int page = Page(inv);
  while (ed.CurrentPhoneme < ed.FirstVisible) {
    ed.FirstVisible = std::max(1, ed.FirstVisible - page);
    ed.RedrawNeeded = true;
  }
  while (ed.CurrentPhoneme - ed.FirstVisible > LastVisibleOffset(inv)) {
    ed.FirstVisible += page;
    ed.RedrawNeeded = true;
  }
}

void ScrollPageRight(MatrixEditor& ed, const SegmentInventory& inv) {
  // The spare column counts, so that it can always be brought into view.
  if (ed.FirstVisible + Page(inv) <= EditedPhonemeCount(inv) + 1) {
    ed.FirstVisible += Page(inv);
    ed.CursorColumn = kFirstPhonemeColumn;
  }
  ed.RedrawNeeded = true;
}

void ScrollPageLeft(MatrixEditor& ed, const SegmentInventory& inv) {
  ed.FirstVisible = std::max(1, ed.FirstVisible - Page(inv));
  ed.RedrawNeeded = true;
}

// Puts an attention message (out of phoneme or feature space) on the status line. The
// message ends with a line end on row 25, which scrolls the screen; the rows are put back
// so that the matrix stays where it is and the message stands on the status line.
void ShowOutOfSpace(Interpreter& in, MatrixEditor& ed, int message) {
  TextScreen& s = in.screen;
  std::array<Cell, kScreenColumns*(kScreenRows - 1)> before{};
  for (int r = 1; r < kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) before[(r - 1) * kScreenColumns + c - 1] = s.At(c, r);
  in.state.MessageArgument.clear();
  SetCategory(in, TextCategory::Normal);
  s.MoveCursor(1, kScreenRows);
  s.ClearToEndOfRow();
  ShowMessage(in, message);
  if (s.CursorRow() == kScreenRows && s.CursorColumn() == 1) {
    int end = 0;
    for (int c = 1; c <= kScreenColumns; ++c) {
      const Cell cell = s.At(c, kScreenRows - 1);
      s.PutCellAt(c, kScreenRows, cell);
      if (cell.ch != ' ') end = c;
    }
    for (int r = 1; r < kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) {
        const Cell& cell = before[(r - 1) * kScreenColumns + c - 1];
        s.PutCellAt(c, r, cell);
      }
    s.MoveCursor(std::min(end + 1, kScreenColumns), kScreenRows);
  }
  ed.StatusStale = true;
}

// Keeps the scroll positions and the cursor within what exists: the rows end at the spare
// row, the columns at the spare column.
void Normalise(MatrixEditor& ed, const SegmentInventory& inv) {
  const int p = EditedPhonemeCount(inv);
  const int f = EditedFeatureCount(inv);
  const int last_first = std::max(1, f + 1 - (kVisibleFeatureRows - 1));
  if (ed.FirstFeature > last_first || ed.FirstFeature < 1) {
    ed.FirstFeature = std::clamp(ed.FirstFeature, 1, last_first);
    ed.RedrawNeeded = true;
  }
  if (ed.CursorRow >= kFirstFeatureRow && FeatureOfRow(ed, ed.CursorRow) > f + 1)
    ed.CursorRow = RowOfFeature(ed, f + 1);
  while (ed.FirstVisible > p + 1) ScrollPageLeft(ed, inv);
  if (PhonemeAtCursor(ed, inv) > p + 1) ed.CursorColumn = ColumnOf(ed, inv, p + 1);
}

// ---- Insert, delete and move ------------------------------------------------------------

void InsertPhoneme(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const int p = EditedPhonemeCount(inv);
  const int i = ed.CurrentPhoneme;
  if (p >= kMaxPhonemes || i < 1 || i > p + 1) return;
  const size_t length = std::max<size_t>(1, inv.Phonemes[i].Name.size());
  // The spare column moves along as long as there is a slot for it.
  const int last = std::min(p + 1, kMaxPhonemes - 1);
  for (int j = last; j >= i; --j) inv.Phonemes[j + 1] = inv.Phonemes[j];
  inv.Phonemes[i] = BlankPhoneme();
  inv.Phonemes[i].Name = Text(length, ' ');
  ++inv.PhonemeCount;
  ed.RedrawNeeded = true;
  in.state.MatrixChanged = true;
}

void InsertFeature(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const int f = EditedFeatureCount(inv);
  const int k = FeatureOfRow(ed, ed.CursorRow);
  if (f >= kMaxFeatures || k < 1 || k > f + 1) return;
  const int last = std::min(f + 1, kMaxFeatures - 1);
  for (int j = last; j >= k; --j) inv.Features[j + 1] = inv.Features[j];
  inv.Features[k] = FeatureEntry{};
  inv.Features[k].Name = U" ";
  for (int i = 1; i <= kMaxPhonemes; ++i) {
    auto& signs = inv.Phonemes[i].Signs;
    for (int j = last; j >= k; --j) signs[j] = signs[j - 1];
    signs[k - 1] = '-';
  }
  ++inv.FeatureCount;
  ed.RedrawNeeded = true;
  in.state.MatrixChanged = true;
}

void DeletePhoneme(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const int p = EditedPhonemeCount(inv);
  const int i = ed.CurrentPhoneme;
  if (p < 2 || i < 1 || i > p) return;
  const int top = std::min(p + 1, kMaxPhonemes);
  for (int j = i; j < top; ++j) inv.Phonemes[j] = inv.Phonemes[j + 1];
  inv.Phonemes[top] = BlankPhoneme();
  --inv.PhonemeCount;
  in.state.MatrixChanged = true;
  if (ed.FirstVisible > p - 1) ScrollPageLeft(ed, inv);
}

void DeleteFeature(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const int f = EditedFeatureCount(inv);
  const int k = FeatureOfRow(ed, ed.CursorRow);
  if (f < 2 || k < 1 || k > f) return;
  const int top = std::min(f + 1, kMaxFeatures);
  for (int j = k; j < top; ++j) inv.Features[j] = inv.Features[j + 1];
  inv.Features[top] = FeatureEntry{};
  for (int i = 1; i <= kMaxPhonemes; ++i) {
    auto& signs = inv.Phonemes[i].Signs;
    for (int j = k; j < kMaxFeatures; ++j) signs[j - 1] = signs[j];
    signs[kMaxFeatures - 1] = '-';
  }
  --inv.FeatureCount;
  in.state.MatrixChanged = true;
}

// Takes the entry at `from` out and puts it in at `to`, the entries between moving one
// place toward `from`.
template <typename T>
void Rotate(T* entries, int from, int to) {
  T moved = entries[from];
  if (from < to)
    for (int j = from; j < to; ++j) entries[j] = entries[j + 1];
  else
    for (int j = from; j > to; --j) entries[j] = entries[j - 1];
  entries[to] = moved;
}

void Insert(Interpreter& in, MatrixEditor& ed, bool feature) {
  if (feature)
    InsertFeature(in, ed);
  else
    InsertPhoneme(in, ed);
}

void Delete(Interpreter& in, MatrixEditor& ed, bool feature) {
  ShowEditorStatus(in, 86);
  ed.RedrawNeeded = true;
  std::optional<Key> key = in.keyboard.ReadKey();
  if (!key) {
    ed.Leaving = true;
    return;
  }
  if (!(key->Extended() && key->scan == scan::kDel)) return;
  if (feature)
    DeleteFeature(in, ed);
  else
    DeletePhoneme(in, ed);
}

void Move(Interpreter& in, MatrixEditor& ed, bool feature) {
  SegmentInventory& inv = in.inventory;
  const int count = feature ? EditedFeatureCount(inv) : EditedPhonemeCount(inv);
  const int here = feature ? FeatureOfRow(ed, ed.CursorRow) : ed.CurrentPhoneme;
  // A move of the other kind cannot end here: this F3 starts a move of its own.
  if (!ed.MoveActive || ed.MoveOfFeature != feature) {
    ShowEditorStatus(in, 87);
    std::optional<Key> key = in.keyboard.ReadKey();
    if (!key) {
      ed.Leaving = true;
      return;
    }
    if (key->Extended() && key->scan == scan::kF4) {
      ed.MoveActive = false;
      return;
    }
    if (here < 1 || here > count) return;  // the spare slot cannot be moved
    ed.MoveSource = here;
    ed.MoveOfFeature = feature;
    ed.MoveActive = true;
    return;
  }
  if (here < 1 || here > count) return;  // no destination on the spare slot
  const int from = ed.MoveSource;
  ed.MoveActive = false;
  if (from < 1 || from > count) return;  // the source has been deleted meanwhile
  if (feature) {
    Rotate(inv.Features.data(), from, here);
    for (int i = 1; i <= kMaxPhonemes; ++i)
      Rotate(inv.Phonemes[i].Signs.data(), from - 1, here - 1);  // index k - 1 is feature k
  } else {
    Rotate(inv.Phonemes.data(), from, here);
  }
  ed.RedrawNeeded = true;
  if (from != here) in.state.MatrixChanged = true;
}

// ---- Name reading -----------------------------------------------------------------------

bool NameCharacter(Char c) {
  return c >= 33;
}

// Reads a name of at most `max_length` characters written from (column, row). An extended
// key as the first key ends the reading with an empty name, after Ins, Del or F3 did their
// work. Each typed character composes with the one before it when the pair composes, and
// the composing key and a mnemonic give an IPA letter; the key that ends the name (any key
// that is not a name character, or the key after the name reached its maximum length) is
// consumed.
Text ReadName(Interpreter& in, MatrixEditor& ed, int max_length, bool feature, int column,
              int row) {
  Text name;
  std::optional<Key> key = in.keyboard.ReadKey();
  for (;;) {
    if (!key) {
      ed.Leaving = true;
      return name;
    }
    if (name.empty() && key->Extended()) {
      switch (key->scan) {
        case scan::kIns:
          Insert(in, ed, feature);
          break;
        case scan::kDel:
          Delete(in, ed, feature);
          break;
        case scan::kF3:
          Move(in, ed, feature);
          break;
        default:
          break;
      }
      return {};
    }
    if (IsComposeIpaKey(*key)) {
      key = in.keyboard.ReadKey();
      if (!key) continue;
      if (std::optional<Char> ipa = ComposeIpaKey(*key))
        name.push_back(*ipa);
      else
        in.screen.Put(7);  // no IPA letter: the bell, nothing else
    } else if (!key->Extended() && NameCharacter(key->code)) {
      // Pasted text goes in as it is.
      std::optional<uint8_t> composed;
      const Char c = key->code;
      if (!key->pasted && !name.empty() && name.back() < 256 && c < 256)
        composed = ComposeCharacter(static_cast<uint8_t>(name.back()), static_cast<uint8_t>(c));
      if (composed)
        name.back() = static_cast<Char>(*composed);
      else
        name.push_back(c);
    } else {
      return name;
    }
    // A letter and its mark as one character where Unicode has one: the name is then found
    // in forms, which are read so, and its limit counts that one.
    name = NfcText(name);
    const int end = PutText(in, column, row, name, TextCategory::Prompt);
    in.screen.MoveCursor(std::min(end, kScreenColumns), row);
    key = in.keyboard.ReadKey();
    if (static_cast<int>(name.size()) >= max_length) {
      if (!key) ed.Leaving = true;
      return name;
    }
  }
}

// ---- The two name entries ---------------------------------------------------------------

// The cursor is on row 1 or on the spare column.
void PhonemeNameEntry(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  if (EditedPhonemeCount(inv) >= kMaxPhonemes) {
    ShowOutOfSpace(in, ed, 6);
    return;
  }
  ShowEditorStatus(in, 85);
  if (ed.CursorColumn < kFirstPhonemeColumn) {
    ed.CursorColumn = kFirstPhonemeColumn;
    if (ed.FirstVisible != ed.CurrentPhoneme) ed.RedrawNeeded = true;
    ed.FirstVisible = ed.CurrentPhoneme;
  }
  const int i = ed.CurrentPhoneme;
  const int column = ColumnOf(ed, inv, i);
  PutText(in, column, 1, Text(static_cast<size_t>(Width(inv)), ' '), TextCategory::Normal);
  in.screen.MoveCursor(column, 1);
  const Text name = ReadName(in, ed, kPhonemeNameCapacity, false, column, 1);

  const int p = EditedPhonemeCount(inv);  // Ins and Del may have changed it
  if (!name.empty()) {
    inv.Phonemes[i].Name = name;
    in.state.MatrixChanged = true;
    if (i == p + 1) {
      ++inv.PhonemeCount;
      if (i + 1 <= kMaxPhonemes) inv.Phonemes[i + 1] = BlankPhoneme();
      ed.RedrawNeeded = true;
    }
    if (static_cast<int>(name.size()) >= Width(inv)) {
      inv.NameColumnWidth = static_cast<uint8_t>(name.size() + 1);
      ed.RedrawNeeded = true;
      // The next column is beyond the screen now: show the next page.
      if (ColumnOf(ed, inv, i + 1) >= kScreenColumns) ScrollPageRight(ed, inv);
    }
  } else if (PhonemeAtCursor(ed, inv) == p + 1) {
    // Nothing typed on the spare column: back to the last phoneme.
    ed.CurrentPhoneme = p;
    KeepCurrentVisible(ed, inv);
    ed.CursorColumn = ColumnOf(ed, inv, p);
  }
  ed.CursorRow = kFirstFeatureRow;
  ShowEditorStatus(in, 84);
  ed.CurrentPhoneme = PhonemeAtCursor(ed, inv);
  DrawPhonemeName(in, ed, ed.CurrentPhoneme, TextCategory::Prompt);
}

// The cursor is left of column 6 or on the spare row.
void FeatureNameEntry(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  if (EditedFeatureCount(inv) >= kMaxFeatures) {
    ShowOutOfSpace(in, ed, 9);
    DrawFeatureName(in, ed, ed.CursorRow, TextCategory::Prompt);
    return;
  }
  ShowEditorStatus(in, 85);
  const int row = ed.CursorRow;
  const int k = FeatureOfRow(ed, row);
  if (k == EditedFeatureCount(inv) + 1 && ed.CursorColumn >= kFirstPhonemeColumn)
    DrawPhonemeName(in, ed, ed.CurrentPhoneme, TextCategory::Normal);
  PutText(in, 1, row, Text(kFeatureNameCapacity, ' '), TextCategory::Normal);
  in.screen.MoveCursor(1, row);
  const Text name = ReadName(in, ed, kFeatureNameCapacity, true, 1, row);

  const int f = EditedFeatureCount(inv);  // Ins and Del may have changed it
  if (!name.empty()) {
    inv.Features[k].Name = name;
    in.state.MatrixChanged = true;
    if (k == f + 1) {
      ++inv.FeatureCount;  // its signs are "-" in every phoneme already
      if (k + 1 <= kMaxFeatures) inv.Features[k + 1] = FeatureEntry{};
      ed.RedrawNeeded = true;
    }
    ed.CursorColumn = kFirstPhonemeColumn;
    ed.CurrentPhoneme = ed.FirstVisible;
  } else if (FeatureOfRow(ed, ed.CursorRow) == f + 1) {
    // Nothing typed on the spare row: back to the last feature.
    ed.CursorRow = std::max(kFirstFeatureRow, RowOfFeature(ed, f));
    DrawPhonemeName(in, ed, ed.CurrentPhoneme, TextCategory::Prompt);
  } else {
    ed.CursorColumn = kFirstPhonemeColumn;
    ed.CurrentPhoneme = ed.FirstVisible;
  }
  ShowEditorStatus(in, 84);
  DrawFeatureName(in, ed, ed.CursorRow, TextCategory::Prompt);
}

// ---- The key loop -----------------------------------------------------------------------

// The highlights follow the cursor: the names of the row and column left are written in the
// normal colours, those of the current row and column as prompts.
void MoveHighlights(Interpreter& in, MatrixEditor& ed) {
  const SegmentInventory& inv = in.inventory;
  if (ed.CursorRow != ed.PreviousRow) {
    DrawFeatureName(in, ed, ed.PreviousRow, TextCategory::Normal);
    DrawFeatureName(in, ed, ed.CursorRow, TextCategory::Prompt);
  }
  if (ed.CursorColumn != ed.PreviousColumn) {
    if (ed.PreviousColumn >= kFirstPhonemeColumn) {
      const int previous = ed.FirstVisible + (ed.PreviousColumn - kFirstPhonemeColumn) / Width(inv);
      DrawPhonemeName(in, ed, previous, TextCategory::Normal);
    }
    if (ed.CursorColumn >= kFirstPhonemeColumn)
      DrawPhonemeName(in, ed, ed.CurrentPhoneme, TextCategory::Prompt);
  }
}

// A row step, scrolling the feature rows when the cursor goes past the first or the last
// row on the screen and there are more features (or the spare row) that way.
void StepRow(MatrixEditor& ed, const SegmentInventory& inv, int delta) {
  const int f = EditedFeatureCount(inv);
  if (delta < 0 && ed.CursorRow == kFirstFeatureRow && ed.FirstFeature > 1) {
    --ed.FirstFeature;
    ed.RedrawNeeded = true;
    return;
  }
  if (delta > 0 && ed.CursorRow == kLastFeatureRow &&
      FeatureOfRow(ed, kLastFeatureRow + 1) <= f + 1) {
    ++ed.FirstFeature;
    ed.RedrawNeeded = true;
    return;
  }
  ed.CursorRow += delta;
}

void ActOnKey(Interpreter& in, MatrixEditor& ed, const Key& key) {
  SegmentInventory& inv = in.inventory;
  const int w = Width(inv);
  if (!key.Extended()) {
    if (key.code != '+' && key.code != '-') return;
    const int k = FeatureOfRow(ed, ed.CursorRow);
    const int i = ed.CurrentPhoneme;
    if (ed.CursorRow < kFirstFeatureRow || ed.CursorColumn < kFirstPhonemeColumn || k < 1 ||
        k > EditedFeatureCount(inv) || i < 1 || i > EditedPhonemeCount(inv))
      return;
    inv.Phonemes[i].Signs[k - 1] = static_cast<Char>(key.code);
    in.screen.PutCellAt(ed.CursorColumn, ed.CursorRow, key.code, Attr(in, TextCategory::Normal));
    in.state.MatrixChanged = true;
    return;
  }
  switch (key.scan) {
    case scan::kF1:
      SaveMatrix(in, true);
      ed.RedrawNeeded = true;
      break;
    case scan::kF4:
      ed.MoveActive = false;
      break;
    case scan::kF5:
      Classify(in, ed);
      break;
    case scan::kF6:
      Compare(in, ed);
      break;
    case scan::kF9:
      ed.Leaving = true;
      break;
    case scan::kUp:
      StepRow(ed, inv, -1);
      break;
    case scan::kDown:
      StepRow(ed, inv, +1);
      break;
    case scan::kLeft:
      ed.CursorColumn -= w;
      break;
    case scan::kRight:
      ed.CursorColumn += w;
      break;
    case scan::kHome:
      StepRow(ed, inv, -1);
      ed.CursorColumn -= w;
      break;
    case scan::kPgUp:
      StepRow(ed, inv, -1);
      ed.CursorColumn += w;
      break;
    case scan::kEnd:
      StepRow(ed, inv, +1);
      ed.CursorColumn -= w;
      break;
    case scan::kPgDn:
      StepRow(ed, inv, +1);
      ed.CursorColumn += w;
      break;
    case scan::kCtrlLeft:
      ScrollPageLeft(ed, inv);
      break;
    case scan::kCtrlRight:
      ScrollPageRight(ed, inv);
      break;
    default:
      break;
  }
}

void Clamp(MatrixEditor& ed, const SegmentInventory& inv) {
  if (ed.CursorRow < 1) ed.CursorRow = 1;
  if (ed.CursorRow > kLastFeatureRow) ed.CursorRow = kLastFeatureRow;
  if (ed.CursorColumn < 1) ed.CursorColumn = 1;
  if (ed.CursorColumn >= kScreenColumns) ed.CursorColumn -= Width(inv);
}

void KeyLoop(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  ed.RedrawNeeded = true;
  ed.MoveActive = false;
  ed.CursorColumn = kFirstPhonemeColumn;
  ed.CursorRow = kFirstFeatureRow;
  ed.PreviousColumn = ed.CursorColumn;
  ed.PreviousRow = ed.CursorRow;
  while (!ed.Leaving) {
    Normalise(ed, inv);
    ed.CurrentPhoneme = PhonemeAtCursor(ed, inv);
    if (ed.StatusStale &&
        (ed.CursorColumn != ed.PreviousColumn || ed.CursorRow != ed.PreviousRow)) {
      ShowEditorStatus(in, 84);
      ed.StatusStale = false;
    }
    if (ed.CursorRow == 1 || ed.CurrentPhoneme > EditedPhonemeCount(inv))
      PhonemeNameEntry(in, ed);
    else if (ed.CursorColumn < kFirstPhonemeColumn ||
             FeatureOfRow(ed, ed.CursorRow) > EditedFeatureCount(inv))
      FeatureNameEntry(in, ed);
    if (ed.Leaving) break;
    ed.CurrentPhoneme = PhonemeAtCursor(ed, inv);
    MoveHighlights(in, ed);
    if (ed.RedrawNeeded) RedrawMatrix(in, ed);
    in.screen.MoveCursor(ed.CursorColumn, ed.CursorRow);
    ed.PreviousColumn = ed.CursorColumn;
    ed.PreviousRow = ed.CursorRow;
    std::optional<Key> key = in.keyboard.ReadKey();
    if (!key) break;  // the end of input leaves as F9 does
    ActOnKey(in, ed, *key);
    Clamp(ed, inv);
  }
}

// The spare column and row, or a new matrix of one phoneme "#" and one feature "###".
void StartMatrix(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const bool present = inv.MatrixLoaded && inv.FeatureCount >= 1 &&
                       inv.FeatureCount <= kMaxFeatures && inv.PhonemeCount >= 1 &&
                       inv.PhonemeCount <= kMaxPhonemes;
  if (present) {
    ++inv.FeatureCount;
    ++inv.PhonemeCount;
  } else {
    ClearInventory(in);
    for (int i = 1; i <= kMaxPhonemes; ++i) inv.Phonemes[i] = BlankPhoneme();
    inv.FeatureCount = 2;
    inv.PhonemeCount = 2;
    inv.NameColumnWidth = 2;
    inv.Phonemes[1].Name = U"#";
    inv.Features[1] = FeatureEntry{};
    inv.Features[1].Name = U"###";
  }
  ed.FirstVisible = 1;
  ed.FirstFeature = 1;
  inv.NameColumnWidth = static_cast<uint8_t>(Width(inv));
  // Everything past the real phonemes and features is an empty slot: blank names and "-"
  // signs, so that a new phoneme or feature starts as "-" throughout.
  const int p = EditedPhonemeCount(inv);
  const int f = EditedFeatureCount(inv);
  for (int i = p + 1; i <= kMaxPhonemes; ++i) inv.Phonemes[i] = BlankPhoneme();
  for (int k = f + 1; k <= kMaxFeatures; ++k) inv.Features[k] = FeatureEntry{};
  for (int i = 1; i <= p; ++i)
    for (int k = f + 1; k <= kMaxFeatures; ++k) inv.Phonemes[i].Signs[k - 1] = '-';
}

}  // namespace

int EditedPhonemeCount(const SegmentInventory& inv) {
  return std::max(0, inv.PhonemeCount - 1);
}

int EditedFeatureCount(const SegmentInventory& inv) {
  return std::max(0, inv.FeatureCount - 1);
}

void ShowEditorStatus(Interpreter& in, int message) {
  // The cursor goes to column 1 of row 25 first, so that no line end is written; a left-over
  // message argument would add one.
  in.state.MessageArgument.clear();
  SetCategory(in, TextCategory::Normal);
  in.screen.MoveCursor(1, kScreenRows);
  in.screen.ClearToEndOfRow();
  ShowMessage(in, message);
}

void RedrawMatrix(Interpreter& in, MatrixEditor& ed) {
  SegmentInventory& inv = in.inventory;
  const int p = EditedPhonemeCount(inv);
  const int f = EditedFeatureCount(inv);
  const int w = Width(inv);
  if (!ed.ClassifyActive) KeepCurrentVisible(ed, inv);
  ed.RedrawNeeded = false;
  SetCategory(in, TextCategory::Normal);
  in.screen.ClearScreen();
  ShowEditorStatus(in, 84);
  for (int row = kFirstFeatureRow; row <= kLastFeatureRow; ++row) {
    const int k = FeatureOfRow(ed, row);
    if (k > f) break;
    PutText(in, 1, row, FeatureName(inv, k), TextCategory::Normal);
  }
  int column = kFirstPhonemeColumn;
  for (int i = ed.FirstVisible; i <= p && column < kScreenColumns; ++i) {
    if (ed.ClassifyActive && !PhonemeMatches(inv, ed.ClassifyPattern, f, i)) continue;
    PutText(in, column, 1, PhonemeName(inv, i), TextCategory::Normal);
    for (int row = kFirstFeatureRow; row <= kLastFeatureRow; ++row) {
      const int k = FeatureOfRow(ed, row);
      if (k > f) break;
      in.screen.PutCellAt(column, row, static_cast<uint8_t>(inv.Phonemes[i].Signs[k - 1]),
                          Attr(in, TextCategory::Normal));
    }
    column += w;
  }
  if (!ed.ClassifyActive) {
    DrawFeatureName(in, ed, ed.CursorRow, TextCategory::Prompt);
    DrawPhonemeName(in, ed, ed.CurrentPhoneme, TextCategory::Prompt);
    ed.CursorColumn = ColumnOf(ed, inv, ed.CurrentPhoneme);
  }
}

void RunMatrixEditor(Interpreter& in) {
  SegmentInventory& inv = in.inventory;
  ShellState& st = in.state;
  if (inv.ExitSave) {
    SaveMatrix(in);
    return;
  }
  const SavedScreen saved = in.screen.Save();
  SetCategory(in, TextCategory::Normal);
  in.screen.ClearScreen();
  MatrixEditor ed;
  ed.ClassifyActive = false;
  // The editor writes phonemes in place: whatever is kept of the old matrix is stale.
  ++inv.MatrixVersion;
  StartMatrix(in, ed);
  KeyLoop(in, ed);
  ++inv.MatrixVersion;
  if (st.MatrixChanged) {
    inv.MatrixLoaded = true;
    const std::string name = st.MatrixFileName;
    st.MatrixFileName = std::string(kTemporaryMatrix);
    SaveMatrix(in, true);
    st.MatrixFileName = name;
    st.MatrixUnsaved = true;
  }
  --inv.FeatureCount;
  --inv.PhonemeCount;
  in.screen.Restore(saved);
  in.screen.MoveCursor(1, kScreenRows);
}

}  // namespace ravek
