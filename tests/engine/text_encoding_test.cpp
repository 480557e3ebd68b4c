// The encodings of text files: which one a file is read in, what its lines become in the
// program's code page, and the bytes written back.
#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include "engine/rule_text.h"
#include "support/cp437_text.h"

namespace ravek {
namespace {

using testing::T;

TEST(TextEncoding, FilesDecodeByWhatTheyAre) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    std::vector<Text> lines;
  };
  const Case cases[] = {
      {"ASCII", "a --> e\r\nb\r\n", TextEncoding::kUtf8, {U"a --> e", U"b"}},
      {"UTF-8", "__ \xC3\xA4\r\n\xCE\xB1\r\n", TextEncoding::kUtf8, {T("__ \x84"), T("\xE0")}},
      {"code page 437", "__ \x84\r\n\xE0\r\n", TextEncoding::kCp437, {T("__ \x84"), T("\xE0")}},
      // One byte that cannot be UTF-8 makes the whole file code page 437.
      {"mixed", "\xC3\xA4\r\n\x84\r\n", TextEncoding::kCp437, {T("\xC3\xA4"), T("\x84")}},
      {"cut UTF-8", "ok\r\n\xC3", TextEncoding::kCp437, {U"ok", T("\xC3")}},
      {"byte-order mark", "\xEF\xBB\xBF\xC3\xA4\r\n", TextEncoding::kUtf8, {T("\x84")}},
      // The same three bytes before code page text are the text's own (∩╗┐).
      {"code page mark bytes",
       "\xEF\xBB\xBF\x84\r\n",
       TextEncoding::kCp437,
       {T("\xEF\xBB\xBF\x84")}},
      {"line feeds", "a\nb\n", TextEncoding::kUtf8, {U"a", U"b"}},
      {"decomposed", "a\xCC\x88\r\n", TextEncoding::kUtf8, {T("\x84")}},
      // Characters beyond the code page are held as themselves.
      {"IPA", "\xCA\x83i\xC5\x8B\r\n", TextEncoding::kUtf8, {U"\u0283i\u014B"}},
      // A mark that composes with nothing stays a character of its own after its letter.
      {"nasal vowel",
       "\xC9\x9B\xCC\x83k\xC9\x9B\r\n",
       TextEncoding::kUtf8,
       {U"\u025B\u0303k\u025B"}},
      // Latin-1 letters the code page lacks keep their own values, apart from its bytes.
      {"Latin-1 beyond the code page",
       "\xC3\xB0\r\n",
       TextEncoding::kUtf8,
       {Text(1, kMovedLatin1 + 0xF0)}},
  };
  for (const Case& c : cases) {
    TextEncoding encoding;
    std::vector<Text> lines = DecodeRuleFile(c.bytes, encoding);
    EXPECT_EQ(encoding, c.encoding) << c.what;
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

TEST(TextEncoding, Utf8LinesAreCutByCharacters) {
  // 300 two-byte characters: the line keeps 245 of them, not 245 bytes.
  std::string line;
  for (int k = 0; k < 300; ++k) line += "\xC3\xA4";
  TextEncoding encoding;
  std::vector<Text> lines = DecodeRuleFile(line + "\r\n", encoding);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], Text(245, 0x84));
}

TEST(TextEncoding, WrittenTextKeepsLineEndsAndItsEncoding) {
  const Text text = T("__ \x84 \xFE\r\n");
  EXPECT_EQ(EncodeText(text, TextEncoding::kCp437), "__ \x84 \xFE\r\n");
  EXPECT_EQ(EncodeText(text, TextEncoding::kUtf8), "__ \xC3\xA4 \xE2\x96\xA0\r\n");
  // Control bytes stay themselves in UTF-8 (not their glyphs).
  EXPECT_EQ(EncodeText(T(std::string("\x01\t\x84", 3)), TextEncoding::kUtf8), "\x01\t\xC3\xA4");
  // Each encoding reads back what it wrote.
  for (TextEncoding e : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
    const std::string bytes = EncodeText(text, e);
    EXPECT_EQ(DetectTextEncoding(bytes), e);
    EXPECT_EQ(DecodeText(bytes, e), text);
  }
  // IPA is written in UTF-8 and read back the same; code page 437 cannot hold it.
  const Text ipa = U"\u0283i\u014B\u0259 t\u0283\u02B0 \u025B\u0303\u02D0\r\n";
  EXPECT_FALSE(FitsCp437(ipa));
  EXPECT_TRUE(FitsCp437(text));
  const std::string utf8 = EncodeText(ipa, TextEncoding::kUtf8);
  EXPECT_EQ(DetectTextEncoding(utf8), TextEncoding::kUtf8);
  EXPECT_EQ(DecodeText(utf8, TextEncoding::kUtf8), ipa);
}

}  // namespace
}  // namespace ravek
