// The screen model with characters beyond code page 437: what a cell holds, where combining
// marks go, and how rows read back.
#include <gtest/gtest.h>

#include <sstream>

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
