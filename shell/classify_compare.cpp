// Classify and compare: reading the feature bundle or the phoneme list, the natural class
// drawn by the editor's RedrawMatrix, and the "Common: " and "Differ: " lines.
#include "shell/classify_compare.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "console/compose.h"
#include "console/line_input.h"
#include "console/text_output.h"
#include "shell/interpreter.h"
#include "shell/matrix_editor.h"

namespace ravek {
namespace {

constexpr int kPromptColumn = 6;
constexpr int kPromptRow = 24;
constexpr int kCommonRow = 20;
constexpr int kDifferRow = 22;

void RingBell(Interpreter& in) {
  in.screen.Put(7);
}

// Characters of a feature name in a bundle: the underscore, the grave accent, "a" to "z".
bool FeatureNameCharacter(Char c) {
  return c == '_' || c == '`' || (c >= 'a' && c <= 'z');
}

int FindFeature(const SegmentInventory& inv, int feature_count, TextView name) {
  for (int k = 1; k <= feature_count && k <= kMaxFeatures; ++k)
    if (inv.Features[k].Name == name) return k;
  return 0;
}

// By exact name among the real phonemes (the letter index is stale while editing).
int FindPhoneme(const SegmentInventory& inv, int phoneme_count, TextView name) {
  for (int i = 1; i <= phoneme_count && i <= kMaxPhonemes; ++i)
    if (inv.Phonemes[i].Name == name) return i;
  return 0;
}

// Reads the bundles of the line into the pattern; false (after the bell) at the first
// feature name that is not in the matrix.
bool ParseBundles(Interpreter& in, const Text& line, std::array<char, kMaxFeatures>& pattern) {
  const SegmentInventory& inv = in.inventory;
  const int f = EditedFeatureCount(inv);
  const size_t n = line.size();
  size_t pos = 0;
  while (pos + 1 < n) {
    while (pos < n && line[pos] != '+' && line[pos] != '-') ++pos;
    const Char sign = pos < n ? line[pos] : '\0';
    while (pos < n && !FeatureNameCharacter(line[pos])) ++pos;
    Text name;
    for (; pos < n && FeatureNameCharacter(line[pos]); ++pos)
      if (name.size() < kFeatureNameCapacity) name.push_back(line[pos]);
    const int k = FindFeature(inv, f, name);
    if (k == 0 || sign == '\0') {
      RingBell(in);
      return false;
    }
    pattern[k - 1] = sign;
  }
  return true;
}

// Waits for RETURN (a whole line, which is discarded).
void WaitForReturn(Interpreter& in, MatrixEditor& ed) {
  Text discarded;
  if (!ReadLineWithEcho(in, discarded, kInputLineCapacity)) ed.Leaving = true;
}

// Writes the prompt "Enter: " at column 6 of row 24, after clearing the rest of the row.
void WriteEnterPrompt(Interpreter& in) {
  SetCategory(in, TextCategory::Normal);
  in.screen.MoveCursor(kPromptColumn, kPromptRow);
  in.screen.ClearToEndOfRow();
  WritePrompt(in, U"Enter: ");
}

// Shows the list typed so far after the prompt; a list longer than the row shows its end.
void ShowList(Interpreter& in, const Text& list, int column, int row) {
  TextScreen& s = in.screen;
  SetCategory(in, TextCategory::Normal);
  s.MoveCursor(column, row);
  s.ClearToEndOfRow();
  // The end of the list when it is longer than the row; a mark takes no column.
  const size_t room = static_cast<size_t>(kScreenColumns - column);
  const CellLayout layout = LayOutCells(list, s.Attribute());
  const size_t first = layout.cells.size() > room ? layout.cells.size() - room : 0;
  int c = column;
  for (size_t k = first; k < layout.cells.size(); ++k) s.PutCellAt(c++, row, layout.cells[k]);
  s.MoveCursor(c, row);
}

// The next word of the list from pos: blanks skipped, then up to the next blank, of which
// the first 3 characters are kept.
Text NextWord(const Text& list, size_t& pos) {
  while (pos < list.size() && list[pos] == ' ') ++pos;
  Text word;
  for (; pos < list.size() && list[pos] != ' '; ++pos)
    if (word.size() < kPhonemeNameCapacity) word.push_back(list[pos]);
  return word;
}

}  // namespace

bool PhonemeMatches(const SegmentInventory& inv, const std::array<char, kMaxFeatures>& pattern,
                    int feature_count, int i) {
  if (i < 1 || i > kMaxPhonemes) return false;
  const PhonemeEntry& e = inv.Phonemes[i];
  for (int k = 1; k <= feature_count && k <= kMaxFeatures; ++k) {
    const char want = pattern[k - 1];
    if ((want == '+' || want == '-') && e.Signs[k - 1] != want) return false;
  }
  return true;
}

void Classify(Interpreter& in, MatrixEditor& ed) {
  ed.ClassifyPattern.fill('\0');
  ShowEditorStatus(in, 88);
  ed.FirstVisible = 1;
  WriteEnterPrompt(in);
  Text line;
  if (!ReadLineWithEcho(in, line, kInputLineCapacity)) ed.Leaving = true;
  SetCategory(in, TextCategory::Normal);
  in.screen.ClearScreen();
  if (line.size() > 2) {
    ed.ClassifyActive = true;
    if (ParseBundles(in, line, ed.ClassifyPattern)) {
      RedrawMatrix(in, ed);
      ShowEditorStatus(in, 89);
    } else {
      ShowEditorStatus(in, 92);
    }
    if (!ed.Leaving) WaitForReturn(in, ed);
  }
  ed.ClassifyActive = false;
  ed.RedrawNeeded = true;
}

void Compare(Interpreter& in, MatrixEditor& ed) {
  const SegmentInventory& inv = in.inventory;
  const int p = EditedPhonemeCount(inv);
  const int f = EditedFeatureCount(inv);
  std::array<bool, kMaxFeatures> common;
  common.fill(true);
  bool error = false;
  ShowEditorStatus(in, 90);
  ed.FirstVisible = 1;
  WriteEnterPrompt(in);
  const int list_column = in.screen.CursorColumn();
  const int list_row = in.screen.CursorRow();

  // The list key by key: characters from the blank up, composing with the one before (not
  // when pasted), or an IPA letter after the composing key; any other control key ends it.
  Text list;
  for (;;) {
    std::optional<Key> key = in.keyboard.ReadKey();
    if (!key) {
      ed.Leaving = true;
      break;
    }
    if (IsComposeIpaKey(*key)) {
      key = in.keyboard.ReadKey();
      if (!key) {
        ed.Leaving = true;
        break;
      }
      const std::optional<Char> ipa = ComposeIpaKey(*key);
      if (ipa && list.size() < static_cast<size_t>(kInputLineCapacity))
        list.push_back(*ipa);
      else if (!ipa)
        RingBell(in);
      ShowList(in, list, list_column, list_row);
      continue;
    }
    if (key->Extended() || key->code < 32) break;
    if (list.size() < static_cast<size_t>(kInputLineCapacity)) {
      list.push_back(static_cast<Char>(key->code));
      const Char before = list.size() >= 2 ? list[list.size() - 2] : 0;
      if (list.size() >= 2 && !key->pasted && before < 256 && key->code < 256) {
        if (std::optional<uint8_t> c =
                ComposeCharacter(static_cast<uint8_t>(before), static_cast<uint8_t>(key->code))) {
          list.pop_back();
          list.back() = static_cast<Char>(*c);
        }
      }
    }
    ShowList(in, list, list_column, list_row);
  }

  list = NfcText(list);  // names are found as forms are read: a letter and its mark as one
  if (list.size() > 2) {
    size_t pos = 0;
    const int first = FindPhoneme(inv, p, NextWord(list, pos));
    if (first == 0) {
      RingBell(in);
      error = true;
    } else {
      std::copy(inv.Phonemes[first].Signs.begin(), inv.Phonemes[first].Signs.end(),
                ed.ClassifyPattern.begin());
    }
    while (!error && pos < list.size()) {
      const Text word = NextWord(list, pos);
      if (word.empty()) break;  // only blanks were left
      const int i = FindPhoneme(inv, p, word);
      if (i == 0) {
        RingBell(in);
        error = true;
        break;
      }
      for (int k = 1; k <= f; ++k)
        if (inv.Phonemes[i].Signs[k - 1] != ed.ClassifyPattern[k - 1]) common[k - 1] = false;
    }
    if (!error) {
      Text shared = U"{";
      Text differ = U"{";
      for (int k = 1; k <= f; ++k) {
        if (common[k - 1]) {
          shared += ' ';
          shared += ed.ClassifyPattern[k - 1];
          shared += inv.Features[k].Name;
        } else {
          differ += ' ';
          differ += inv.Features[k].Name;
        }
      }
      shared += U"}  ";
      differ += U"}  ";
      SetCategory(in, TextCategory::Normal);
      in.screen.MoveCursor(kPromptColumn, kCommonRow);
      in.screen.ClearToEndOfRow();
      WritePrompt(in, U"Common: ");
      WriteScreenLine(in, shared);
      in.screen.MoveCursor(kPromptColumn, kDifferRow);
      in.screen.ClearToEndOfRow();
      WritePrompt(in, U"Differ: ");
      WriteScreenLine(in, differ);
      ShowEditorStatus(in, 89);
    }
  }
  if (error) ShowEditorStatus(in, 91);
  if (!ed.Leaving) WaitForReturn(in, ed);
  ed.ClassifyActive = false;
  ed.RedrawNeeded = true;
}

}  // namespace ravek
