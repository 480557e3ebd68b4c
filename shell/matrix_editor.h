// The full-screen matrix editor: phonemes run across the screen as columns, features down it
// as rows, every cell a "+" or "-". The user moves over the cells and names, types values
// and names, inserts, deletes and moves phonemes and features, saves, and calls the
// classify and compare tools. While it runs the inventory's counts include one spare
// phoneme column and one spare feature row into which a new phoneme or feature is typed.
#pragma once

#include <array>
#include <cstdint>

#include "engine/segment_inventory.h"

namespace ravek {

struct Interpreter;

// Screen geometry of the editor.
constexpr int kFirstPhonemeColumn = 6;  // column of the first phoneme shown
constexpr int kFirstFeatureRow = 2;     // row of the first feature shown
constexpr int kLastFeatureRow = 24;     // row 25 is the status line
constexpr int kVisibleFeatureRows = kLastFeatureRow - kFirstFeatureRow + 1;

// The state of one run of the editor.
struct MatrixEditor {
  int CursorColumn = kFirstPhonemeColumn;  // 1..79
  int CursorRow = kFirstFeatureRow;        // 1..24
  int PreviousColumn = 0;
  int PreviousRow = 0;
  // Phoneme shown in the first phoneme column.
  int FirstVisible = 1;
  // Feature shown on row 2. The rows scroll by one when the cursor goes past row 24, so that
  // a matrix of 24 features and its spare row (25 rows in all) can be reached on rows 2..24.
  int FirstFeature = 1;
  int CurrentPhoneme = 1;
  bool RedrawNeeded = true;
  bool MoveActive = false;
  bool MoveOfFeature = false;  // what MoveSource numbers: a feature or a phoneme
  int MoveSource = 0;
  bool ClassifyActive = false;
  // "+", "-" or 0 per feature position (index k - 1).
  std::array<char, kMaxFeatures> ClassifyPattern{};
  // The status line shows an out-of-space message that gives way once the cursor moves.
  bool StatusStale = false;
  // F9, or the input has ended: the key loop ends.
  bool Leaving = false;
};

// One whole run of the editor: entry (the screen saved, the spare column and row added, or a
// new matrix of the phoneme "#" and the feature "###"), the key loop until F9 or the end of
// input, and the exit (the matrix written to "_RVLTMP.MAX" when it changed, with
// MatrixChanged and MatrixUnsaved set, the counts lowered, the screen restored). In the
// save-at-exit mode (inventory.ExitSave) only the save dialogue runs.
void RunMatrixEditor(Interpreter& in);

// Draws the whole matrix: the status line, the feature names, and from column 6 the phoneme
// columns from FirstVisible on (while ClassifyActive only those that match ClassifyPattern,
// packed together and without highlights). Clears RedrawNeeded.
void RedrawMatrix(Interpreter& in, MatrixEditor& ed);

// The real counts while the editor runs (the inventory's counts less the spare).
int EditedPhonemeCount(const SegmentInventory& inv);
int EditedFeatureCount(const SegmentInventory& inv);

// Shows a status line (messages 84 to 92) on row 25 without disturbing the rows above.
void ShowEditorStatus(Interpreter& in, int message);

}  // namespace ravek
