// The notation table and the blank and case operations.
#include "engine/notation.h"

#include <gtest/gtest.h>

#include "support/harness.h"

namespace ravek::testing {
namespace {

TEST(Notation, TableEntries) {
  const NotationTable& t = Notation();
  struct Case {
    int number;
    std::string_view token;
  } cases[] = {
      {18, "=="},  {19, "=#"},  {20, "[]"},  {21, "]["}, {22, "/["},  {23, "{["},  {24, "]}"},
      {25, "[>"},  {26, "[>"},  {27, "[>"},  {28, "<]"}, {29, "**"},  {30, "-i*"}, {31, "+i*"},
      {32, "-o*"}, {33, "+v*"}, {34, "-v*"}, {35, "]["}, {36, "==>"}, {38, "-->"}, {39, "/"},
      {40, "__"},  {41, "..."}, {42, "("},   {43, ")"},  {44, "{|"},  {45, "|}"},
  };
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
