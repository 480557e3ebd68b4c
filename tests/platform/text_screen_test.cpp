// The screen model's scrolling: rows move up as a whole however often the screen scrolls,
// a saved screen comes back in its own order, and finished rows reach the observer in the
// order they were written.
#include "platform/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ravek {
namespace {

// Keeps what the screen reports so that two runs can be compared. Only characters are copied,
// without attributes, and trailing blanks are dropped, so an empty row is recorded as "".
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
  // The counts sit around the points where the ring turns. With 25 rows, 24 lines do not scroll,
  // 25 scroll once, 49 scroll 25 times (one full turn), and 77 scroll 53 times, past two turns.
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
    // The first 24 line ends only move the cursor down to row 25; each later one scrolls by one
    // row.
    EXPECT_EQ(rows.scrolls, std::max(0, lines - 24)) << lines;
    // Must stop the test on a mismatch, because the loop below indexes finished up to lines - 1.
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

// Forty lines scroll 16 times, so the save happens with the ring partly turned: rows 1 to 24 hold
// "row 17" to "row 40" and row 25 is blank.
TEST(TextScreen, SaveAndRestoreAfterScrolling) {
  TextScreen screen;
  for (int n = 1; n <= 40; ++n) {
    screen.Write("row " + std::to_string(n));
    screen.LineEnd();
  }
  std::vector<std::string> before;
  for (int r = 1; r <= kScreenRows; ++r) before.push_back(screen.RowText(r));
  SavedScreen saved = screen.Save();
  // Saved cells are in screen order, row r starting at (r - 1) * kScreenColumns. Rows 1 to 24
  // start with 'r' and row 25 with a blank, so the blank's place shows the order.
  for (int r = 1; r <= kScreenRows; ++r)
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(&saved.cells[(r - 1) * kScreenColumns].ch), 1),
        before[r - 1].substr(0, 1));
  screen.ClearScreen();
  // Thirty line ends scroll at least six times from any row, so Restore has to work by screen row
  // and not by the ring's position at the save.
  for (int n = 1; n <= 30; ++n) {
    screen.Write("other " + std::to_string(n));
    screen.LineEnd();
  }
  screen.Restore(saved);
  for (int r = 1; r <= kScreenRows; ++r) EXPECT_EQ(screen.RowText(r), before[r - 1]) << r;
  // Restore also brings back the cursor, at row 25. This line end therefore scrolls once, which
  // lifts "row 40" to row 23 and "next" to row 24.
  screen.Write("next");
  screen.LineEnd();
  EXPECT_EQ(screen.RowTrimmed(23), "row 40");
  EXPECT_EQ(screen.RowTrimmed(24), "next");
}

// A count written in place against the same steps with every count written out at once:
// the cells, cursor, attribute, the rows finished (in order) and the scrolls are the same.
using CountFn = std::function<void(int64_t)>;
// The steps get the screen and the way to write a count as arguments, so one script drives both
// screens.
struct CountCase {
  const char* name;
  std::function<void(TextScreen&, const CountFn&)> steps;
};

constexpr uint8_t kPromptAttr = 0x70;
constexpr uint8_t kCountAttr = 0x0F;

// The reference behaviour. The carriage return goes back to column 1 without erasing, so 7 written
// after 100000 leaves "Res: 700000". The count's attribute stays set afterwards.
void WriteCountAtOnce(TextScreen& screen, int64_t count) {
  screen.SetAttribute(kPromptAttr);
  screen.Write("Res: ");
  screen.SetAttribute(kCountAttr);
  screen.Write(std::to_string(count));
  screen.Put('\r');
}

