// Unicode helpers: well-formed and ill-formed UTF-8, NFC, combining marks and widths, and the
// look-alike pairs.
#include "engine/unicode.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <cstdlib>

#include "engine/cp437.h"

namespace ravek {
namespace {

TEST(Unicode, DecodesAndRefusesUtf8) {
  struct Case {
    std::string bytes;
    Utf8Char::Status status;
    char32_t code_point;
    size_t length;
  };
  const Case cases[] = {
      {"a", Utf8Char::kOk, U'a', 1},
      {"\xC3\xA4", Utf8Char::kOk, U'\u00E4', 2},
      {"\xCA\x83x", Utf8Char::kOk, U'\u0283', 2},
      {"\xE2\x96\xA0", Utf8Char::kOk, U'\u25A0', 3},
      {"\xF0\x9D\x90\x80", Utf8Char::kOk, U'\U0001D400', 4},
      {"\xCA", Utf8Char::kIncomplete, 0, 0},
      {"\x83", Utf8Char::kInvalid, 0, 1},              // stray continuation
      {"\xC0\xAF", Utf8Char::kInvalid, 0, 1},          // overlong
      {"\xED\xA0\x80", Utf8Char::kInvalid, 0, 1},      // surrogate
      {"\xF4\x90\x80\x80", Utf8Char::kInvalid, 0, 1},  // past U+10FFFF
      {"\x84x", Utf8Char::kInvalid, 0, 1},             // a code page 437 byte
  };
  for (const Case& c : cases) {
    Utf8Char u = DecodeUtf8(c.bytes);
    EXPECT_EQ(u.status, c.status) << c.bytes;
    if (c.status == Utf8Char::kOk) {
      EXPECT_EQ(u.code_point, c.code_point) << c.bytes;
    }
    EXPECT_EQ(u.length, c.length) << c.bytes;
  }
}

TEST(Unicode, EncodesEveryLengthAndValidatesWholeTexts) {
  for (char32_t cp : {U'a', U'\u00E4', U'\u0283', U'\u25A0', U'\U0001D400'}) {
    std::string bytes;
    AppendUtf8(bytes, cp);
    Utf8Char u = DecodeUtf8(bytes);
    EXPECT_EQ(u.code_point, cp);
    EXPECT_EQ(u.length, bytes.size());
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8("t\xCA\x83\xCA\xB0"));
  EXPECT_FALSE(IsValidUtf8("k\x84l"));    // code page 437 text
  EXPECT_FALSE(IsValidUtf8("ok\xC3"));    // cut inside the last character
  EXPECT_FALSE(IsValidUtf8("\xEF\xBB"));  // half a byte-order mark
}

TEST(Unicode, NormalisesToComposedForms) {
  EXPECT_EQ(NormalizeNfc("a\xCC\x88"), "\xC3\xA4");  // a + combining diaeresis -> ä
  // ɛ + combining tilde has no composed form: it stays two code points.
  EXPECT_EQ(NormalizeNfc("\xC9\x9B\xCC\x83"), "\xC9\x9B\xCC\x83");
  EXPECT_EQ(NormalizeNfc("plain"), "plain");
  EXPECT_EQ(NormalizeNfc("bad\x84"), "bad\x84");  // not UTF-8: unchanged
}

// Text below U+0300 is taken as NFC without asking the normaliser: every such character,
// alone and before a letter or another of them, is what the normaliser makes of it.
TEST(Unicode, CharactersBelowTheMarksAreTheirOwnNfc) {
  const auto normaliser = [](const std::string& utf8) {
    utf8proc_uint8_t* mapped = nullptr;
    const utf8proc_ssize_t n =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                     static_cast<utf8proc_ssize_t>(utf8.size()), &mapped,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    std::string out = n < 0 ? utf8 : std::string(reinterpret_cast<const char*>(mapped), n);
    std::free(mapped);
    return out;
  };
  for (char32_t cp = 0x80; cp < 0x300; ++cp) {
    std::string one;
    AppendUtf8(one, cp);
    for (const std::string& text : {one, "a" + one, one + "a", one + one, one + "\xC3\xA4"}) {
      ASSERT_EQ(normaliser(text), text) << std::hex << static_cast<uint32_t>(cp);
      EXPECT_EQ(NormalizeNfc(text), text) << std::hex << static_cast<uint32_t>(cp);
    }
  }
  // From U+0300 on the normaliser is asked: a mark after a letter composes with it.
  EXPECT_EQ(NormalizeNfc("e\xCC\x81\xC3\xA4"), "\xC3\xA9\xC3\xA4");
}

TEST(Unicode, MarksTakeNoColumn) {
  EXPECT_TRUE(IsCombiningMark(U'\u0303'));   // tilde
  EXPECT_TRUE(IsCombiningMark(U'\u0361'));   // tie bar
  EXPECT_FALSE(IsCombiningMark(U'\u02B0'));  // modifier letter h is a letter
  EXPECT_FALSE(IsCombiningMark(U'a'));
  EXPECT_EQ(DisplayWidth(U'\u0303'), 0);
  EXPECT_EQ(DisplayWidth(U'\u0283'), 1);
  EXPECT_EQ(DisplayWidth(U'\u4E00'), 2);
}

TEST(Unicode, LookAlikesWorkBothWays) {
  struct Pair {
    char32_t a, b;
  };
  const Pair pairs[] = {{U'g', U'\u0261'},  {U':', U'\u02D0'}, {U'?', U'\u0294'},
                        {U'\'', U'\u02BC'}, {U'a', U'\u0251'}, {U'\u03B5', U'\u025B'}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(LookAlike(p.a), p.b) << CodePointLabel(p.a);
    EXPECT_EQ(LookAlike(p.b), p.a) << CodePointLabel(p.b);
  }
  EXPECT_EQ(LookAlike(U'k'), std::nullopt);
  EXPECT_EQ(CodePointLabel(U'\u0261'), "U+0261");
  EXPECT_EQ(CodePointLabel(U'\U0001D400'), "U+1D400");
}

TEST(Unicode, Cp437FromUtf8DropsInvalidBytesOnly) {
  EXPECT_EQ(Cp437FromUtf8("k\xC3\xA4\x83l"), "k\x84l");
  EXPECT_EQ(Cp437FromUtf8("ab\xC3"), "ab");
}

}  // namespace
}  // namespace ravek
