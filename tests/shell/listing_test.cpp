// File listings: the grouped listing of the load command, the all-files grid and the
// sorted name list.
#include "shell/listing.h"

#include <gtest/gtest.h>

#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Session;

// The first character is kept as it is and the rest is lowered, so "rULES" does not gain a
// capital.
TEST(Listing, NameCase) {
  EXPECT_EQ(NameCase("RULES.MX1"), "Rules.mx1");
  EXPECT_EQ(NameCase("rULES"), "rules");
  EXPECT_EQ(NameCase(""), "");
}

TEST(Listing, InsertSortedNameKeepsThe50Smallest) {
  std::vector<std::string> list;
  // Counting down makes each new name the smallest so far. Once the list holds 50, every insertion
  // has to push out the largest: M51 to M60 end up dropped.
  for (int i = 60; i >= 1; --i) {
    char name[16];
    // Two digits keep text order equal to number order; without the zero, "M10" would sort before
    // "M2".
    std::snprintf(name, sizeof name, "M%02d", i);
    InsertSortedName(list, name);
  }
  ASSERT_EQ(list.size(), 50u);
  EXPECT_EQ(list.front(), "M01");
  EXPECT_EQ(list.back(), "M50");
}

TEST(Listing, GroupedListing) {
  Session s;
  s.dir.WriteFile("RULES.RVK", "");
  s.dir.WriteFile("TEST.RVK", "");
  s.dir.WriteFile("RULES.MX1", "");
  s.dir.WriteFile("rules.mx2", "");
  s.dir.WriteFile("LANG.TSV", "");
  s.dir.WriteFile("ipa.csv", "");
  // A near miss for the chart types. The exact comparison of the chart row below fails if this
  // name is listed there.
  s.dir.WriteFile("NOTES.SV", "");
  FreshStart(s.in);
  ListFiles(s.in, 'l');
  std::string text = s.ScreenText();
  int matrices = s.FindRow(" Matrices of ");
  ASSERT_NE(matrices, 0) << text;
  EXPECT_EQ(s.Row(matrices + 1), "- None -");
  // The .MX? files are listed apart from the .MAX files, whose own group stays empty.
  EXPECT_EQ(s.Row(matrices + 3), "Rules.mx1,  Rules.mx2.");
  int rules = s.FindRow(" Rule Sets of ");
  ASSERT_NE(rules, 0) << text;
  // Rule sets are shown without their type, unlike the matrices and charts.
  EXPECT_EQ(s.Row(rules + 1), "Rules,  Test.");
  // Charts of both kinds in one sorted list, after the batch files.
  int batches = s.FindRow(" Ravek Batch Files ");
  ASSERT_NE(batches, 0) << text;
  EXPECT_EQ(s.Row(batches + 1), "- None -");
  int charts = s.FindRow(" Feature Charts ");
  // Two rows further on means that the heading and its one row of names are followed directly by
  // the next heading.
  EXPECT_EQ(charts, batches + 2) << text;
  EXPECT_EQ(s.Row(charts + 1), "Ipa.csv,  Lang.tsv.");
  // Headings are filled with the line character up to column 79.
  EXPECT_EQ(s.in.screen.At(79, rules).ch, 0xC4);
  EXPECT_EQ(s.in.screen.At(80, rules).ch, ' ');
  int space = s.FindRow(" Remaining Space:");
  ASSERT_NE(space, 0) << text;
  EXPECT_EQ(space, 24);
}

TEST(Listing, AllFilesGridSixToARow) {
  Session s;
  for (int i = 1; i <= 7; ++i) s.dir.WriteFile("F" + std::to_string(i) + ".TXT", "");
  FreshStart(s.in);
  ListFiles(s.in, 'a');
  int heading = s.FindRow(" Files on ");
  ASSERT_NE(heading, 0) << s.ScreenText();
  std::string first = s.in.screen.RowText(heading + 1);
  // Columns are 13 apart, room for a name of 12 characters and a blank. The sixth starts at 1 + 5
  // * 13 = 66, and the seventh file goes to the next row.
  for (int column : {1, 14, 27, 40, 53, 66})
    EXPECT_EQ(first[column - 1], 'F') << column << "\n" << s.ScreenText();
  EXPECT_EQ(s.Row(heading + 2).substr(0, 1), "F");
}

TEST(Listing, FreeSpaceLine) {
  Session s;
  FreshStart(s.in);
  ShowFreeSpace(s.in);
  std::string line = s.Row(24);
  ASSERT_EQ(line.rfind("     (Drive C: ", 0), 0u) << line;
  // Cuts off the 15 characters of the opening text and the 7 of " bytes)". Only the width of what
  // remains is checked, because the free space differs from host to host.
  std::string number = line.substr(15, line.size() - 15 - 7);
  EXPECT_GE(number.size(), 8u);
  EXPECT_EQ(line.substr(line.size() - 7), " bytes)");
}

}  // namespace
}  // namespace ravek