TEST(TextScreen, CountInPlaceLooksLikeEveryCountWritten) {
  const std::vector<CountCase> cases = {
      {"a run of counts, then a line end finishes the last",
       [](TextScreen& s, const CountFn& count) {
         for (int n = 1; n <= 1200; ++n) count(n);
         s.LineEnd();
       }},
      {"the last count is read with nothing after it",
       [](TextScreen&, const CountFn& count) {
         for (int n = 95; n <= 105; ++n) count(n);
       }},
      {"a line written over a pending count keeps the count's longer tail",
       [](TextScreen& s, const CountFn& count) {
         for (int n = 12340; n <= 12345; ++n) count(n);
         s.SetAttribute(kPromptAttr);
         s.Write("Res: ");
         s.SetAttribute(kCountAttr);
         // Four characters cover "1234" of the pending 12345, so the finished row reads "Res:
         // <<ab5".
         s.Write("<<ab");
         s.LineEnd();
         count(12346);
         s.LineEnd();
       }},
      {"a shorter count after a longer one, and a negative one",
       [](TextScreen&, const CountFn& count) {
         count(100000);
         count(7);
         count(8);
         // Covers three of the six digits left by 100000, giving "Res: -12000".
         count(-12);
       }},
      {"a count that does not start in column 1",
       [](TextScreen& s, const CountFn& count) {
         // The first count starts in column 3 and returns to column 1, so the second overlaps it:
         // "abRes: 5" becomes "Res: 6 5".
         s.Write("ab");
         count(5);
         count(6);
       }},
      {"a count while the cursor has another attribute",
       [](TextScreen& s, const CountFn& count) {
         s.SetAttribute(0x1E);
         count(5);
         count(6);
         s.SetAttribute(0x1E);
         s.Write("x");
       }},
      {"counts at the bottom row, then the screen scrolls",
       [](TextScreen& s, const CountFn& count) {
         for (int n = 1; n < kScreenRows; ++n) s.LineEnd();
         for (int n = 1; n <= 30; ++n) count(n);
         s.LineEnd();
         count(31);
         s.ScrollUp();
       }},
      {"a cell placed and the cursor moved while a count is kept",
       [](TextScreen& s, const CountFn& count) {
         count(41);
         count(42);
         // Column 6 is the count's first digit, after the five columns of "Res: ". The X must
         // replace the 4 of 42, and the next count must then replace the X.
         s.PutCellAt(6, 1, 'X', 0x07);
         count(43);
         s.MoveCursor(1, 3);
         count(44);
         s.ClearToEndOfRow();
       }},
      {"a full-screen view saves and restores over a count",
       [](TextScreen& s, const CountFn& count) {
         count(9);
         count(10);
         const SavedScreen saved = s.Save();
         s.ClearScreen();
         s.Write("view");
         s.Restore(saved);
         count(11);
         s.FinishCurrentRow();
       }},
      {"a count cleared away, then counting on",
       [](TextScreen& s, const CountFn& count) {
         count(3);
         // The cleared count must not come back when the next one is written.
         s.ClearScreen();
         count(4);
         s.FinishDrawnRows();
       }},
      {"a combining mark after a count goes onto its last digit",
       [](TextScreen& s, const CountFn& count) {
         count(77);
         // "Res: 77" ends in column 7, so from column 8 the mark joins the cell to its left.
         s.MoveCursor(8, 1);
         s.PutCodePoint(U'\u0301');
       }},
  };
  for (const CountCase& c : cases) {
    TextScreen kept, eager;
    Rows kept_rows, eager_rows;
    kept.SetObserver(&kept_rows);
    eager.SetObserver(&eager_rows);
    kept.SetAttribute(kCountAttr);
    eager.SetAttribute(kCountAttr);
    // The count must leave the cursor and attribute as WriteCountAtOnce does, since later steps
    // write from there.
    c.steps(kept, [&](int64_t n) { kept.WriteCountInPlace(U"Res: ", kPromptAttr, n, kCountAttr); });
    c.steps(eager, [&](int64_t n) { WriteCountAtOnce(eager, n); });
    // The rows finished while the steps ran, before anything read the screen.
    EXPECT_EQ(kept_rows.finished, eager_rows.finished) << c.name;
    EXPECT_EQ(kept_rows.scrolls, eager_rows.scrolls) << c.name;
    EXPECT_EQ(kept.CursorColumn(), eager.CursorColumn()) << c.name;
    EXPECT_EQ(kept.CursorRow(), eager.CursorRow()) << c.name;
    EXPECT_EQ(kept.Attribute(), eager.Attribute()) << c.name;
    // Reading comes last because it may bring a kept count into the cells. The row text also shows
    // combining marks, and the cell comparison covers what the text leaves out.
    for (int r = 1; r <= kScreenRows; ++r) {
      EXPECT_EQ(kept.RowUtf8(r), eager.RowUtf8(r)) << c.name << ", row " << r;
      for (int col = 1; col <= kScreenColumns; ++col)
        ASSERT_EQ(kept.At(col, r), eager.At(col, r))
            << c.name << ", column " << col << " row " << r;
    }
  }
}

}  // namespace
}  // namespace ravek
