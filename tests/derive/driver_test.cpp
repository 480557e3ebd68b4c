// The statement pass: blocks, the six conditions, iterative and cyclic loops with their
// limits, the cycle filters and category labels, and the capacity of the form.
#include <gtest/gtest.h>

#include "derive_fixture.h"

namespace ravek::testing {
namespace {

std::vector<int> Repeat(int statement, int times) {
  return std::vector<int>(times, statement);
}

TEST_F(DeriveTest, BlockAppliesItsFirstMatchingRuleOnly) {
  Check({
      {{"{[", "a --> e", "p --> b", "s --> z", "]}", "b --> m"}, "ps", "ms", {3, 6}},
      // A rule that applies just before "]}" leaves the block at that "]}".
      {{"{[", "a --> e", "]}", "e --> i"}, "a", "i", {2, 4}},
      {{"{[", "a --> e", "]}", "e --> i"}, "p", "p", {}},
  });
}

TEST_F(DeriveTest, StopAndInputConditions) {
  Check({
      {{"** b", "a --> e"}, "ab", "ab", {1}},
      {{"** b", "a --> e"}, "a", "e", {2}},
      {{"-i* b", "a --> e"}, "ab", "ab", {1}},
      {{"-i* b", "a --> e"}, "a", "e", {2}},
      {{"+i* b", "a --> e"}, "a", "a", {1}},
      {{"+i* b", "a --> e"}, "ab", "eb", {2}},
      // A chain of input conditions blocks the rule as soon as one of them is met.
      {{"-i* m", "-i* b", "a --> e"}, "ab", "ab", {2}},
      // An input condition before a block skips the block as a whole.
      {{"-i* b", "{[", "a --> e", "]}", "a --> i"}, "ab", "ib", {1, 5}},
  });
}

TEST_F(DeriveTest, InputConditionWithoutRuleLeavesThePointerOnTheStatementReached) {
  // "**" after the met condition is processed normally and stops the derivation.
  Check({{{"-i* a", "** a", "a --> e"}, "a", "a", {1, 2}}});
  EXPECT_TRUE(ScreenHas("Unexpected Interruption of Logical Rule"));
  Check({{{"[>", "+i* m", "<]", "a --> e"}, "a", "e", {2, 4}}});
  EXPECT_EQ(s.in.state.LineOk, false);
}

TEST_F(DeriveTest, OutputConditionTakesTheApplicationBack) {
  Check({
      {{"a --> e", "-o* ee"}, "aea", "aea", {1, 2}},
      {{"a --> e", "-o* ee"}, "apa", "epa", {1}},
      // Conditions after a rule that did not apply are not tested.
      {{"m --> b", "a --> e", "-o* p"}, "mp", "bp", {1}},
      // All of them, past a remark, with the stretch of an earlier application that each
      // of them would take back.
      {{"b --> m / a ...1 __", "x --> y", "[] note", "+v*1 s", "-o* m", "-v*1 p"},
       "apbsb",
       "apmsb",
       {1}},
  });
  ClearRuleStore(s.in);
  Rules({"a --> e", "-o* ee"});
  Derive("aea");
  // The form shown after the condition is the one before the rule.
  int row = s.FindRow("  2: -o* ee");
  ASSERT_NE(row, 0) << s.ScreenText();
  EXPECT_EQ(s.Row(row).substr(34), "aea");
  EXPECT_EQ(s.Row(row - 1).substr(34), "eea");
}

TEST_F(DeriveTest, ConditionAwayFromItsRuleTakesBackTheLastApplication) {
  Check({
      // Before any rule applied the base form is restored.
      {{"-o* a", "a --> e"}, "a", "e", {1, 2}},
      // Reached after a block, a loop or a rule that did not apply, a condition still takes
      // back the last application made.
      {{"{[", "a --> e", "]}", "-o* e"}, "ab", "ab", {2, 4}},
      {{"[>", "a --> e", "<]", "-o* e"}, "ab", "ab", {2, 4}},
      {{"a --> e", "{[", "x --> y", "]}", "-o* e"}, "ab", "ab", {1, 5}},
      // An index rule builds its output from the saved form, with or without a condition.
      {{"a b ==> 2,1", "-o* ba"}, "abc", "abc", {1, 2}},
      {{"a b ==> 2,1", "-o* bb"}, "abc", "bac", {1}},
  });
}

TEST_F(DeriveTest, VariableConditionsRetryTheRule) {
  Check({
      // The stretch "p" lacks s: the rule is tried again with the ellipsis covering more.
      {{"b --> m / a ...1 __", "+v*1 s"}, "apbsb", "apbsm", {1, 2, 1}},
      {{"b --> m / a ...1 __", "+v*1 s"}, "apsbb", "apsmb", {1}},
      // "-v*": the stretch contains s; the numbered ellipsis is not retried, the next
      // match is searched from a later start.
      {{"b --> m / a ...1 __", "-v*1 s"}, "asbpapb", "asbpapm", {1, 2, 1}},
      {{"b --> m / a ...1 __", "-v*1 s"}, "asb", "asb", {1, 2}},
      // A condition whose variable recorded no stretch is passed over.
      {{"a --> e", "+v*1 s"}, "a", "e", {1}},
      // Inside a loop the place of a taken-back application is forgotten: the next pass
      // tries it again, and the condition takes it back again.
      {{"[>", "b --> m / a ...1 __", "+v*1 s", "<]"}, "apbsb", "apbsm", {2, 3, 2, 2, 3}},
  });
}

TEST_F(DeriveTest, IterativeLoopEndsWhenNothingNewApplies) {
  Check({
      {{"[>", "{+voc} --> {-hi}", "<]"}, "ipupa", "epapa", {2, 2, 2}},
      // A focus at position 1 is remembered with the Id 0 of position 0.
      {{"[>", "a --> a", "<]"}, "a", "a", {2}},
      {{"[>", "[>", "a --> e", "<]", "e --> i / __ p", "<]"}, "apap", "ipip", {3, 3, 5, 5}},
  });
}

TEST_F(DeriveTest, TwentySixthPassHalts) {
  Check({{{"[>", "b --> a b", "<]"}, "b", std::string(26, 'a') + "b", Repeat(2, 26)}});
  EXPECT_TRUE(ScreenHas("Loop Halted. Limit Exceeded Between 1 and 3")) << s.ScreenText();
}

TEST_F(DeriveTest, DisplayBeyondItsBoundEndsTheDerivation) {
  // Each statement and form shown takes some 52 bytes: the third passes the bound and
  // ends the statement pass.
  s.in.derive.OutputLimit = 150;
  Check({{std::vector<std::string>(6, "b --> a b"), "b", "aaab", {1, 2, 3}}});
  EXPECT_TRUE(ScreenHas("Rule Too Conflated")) << s.ScreenText();
  // Without display nothing is counted.
  Check({{{"/[ hide", "b --> a b", "b --> a b", "b --> a b", "b --> a b", "b --> a b"},
          "b",
          "aaaaab",
          {2, 3, 4, 5, 6}}});
}

TEST_F(DeriveTest, LoopNestingLimits) {
  Check({{{"[>", "[>", "[>", "[>", "[>", "[>", "a --> e", "<]", "<]", "<]", "<]", "<]"},
          "a",
          "e",
          {7}}});
  EXPECT_TRUE(ScreenHas("** Loops Nested Too Deep **"));
  Check({{{"<]", "a --> e"}, "a", "a", {}}});
  EXPECT_TRUE(ScreenHas("** More Loop Ends Than Starts **"));
}

TEST_F(DeriveTest, CyclesRunFromTheHighestConstituentDown) {
  Check({
      // The stop condition shows which constituent came first: the last one.
      {{"[> syn cyc", "a --> i", "** i", "<]"}, "[[a][a]]", "[[a][i]]", {2, 3}},
      {{"[> syn cyc", "a --> i", "<]"}, "[a[a][a]]", "[i[i][i]]", {2, 2, 2}},
      // "ats+": only constituents that contain no other.
      {{"][ ats+", "[> syn cyc", "a --> i", "<]"}, "[a[a][a]]", "[a[i][i]]", {3, 3}},
      // "atdf+": only constituents that contain others.
      {{"][ atdf+", "[> syn cyc", "a --> i", "<]"}, "[a[a][a]]", "[i[a][a]]", {3}},
      {{"][ atdf+", "][ atdf-", "[> syn cyc", "a --> i", "<]"},
       "[a[a][a]]",
       "[i[i][i]]",
       {4, 4, 4}},
  });
}

TEST_F(DeriveTest, RebuildingCycleStartsOverWithTheInnermostConstituents) {
  // "atdf+" and then "dbc+": the later one (innermost only) decides. Every time the
  // innermost constituents are done the table is rebuilt and they come again, until the
  // loop's limit.
  Check(
      {{{"][ atdf+", "][ dbc+", "[> syn cyc", "a --> i", "<]"}, "[a[a][a]]", "[a[i][i]]", {4, 4}}});
  EXPECT_TRUE(ScreenHas("Loop Halted. Limit Exceeded Between 3 and 5")) << s.ScreenText();
  Check({{{"][ dbc+", "][ dbc-", "[> syn cyc", "a --> i", "<]"},
          "[a[a][a]]",
          "[i[i][i]]",
          {4, 4, 4}}});
}

TEST_F(DeriveTest, StrictCycleAndPeriphery) {
  Check({
      {{"][ skp-", "[> syn cyc", "a --> i / __ ] b", "<]"}, "[[a]b]", "[[i]b]", {3}},
      // The focus lies inside a constituent whose cycle came earlier.
      {{"][ skp-", "][ ssc+", "[> syn cyc", "a --> i / __ ] b", "<]"}, "[[a]b]", "[[a]b]", {}},
      {{"][ skp-", "][ atdf+", "[> syn cyc", "a --> i / __ ]", "<]"}, "[[a]a]", "[[i]a]", {4}},
      // "mcpi+": a match may not end at an inner "]"...
      {{"][ skp-", "][ atdf+", "][ mcpi+", "[> syn cyc", "a --> i / __ ]", "<]"},
       "[[a]a]",
       "[[a]i]",
       {5}},
      // ...nor begin at an inner "[".
      {{"][ skp-", "][ atdf+", "[> syn cyc", "a --> i / [ __", "<]"}, "[[a]a]", "[[i]a]", {4}},
      {{"][ skp-", "][ atdf+", "][ mcpi+", "[> syn cyc", "a --> i / [ __", "<]"},
       "[[a]a]",
       "[[a]a]",
       {}},
  });
}

TEST_F(DeriveTest, CategoryLabelAdmitsMatchingConstituents) {
  Check({
      {{"][ cyc cat: [N", "[> syn cyc", "a --> i", "<]"}, "[V[Va][Na]]", "[V[Va][Ni]]", {3}},
      {{"][ cyc cat: [_", "[> syn cyc", "a --> i", "<]"}, "[a[Va]]", "[i[Vi]]", {3, 3}},
      {{"][ cyc cat: [N", "][ cyc cat: [", "[> syn cyc", "a --> i", "<]"},
       "[V[Va][Na]]",
       "[V[Vi][Ni]]",
       {4, 4}},
      // No constituent admitted: the loop's statements are passed over.
      {{"][ cyc cat: [X", "[> syn cyc", "a --> i", "<]", "a --> e"}, "[a]", "[e]", {5}},
  });
  EXPECT_TRUE(ScreenHas("Declared Cyclical Category Not Found in Base Form"));
}

TEST_F(DeriveTest, RebuildBracketsStatement) {
  Check({
      {{"b --> [ b ]", "][ rbi!", "[> syn cyc", "a --> i", "** b", "<]"}, "[ab]", "[a[b]]", {1, 5}},
      {{"b --> [ b ]", "[> syn cyc", "a --> i", "** b", "<]"}, "[ab]", "[i[b]]", {1, 3, 4}},
  });
}

TEST_F(DeriveTest, CyclicModeReading) {
  // A bracket message while reading gives the derivation up.
  Check({{{"a --> i", "[> syn cyc", "<]"}, "ab", "ab", {}}});
  EXPECT_FALSE(s.in.derive.Completed);
  EXPECT_TRUE(ScreenHas("No Brackets in Form"));
  // An empty form is its own constituent and shows no message.
  s.in.state.MessageHistory = {0, 0, 0};
  Check({{{"a --> i", "[> syn cyc", "<]"}, "", "", {}}});
  EXPECT_TRUE(s.in.derive.Completed);
  EXPECT_TRUE(s.in.state.LineOk);
  EXPECT_EQ(s.in.state.MessageHistory[1], 82);
}

TEST_F(DeriveTest, InsertionsInACycleAdjustTheConstituents) {
  // The insertion in the last constituent lengthens the outer one, not the earlier sibling,
  // so the outer cycle still reaches the form's end.
  Check({{{"][ skp-", "[> syn cyc", "--> u / b __ ]", "a --> i / __ ]", "<]"},
          "[[a][b]a]",
          "[[i][bu]i]",
          {3, 4, 4}}});
}

TEST_F(DeriveTest, IndexRuleInACycleKeepsTheConstituentInReach) {
  // The index rule lengthens the constituent by one; the domain's end moves with it, so the
  // "]" that closes it can still be matched.
  Check(
      {{{"][ skp-", "[> syn cyc", "b ==> 1,1", "--> x / b __ ]", "<]"}, "[ab]", "[abbx]", {3, 4}}});
}

TEST_F(DeriveTest, FormNeverGrowsBeyond120Segments) {
  const std::string form = "p" + std::string(118, 'a');
  Check({{{"a --> e b b"}, form, "peb" + std::string(117, 'a'), {1}}});
  EXPECT_TRUE(ScreenHas("* Word Buffer Overflow -- Part of Base Form Lost *"));
  Check({{{"p ==> 1,1,1"}, form, "ppp" + std::string(117, 'a'), {1}}});
  Check({{{"[>", "a b --> e b b", "<]"},
          "a" + std::string(118, 'b'),
          "e" + std::string(119, 'b'),
          Repeat(2, 1)}});
}

TEST(ResidueChecking, DerivedFormsGoToTheResidueStep) {
  Session s;
  s.dir.WriteFile("T.RVB", "// residue check\r\n<<pa\r\n=?pe\r\n<<ba\r\n=?bx\r\n");
  s.keys.TypeLine("a --> e");
  s.keys.TypeLine("L/T.RVB");
  s.keys.TypeLine("X");
  s.keys.Type("n");
  s.Run();
  std::string report = s.dir.ReadFile("T.RES");
  EXPECT_NE(report.find("<<ba\r\n  bx\r\n* be\r\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("<<pa"), std::string::npos) << report;
  EXPECT_NE(report.find("Total Residue: 1 in 2"), std::string::npos) << report;
  // Without display: no derivation lines on the screen.
  EXPECT_EQ(s.FindRow("Base Form:"), 0) << s.ScreenText();
}

}  // namespace
}  // namespace ravek::testing
