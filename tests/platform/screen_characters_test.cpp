// The screen model with characters beyond code page 437: what a cell holds, where combining
// marks go, and how rows read back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/plain_io.h"
#include "platform/text_screen.h"

namespace ravek {
namespace {

TEST(ProgramCharacter, CodePageValuesKeepTheirMeaning) {
  struct Case {
    char32_t code_point;
    Char ch;
  };
  const Case cases[] = {
      {U'a', 'a'},
      {U'\u00E4', 0x84},                 // ä is the code page's
      {U'\u2591', 0xB0},                 // so is ░
      {U'\u263A', 0x01},                 // and the glyph of byte 1
      {U'\u0283', 0x283},                // ʃ is its code point
      {U'\u00F0', kMovedLatin1 + 0xF0},  // ð would clash with byte 0xF0 (≡)
      {U'\U0001D400', U'\U0001D400'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CharFromCodePoint(c.code_point), c.ch) << static_cast<uint32_t>(c.code_point);
    EXPECT_EQ(CodePointOfChar(c.ch), c.code_point) << static_cast<uint32_t>(c.code_point);
  }
}

TEST(TextScreen, CombiningMarksRideOnTheCharacterBefore) {
  TextScreen s;
  s.MoveCursor(1, 1);
  s.WriteUtf8("\xC9\x9B\xCC\x83\xCB\x90 k");  // ɛ̃ː k
  EXPECT_EQ(s.CursorColumn(), 5);
  EXPECT_EQ(s.At(1, 1).ch, 0x25B);
  EXPECT_EQ(s.At(1, 1).marks[0], U'\u0303');
  EXPECT_EQ(s.At(2, 1).ch, 0x2D0);
  EXPECT_EQ(s.RowUtf8(1), "\xC9\x9B\xCC\x83\xCB\x90 k");
  EXPECT_EQ(s.RowText(1).substr(0, 4), "?? k");  // the code page view

  // A mark at the start of a row gets a dotted circle; a fourth mark on one cell, and a
  // byte that is no UTF-8, show as "?" rather than vanish.
  s.MoveCursor(1, 2);
  s.WriteUtf8("\xCC\xA5");
  s.WriteUtf8("\xCC\x80\xCC\x81\xCC\x82\xFF");
  EXPECT_EQ(s.RowUtf8(2), "\xE2\x97\x8C\xCC\xA5\xCC\x80\xCC\x81??");
}

TEST(CellLayout, PlacesEachCharacterAsTheScreenWritesIt) {
  struct Case {
    std::u32string text;
    std::vector<int> cell_of;  // of each character
  };
  const Case cases[] = {
      {U"abc", {0, 1, 2}},
      {U"e\u0303x", {0, 0, 1}},                                  // the tilde on e
      {U"\u025B\u0303\u02D0", {0, 0, 1}},                        // the length mark is a letter
      {U"t\u0361\u0283", {0, 0, 1}},                             // the tie bar on t
      {U"\u0303a", {0, 1}},                                      // on a dotted circle
      {U"a\u0303\u0325\u0329\u032A\u0300", {0, 0, 0, 0, 1, 1}},  // three marks a cell, then a "?"
      {U"", {}},
  };
  for (const Case& c : cases) {
    Text text;
    for (char32_t cp : c.text) text.push_back(CharFromCodePoint(cp));
    const CellLayout layout = LayOutCells(text, 0x1E);
    EXPECT_EQ(layout.cell_of, c.cell_of);
    // The same cells as the teletype writing of the text.
    TextScreen s;
    s.SetAttribute(0x1E);
    s.MoveCursor(1, 1);
    s.Write(TextView(text));
    ASSERT_EQ(static_cast<int>(layout.cells.size()), s.CursorColumn() - 1);
    for (size_t k = 0; k < layout.cells.size(); ++k)
      EXPECT_EQ(layout.cells[k], s.At(static_cast<int>(k) + 1, 1)) << k;
    // Each cell begins where its first character is; past the last, the text's end.
    for (size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(layout.StartsCell(i), i == 0 || c.cell_of[i] != c.cell_of[i - 1]) << i;
      if (layout.StartsCell(i)) {
        EXPECT_EQ(layout.PlaceOfCell(c.cell_of[i]), i);
      }
    }
    EXPECT_EQ(layout.PlaceOfCell(static_cast<int>(layout.cells.size()) + 5), text.size());
  }
}

TEST(TextScreen, PutTextAtStopsAtTheLastColumn) {
  TextScreen s;
  s.MoveCursor(3, 4);
  EXPECT_EQ(s.PutTextAt(77, 2, U"e\u0303abcd", 0x07), 81);
  EXPECT_EQ(s.RowUtf8(2), std::string(76, ' ') + "e\u0303abc");
  EXPECT_EQ(s.CursorColumn(), 3);  // the cursor stays
  EXPECT_EQ(s.CursorRow(), 4);
}

TEST(TextScreen, PlainOutputWritesEveryCharacterAndMark) {
  std::ostringstream text;
  PlainOutput output(text);
  TextScreen s;
  s.SetObserver(&output);
  s.MoveCursor(1, 1);
  s.Write("k\x84 ");
  s.WriteUtf8("t\xCD\xA1\xCA\x83");  // t͡ʃ
  s.LineEnd();
  output.Finish(s);
  EXPECT_EQ(text.str(), "k\xC3\xA4 t\xCD\xA1\xCA\x83\n");
}

}  // namespace
}  // namespace ravek
