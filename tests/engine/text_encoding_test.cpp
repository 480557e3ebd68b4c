// The encodings of text files: which one a file is read in, what its lines become in the
// program's code page, and the bytes written back.
#include "engine/text_encoding.h"

#include <gtest/gtest.h>

#include "engine/rule_text.h"

namespace ravek {
namespace {

TEST(TextEncoding, FilesDecodeByWhatTheyAre) {
  struct Case {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    std::vector<std::string> lines;  // in code page 437
    std::vector<char32_t> unavailable;
  };
  const Case cases[] = {
      {"ASCII", "a --> e\r\nb\r\n", TextEncoding::kUtf8, {"a --> e", "b"}, {}},
      {"UTF-8", "__ \xC3\xA4\r\n\xCE\xB1\r\n", TextEncoding::kUtf8, {"__ \x84", "\xE0"}, {}},
      {"code page 437", "__ \x84\r\n\xE0\r\n", TextEncoding::kCp437, {"__ \x84", "\xE0"}, {}},
      // One byte that cannot be UTF-8 makes the whole file code page 437.
      {"mixed", "\xC3\xA4\r\n\x84\r\n", TextEncoding::kCp437, {"\xC3\xA4", "\x84"}, {}},
      {"cut UTF-8", "ok\r\n\xC3", TextEncoding::kCp437, {"ok", "\xC3"}, {}},
      {"byte-order mark", "\xEF\xBB\xBF\xC3\xA4\r\n", TextEncoding::kUtf8, {"\x84"}, {}},
      // The same three bytes before code page text are the text's own (∩╗┐).
      {"code page mark bytes",
       "\xEF\xBB\xBF\x84\r\n",
       TextEncoding::kCp437,
       {"\xEF\xBB\xBF\x84"},
       {}},
      {"line feeds", "a\nb\n", TextEncoding::kUtf8, {"a", "b"}, {}},
      {"decomposed", "a\xCC\x88\r\n", TextEncoding::kUtf8, {"\x84"}, {}},
      {"IPA", "\xCA\x83i\xC5\x8B\r\n", TextEncoding::kUtf8, {"i"}, {U'\u0283', U'\u014B'}},
      // A mark that composes with nothing: the letter and the mark are each named once.
      {"nasal vowel",
       "\xC9\x9B\xCC\x83k\xC9\x9B\r\n",
       TextEncoding::kUtf8,
       {"k"},
       {U'\u025B', U'\u0303'}},
  };
  for (const Case& c : cases) {
    TextEncoding encoding;
    std::vector<RuleFileLine> lines = DecodeRuleFile(c.bytes, encoding);
    EXPECT_EQ(encoding, c.encoding) << c.what;
    std::vector<std::string> texts;
    std::vector<char32_t> unavailable;
    for (const RuleFileLine& l : lines) {
      texts.push_back(l.text);
      unavailable.insert(unavailable.end(), l.unavailable.begin(), l.unavailable.end());
    }
    EXPECT_EQ(texts, c.lines) << c.what;
    EXPECT_EQ(unavailable, c.unavailable) << c.what;
  }
}

TEST(TextEncoding, Utf8LinesAreCutByCharacters) {
  // 300 two-byte characters: the line keeps 245 of them, not 245 bytes.
  std::string line;
  for (int k = 0; k < 300; ++k) line += "\xC3\xA4";
  TextEncoding encoding;
  std::vector<RuleFileLine> lines = DecodeRuleFile(line + "\r\n", encoding);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, std::string(245, '\x84'));
}

TEST(TextEncoding, WrittenTextKeepsLineEndsAndItsEncoding) {
  const std::string text = "__ \x84 \xFE\r\n";
  EXPECT_EQ(EncodeText(text, TextEncoding::kCp437), text);
  EXPECT_EQ(EncodeText(text, TextEncoding::kUtf8), "__ \xC3\xA4 \xE2\x96\xA0\r\n");
  // Control bytes stay themselves in UTF-8 (not their glyphs).
  EXPECT_EQ(EncodeText(std::string("\x01\t\x84", 3), TextEncoding::kUtf8), "\x01\t\xC3\xA4");
  // Each encoding reads back what it wrote.
  for (TextEncoding e : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
    const std::string bytes = EncodeText(text, e);
    EXPECT_EQ(DetectTextEncoding(bytes), e);
    std::vector<char32_t> unavailable;
    EXPECT_EQ(DecodeText(bytes, e, unavailable), text);
    EXPECT_TRUE(unavailable.empty());
  }
}

}  // namespace
}  // namespace ravek
