// The screen model's scrolling: rows move up as a whole however often the screen scrolls,
// a saved screen comes back in its own order, and finished rows reach the observer in the
// order they were written.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ravek {
namespace {

struct Rows : ScreenObserver {
  std::vector<std::string> finished;
  int scrolls = 0;
  void RowFinished(const Cell* cells) override {
    std::string row;
    for (int c = 0; c < kScreenColumns; ++c) row.push_back(static_cast<char>(cells[c].ch));
    while (!row.empty() && row.back() == ' ') row.pop_back();
    finished.push_back(row);
  }
  void Scrolled() override { ++scrolls; }
};

TEST(TextScreen, ScrollingKeepsRowsInOrder) {
  for (int lines : {24, 25, 26, 49, 50, 51, 77}) {
    TextScreen screen;
    Rows rows;
    screen.SetObserver(&rows);
    for (int n = 1; n <= lines; ++n) {
      screen.Write("line " + std::to_string(n));
      screen.LineEnd();
    }
    // The cursor's row is the blank one under the last line.
    const int first = std::max(1, lines - 23);
    for (int r = 1; r <= kScreenRows - 1 && first + r - 1 <= lines; ++r)
      EXPECT_EQ(screen.RowTrimmed(r), "line " + std::to_string(first + r - 1)) << lines;
    EXPECT_EQ(screen.RowTrimmed(screen.CursorRow()), "") << lines;
    EXPECT_EQ(rows.scrolls, std::max(0, lines - 24)) << lines;
    ASSERT_EQ(static_cast<int>(rows.finished.size()), lines);
    for (int n = 1; n <= lines; ++n) EXPECT_EQ(rows.finished[n - 1], "line " + std::to_string(n));

    // Placing cells and clearing work on screen rows, wherever the ring has moved.
    screen.PutCellAt(3, 1, 'X', 0x07);
    EXPECT_EQ(screen.At(3, 1).ch, 'X');
    screen.MoveCursor(5, 25);
    screen.ClearToEndOfRow();
    screen.Write("end");
    EXPECT_EQ(screen.RowTrimmed(25), "    end") << lines;
  }
}

TEST(TextScreen, SaveAndRestoreAfterScrolling) {
  TextScreen screen;
  for (int n = 1; n <= 40; ++n) {
    screen.Write("row " + std::to_string(n));
    screen.LineEnd();
  }
  std::vector<std::string> before;
  for (int r = 1; r <= kScreenRows; ++r) before.push_back(screen.RowText(r));
  SavedScreen saved = screen.Save();
  for (int r = 1; r <= kScreenRows; ++r)
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(&saved.cells[(r - 1) * kScreenColumns].ch), 1),
        before[r - 1].substr(0, 1));
  screen.ClearScreen();
  for (int n = 1; n <= 30; ++n) {
    screen.Write("other " + std::to_string(n));
    screen.LineEnd();
  }
  screen.Restore(saved);
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(screen.RowText(r), before[r - 1]) << r;
  screen.Write("next");
  screen.LineEnd();
  EXPECT_EQ(screen.RowTrimmed(23), "row 40");
  EXPECT_EQ(screen.RowTrimmed(24), "next");
}

}  // namespace
}  // namespace ravek
