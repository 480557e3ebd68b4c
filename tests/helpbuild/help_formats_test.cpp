// Record layouts, help-file names and indents, and the console conversion of
// code page 437 text.
#include "helpbuild/help_formats.h"

#include <gtest/gtest.h>

namespace helpbuild {
namespace {

TEST(HelpFormats, TocRecordLayout) {
  // The mark is a string of its own because a hex escape takes in all hex digits that follow, and
  // "\x022" would be read as one character.
  TocEntry entry{"RH-23000", 2, std::string("\x02") + "2.3 Rule Order"};
  TocRecord record = EncodeTocRecord(entry);
  // Starts as all zeros, so the comparison also checks that the unused part of the title field is
  // filled with zeros.
  TocRecord expected{};
  expected[0] = 8;
  std::string name = "RH-23000";
  std::copy(name.begin(), name.end(), expected.begin() + 1);
  expected[9] = 2;
  expected[10] = 15;
  std::string title = std::string("\x02") + "2.3 Rule Order";
  std::copy(title.begin(), title.end(), expected.begin() + 11);
  EXPECT_EQ(record, expected);
}

TEST(HelpFormats, TocRecordCutsTitleTo55) {
  std::string title(70, 'x');
  TocRecord record = EncodeTocRecord({"RH-10000", 0, title});
  EXPECT_EQ(record[10], 55);
  // The title starts at byte 11, so its 55th character is in byte 65, the last of the record.
  EXPECT_EQ(record[65], 'x');
}

TEST(HelpFormats, IndexRecordLayout) {
  IndexRecord record = EncodeIndexRecord("rule", {1, 3, 200});
  IndexRecord expected{};
  expected[0] = 4;
  expected[1] = 'r';
  expected[2] = 'u';
  expected[3] = 'l';
  expected[4] = 'e';
  expected[17] = 1;
  expected[18] = 3;
  // Section numbers are stored as plain bytes, so 200 needs the full unsigned range.
  expected[19] = 200;
  EXPECT_EQ(record, expected);
}

TEST(HelpFormats, IndexRecordLimits) {
  std::vector<std::uint8_t> files;
  for (int i = 1; i <= 30; ++i) files.push_back(static_cast<std::uint8_t>(i));
  IndexRecord record = EncodeIndexRecord("abcdefghijklmnopq", files);
  EXPECT_EQ(record[0], 15);
  EXPECT_EQ(record[15], 'o');
  EXPECT_EQ(record[16], 0);  // the 16th byte of the key field stays 0
  // Thirty sections are cut to 25. The last slot is byte 17 + 24 = 41 and holds the 25th number.
  EXPECT_EQ(record[41], 25);
}

// A name takes the first five digits without dots and is filled up with zeros. The indent is two
// for each place the last non-zero digit stands after the first: RH-20100 has it in third place,
// which gives 4, despite the zero before it.
TEST(HelpFormats, SectionNamesAndIndents) {
  struct Case {
    const char* number;
    const char* name;
    int indent;
  };
  const Case cases[] = {
      {"2", "RH-20000", 0},        {"2.3", "RH-23000", 2},   {"2.3.1", "RH-23100", 4},
      {"3.4", "RH-34000", 2},      {"2.0.1", "RH-20100", 4}, {"1.2.3.4.5.6", "RH-12345", 8},
      {"3.4.1.3.", "RH-34130", 6}, {"0", "RH-00000", 0},
  };
  for (const Case& c : cases) {
    std::string name = SectionFileName(c.number);
    EXPECT_EQ(name, c.name) << c.number;
    EXPECT_EQ(NameIndent(name), c.indent) << c.number;
  }
}

// Codes below 128 stay single bytes, while those above become UTF-8 sequences of two or three
// bytes.
TEST(HelpFormats, Cp437ToUtf8) {
  EXPECT_EQ(Cp437ToUtf8("abc"), "abc");
  EXPECT_EQ(Cp437ToUtf8("\x82\xe1\xb3\xff"), "\u00e9\u00df\u2502\u00a0");
}

}  // namespace
}  // namespace helpbuild
