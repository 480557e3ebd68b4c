// Random key sequences against the editor: whatever is typed, the cursor stays within the
// line, the line within 245 characters, the screen shows exactly the line's cells (a
// combining mark on the letter before it) in their place and
// nothing outside the line's rows changes except by scrolling, and the history holds only
// whole lines of three or more characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "editor_fixture.h"
#include "platform/text_screen.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

Key RandomKey(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int kind = pick(100);
  if (kind < 35) return PlainKey(static_cast<uint8_t>(32 + pick(223)));  // 32..254
  if (kind < 50) {
    // Keys that compose, so that composition happens often.
    static constexpr char kComposing[] = "'`^\"0aA,~|&eEoOucCnNtTsSy_[:";
    return PlainKey(static_cast<uint8_t>(kComposing[pick(sizeof kComposing - 1)]));
  }
  if (kind < 60) return PlainKey(18);  // recall
  if (kind < 68) {
    static constexpr uint8_t kEditing[] = {1, 2, 4, 5, 7, 8, 16, 16, 16, 19, 20, 22, 24};
    return PlainKey(kEditing[pick(sizeof kEditing)]);
  }
  if (kind < 84) {
    static constexpr uint8_t kMoves[] = {scan::kLeft, scan::kRight, scan::kUp,  scan::kDown,
                                         scan::kDel,  scan::kHome,  scan::kEnd, scan::kF1};
    return ExtendedKey(kMoves[pick(sizeof kMoves)]);
  }
  if (kind < 92) return ExtendedKey(static_cast<uint8_t>(pick(256)));
  if (kind < 99) {
    // Other control codes, but rarely the ones that end the line.
    uint8_t c = static_cast<uint8_t>(pick(32));
    if (c == 13 || c == 27 || c == 3 || c == 25) c = 0x0F;
    return PlainKey(c);
  }
  static constexpr uint8_t kEnding[] = {13, 27, 3, 25};
  return PlainKey(kEnding[pick(4)]);
}

class RandomEditing : public EditorTest {
 protected:
  // Checks the state the editor shows when it asks for a key. Returns a description of the
  // first fault, or an empty text.
  std::string Check() {
    const int length = static_cast<int>(in.state.InputLine.size());
    const CellLayout layout = LayOutCells(in.state.InputLine, in.screen.Attribute());
    const int cells = static_cast<int>(layout.cells.size());
    std::ostringstream fault;
    if (length > 245) fault << "line of " << length;
    extra_ = std::max(extra_, cells / 74);
    const int top = 25 - extra_;

    const int column = in.screen.CursorColumn(), row = in.screen.CursorRow();
    if (column < 6 || column > 79 || row < top) fault << " cursor at " << column << "," << row;
    const int p = PositionAt(column, row, top);
    if (p < 1 || p > cells + 1) fault << " cursor in cell " << p << " of " << cells;

    for (int q = 1; q <= (extra_ + 1) * 74; ++q) {
      const Cell want = q <= cells ? layout.cells[q - 1] : Cell{' ', in.screen.Attribute()};
      const Cell& got = in.screen.At((q - 1) % 74 + 6, top + (q - 1) / 74);
      if (want.ch != got.ch || want.marks != got.marks) {
        fault << " cell " << q << " shows " << int(got.ch) << " not " << int(want.ch);
        break;
      }
    }
    // Above the line: the rows as they were, moved up by the rows the line took.
    for (int r = 1; r < top; ++r)
      if (in.screen.RowText(r) != before_[r + extra_]) fault << " row " << r << " changed";
    if (in.screen.RowText(top).substr(0, 5) != "Rvl: ") fault << " prompt lost";
    for (int r = top; r <= 25; ++r) {
      if (r > top && in.screen.RowText(r).substr(0, 5) != "     ") fault << " row start " << r;
      if (in.screen.At(80, r).ch != ' ') fault << " column 80 of row " << r;
    }
    return fault.str();
  }

  void CheckHistory() {
    const auto& h = in.editor.LineHistory;
    ASSERT_EQ(h.back(), 0u);
    int run = 0;
    for (Char b : h) {
      if (b != 0) {
        ++run;
      } else {
        ASSERT_TRUE(run == 0 || (run >= 3 && run <= 245)) << "entry of " << run;
        run = 0;
      }
    }
  }

  // One editing session: an optional random prefill, the prompt, random keys.
  void Session(std::mt19937& rng) {
    Prompt();
    std::string prefill;
    if (rng() % 3 == 0) {
      const int n = static_cast<int>(rng() % 246);
      for (int i = 0; i < n; ++i) prefill.push_back(static_cast<char>(32 + rng() % 223));
    }
    in.state.InputLine = T(prefill);
    for (int r = 1; r <= 25; ++r) before_[r] = in.screen.RowText(r);
    extra_ = 0;
    keyboard.keys.clear();
    const int count = 1 + static_cast<int>(rng() % 400);
    for (int i = 0; i < count; ++i) keyboard.keys.push_back(RandomKey(rng));
    EditLine(in);
    EXPECT_EQ(in.screen.CursorColumn(), 1);
    EXPECT_EQ(in.screen.CursorRow(), 25);
    EXPECT_LE(in.state.InputLine.size(), 245u);
    EXPECT_FALSE(in.editor.RecallActive);
    if (in.editor.LineAbandoned) {
      EXPECT_EQ(S(in.state.InputLine), "");
    }
    CheckHistory();
  }

  std::array<std::string, 26> before_;
  int extra_ = 0;
};

TEST_F(RandomEditing, InvariantsHoldForRandomKeys) {
  std::string first_fault;
  keyboard.on_read = [this, &first_fault] {
    if (first_fault.empty()) first_fault = Check();
  };
  for (unsigned seed : {1u, 2u, 3u, 20240601u}) {
    std::mt19937 rng(seed);
    for (int session = 0; session < 60; ++session) {
      Session(rng);
      ASSERT_EQ(first_fault, "") << "seed " << seed << " session " << session;
    }
  }
}

}  // namespace
}  // namespace ravek::testing
