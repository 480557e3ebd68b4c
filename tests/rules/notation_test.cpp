// The notation table and the blank and case operations.
#include "engine/notation.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace ravek::testing {
namespace {

// Pins the notation tokens by their table numbers, then runs three text operations over shared
// inputs. The table is only read, through one reference, while the operations change their string
// in place.
TEST(Notation, TableEntries) {
  const NotationTable& t = Notation();
  struct Case {
    int number;
    TextView token;
  } cases[] = {
      {18, U"=="},  {19, U"=#"},  {20, U"[]"},  {21, U"]["},  {22, U"/["},  {23, U"{["},
      {24, U"]}"},  {25, U"[>"},  {26, U"[>"},  {27, U"[>"},  {28, U"<]"},  {29, U"**"},
      {30, U"-i*"}, {31, U"+i*"}, {32, U"-o*"}, {33, U"+v*"}, {34, U"-v*"}, {35, U"]["},
      {36, U"==>"}, {38, U"-->"}, {39, U"/"},   {40, U"__"},  {41, U"..."}, {42, U"("},
      {43, U")"},   {44, U"{|"},  {45, U"|}"},
  };
  // The number identifies an entry, not its token: "[>" stands at 25, 26 and 27, and "][" at both
  // 21 and 35.
  for (const Case& c : cases) EXPECT_EQ(t[c.number], c.token) << c.number;
  ASSERT_EQ(t[37].size(), 1u);
  EXPECT_EQ(t[37][0], 30);
  EXPECT_TRUE(t[17].empty());
  EXPECT_TRUE(t[46].empty());
}

TEST(Notation, BlankAndCaseOperations) {
  struct Case {
    std::string in, normalised, no_blanks, upper;
  } cases[] = {
      {"  a   b  ", "a b", "ab", "  A   B  "},
      {"gen 3", "gen 3", "gen3", "GEN 3"},
      {"    ", "", "", "    "},
      {"", "", "", ""},
      {"abc", "abc", "abc", "ABC"},
      {"cyc cat:", "cyc cat:", "cyccat:", "CYC CAT:"},
      {Cp437("ä x"), Cp437("ä x"), Cp437("äx"), Cp437("ä X")},
      {"a\tb", "a\tb", "a\tb", "A\tB"},
  };
  for (const Case& c : cases) {
    // Each operation starts from a fresh copy of the input, so upper-casing still sees the blanks
    // that the other two remove. Tabs do not count as blanks, and ä keeps its case.
    std::string t = c.in;
    NormaliseBlanks(t);
    EXPECT_EQ(t, c.normalised) << c.in;
    t = c.in;
    RemoveBlanks(t);
    EXPECT_EQ(t, c.no_blanks) << c.in;
    t = c.in;
    UpperCaseText(t);
    EXPECT_EQ(t, c.upper) << c.in;
  }
}

}  // namespace
}  // namespace ravek::testing
