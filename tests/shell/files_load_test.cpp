// The load command: the listing, rule sets, matrices, batch files, the combined load of a
// matrix and a rule set of one base name, and names that cannot be loaded.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/commands.h"
#include "shell/interpreter.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Session;

// The length 13 is passed because the data ends in zero bytes, and a plain C string would stop at
// the first one. The literal is split after "\x01" since a hex escape takes in all hex digits that
// follow: "\x01a" would be read as the single byte 0x1A.
const std::string kMatrix = std::string(
    "\x02\x02\x03voc\x01\x01\x01"
    "a\x80\x00\x00",
    13);

class LoadCommandTest : public ::testing::Test {
 protected:
  // These tests dispatch commands without running the session, so the rule store and the inventory
  // are emptied here and the counts start from 0.
  LoadCommandTest() {
    ClearRuleStore(s.in);
    ClearInventory(s.in);
  }
  // Hands one line straight to the dispatcher, with no prompt and no main loop. LineOk is set
  // first, so a false value afterwards comes from this command and not from an earlier one.
  void Load(const std::string& line) {
    s.in.state.InputLine = T(line);
    s.in.state.LineOk = true;
    DispatchCommand(s.in);
  }
  // FindRow gives a screen row counted from 1, and 0 when the text is nowhere on the screen.
  bool Shows(const std::string& text) const { return s.FindRow(text) != 0; }

  Session s;
};

TEST_F(LoadCommandTest, EmptyArgumentShowsTheListing) {
  s.dir.WriteFile("RULES.RVK", "[] x\r\n");
  // An argument made only of blanks counts as empty, and the command letter works in either case.
  for (std::string line : {"L", "L/", "l/   "}) {
    Load(line);
    EXPECT_TRUE(Shows("Rule Sets of")) << line << s.ScreenText();
    EXPECT_TRUE(Shows("Rules.")) << s.ScreenText();
    // RULES.RVK exists, yet listing it must not load it.
    EXPECT_EQ(s.in.rules.Count(), 0);
  }
}

// "te st" becomes "test", gets the type .RVK and is settled as TEST.RVK, although the file on disk
// has a lower-case name.
TEST_F(LoadCommandTest, RuleSetByItsBaseName) {
  s.dir.WriteFile("test.rvk", "[] one\r\n[] two\r\n");
  Load("L/ te st");  // blanks are removed
  EXPECT_EQ(s.in.rules.Count(), 2);
  EXPECT_EQ(s.in.state.RuleSetFileName, "TEST.RVK");
  EXPECT_TRUE(Shows("     Loading..")) << s.ScreenText();
  EXPECT_TRUE(Shows("     Loaded.")) << s.ScreenText();
  EXPECT_FALSE(Shows("Suppressed")) << s.ScreenText();
}

TEST_F(LoadCommandTest, MatrixAndRuleSetOfOneBaseName) {
  for (std::string line : {"L/PAIR*", "L/pair.*"}) {
    // Each spelling gets a session of its own. With a shared one, the second pass could succeed on
    // what the first had loaded.
    Session t;
    t.dir.WriteFile("PAIR.MAX", kMatrix);
    t.dir.WriteFile("pair.rvk", "a --> b\r\n");
    t.in.state.InputLine = T(line);
    t.in.state.LineOk = true;
    DispatchCommand(t.in);
    EXPECT_EQ(t.in.inventory.FeatureCount, 1) << line;
    EXPECT_EQ(t.in.state.MatrixFileName, "PAIR.MAX") << line;
    EXPECT_EQ(t.in.rules.Count(), 1) << line;
    EXPECT_EQ(t.in.state.RuleSetFileName, "PAIR.RVK") << line;
    // The rule was compiled against the matrix just loaded: no "Compiled as String".
    EXPECT_EQ(t.in.state.SuppressedCount, 0) << line;
  }
  // Three characters are enough for a base name.
  s.dir.WriteFile("AB.MAX", kMatrix);
  s.dir.WriteFile("AB.RVK", "[] ab\r\n");
  // The star counts as one of the three characters, so "AB*" is the shortest combined load, with
  // "AB" as base name.
  Load("L/AB*");
  EXPECT_EQ(s.in.state.MatrixFileName, "AB.MAX");
  EXPECT_EQ(s.in.state.RuleSetFileName, "AB.RVK");
}

TEST_F(LoadCommandTest, TwoCharacterStarIsAFileName) {
  s.dir.WriteFile("A.MAX", kMatrix);
  s.dir.WriteFile("A.RVK", "[] a\r\n");
  // The empty line answers the not-found question, which gives up the load.
  s.keys.TypeLine("");
  // "A*" is below the three characters of a combined load. It is completed to A*.RVK and the star
  // is not expanded, so neither A.MAX nor A.RVK is touched.
  Load("L/A*");
  EXPECT_TRUE(Shows("A*.RVK Not Found.")) << s.ScreenText();
  EXPECT_EQ(s.in.rules.Count(), 0);
  EXPECT_EQ(s.in.inventory.FeatureCount, 0);
}

TEST_F(LoadCommandTest, CombinedLoadStopsWhenTheMatrixIsNotLoaded) {
  // Missing matrix, dialogue quit.
  s.dir.WriteFile("ONLY.RVK", "[] only\r\n");
  s.keys.TypeLine("");
  Load("L/ONLY*");
  EXPECT_TRUE(Shows("ONLY.MAX Not Found.")) << s.ScreenText();
  EXPECT_EQ(s.in.rules.Count(), 0);

  // A matrix file that cannot be read.
  s.dir.WriteFile("BROKEN.MAX", std::string("\x02\x02\x05voice", 8));
  // This rule set is readable by itself. A rule count of 0 therefore shows that the load stopped
  // at the matrix, not that the rules failed as well.
  s.dir.WriteFile("BROKEN.RVK", "[] broken\r\n");
  Load("L/BROKEN*");
  EXPECT_TRUE(Shows("** Cannot Read File Format **")) << s.ScreenText();
  EXPECT_EQ(s.in.rules.Count(), 0);
  EXPECT_EQ(s.in.inventory.FeatureCount, 0);
}

TEST_F(LoadCommandTest, NamesThatLoadNothing) {
  std::filesystem::create_directory(s.dir.path() / "ADIR.RVK");
  // The name has 75 characters: "L", 70 times "X" and ".RVK". Keeping 50 leaves "L" and 49 "X", so
  // the typed ending is cut off too.
  const std::string long_name = "L" + std::string(70, 'X') + ".RVK";
  for (const std::string& line :
       std::vector<std::string>{"L/ADIR.RVK", "L/" + long_name, "L/R*.RVK", "L/1ABC", "L/\\ROOT"}) {
    // One RETURN is queued for each name, whether or not that name leads to a question. An unused
    // one stays in the queue and does no harm, since it gives up a later dialogue just the same.
    s.keys.TypeLine("");
    Load(line);
    EXPECT_FALSE(s.in.state.LineOk) << line;
    EXPECT_EQ(s.in.rules.Count(), 0) << line;
    EXPECT_EQ(s.in.state.RuleSetFileName, "") << line;
  }
  EXPECT_TRUE(Shows("ADIR.RVK Not Found.")) << s.ScreenText();
  // Only the first 50 characters of the name are kept.
  EXPECT_TRUE(Shows(std::string(49, 'X'))) << s.ScreenText();
}

// The refused L/OTHER.RVB costs only its own line: the rule after it is still read from RUN.RVB,
// which gives the count of 1.
TEST(LoadCommandSession, BatchFileRunsItsLinesAndCannotStartAnother) {
  Session s;
  s.dir.WriteFile("RUN.RVB", "//DFI20\r\nL/OTHER.RVB\r\n[] from batch\r\n");
  s.dir.WriteFile("OTHER.RVB", "//DFI60\r\n");
  s.keys.TypeLine("L/run.rvb");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_NE(s.FindRow("Reading from Batch File..."), 0) << s.ScreenText();
  EXPECT_EQ(s.in.state.DerivedFormColumn, 20);  // OTHER.RVB was refused
  EXPECT_EQ(s.in.rules.Count(), 1);
  EXPECT_FALSE(s.in.state.BatchActive);
}

TEST(LoadCommandSession, PartlyLoadedRuleSetIsOfferedForSavingAtExit) {
  Session s;
  s.dir.WriteFile("PART.RVK", "[] one\r\n\r\n[] three\r\n");
  s.keys.TypeLine("L/PART");
  s.keys.TypeLine("");  // "Rec: " on the empty line: RETURN gives up
  s.keys.TypeLine("X");
  // Answers the question about saving, which X brings up because the rules in the store belong to
  // no completely loaded file.
  s.keys.Type("n");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_NE(s.FindRow("     Unread Rules in File"), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("Rules Edited But Not Saved. Save? (y/n)"), 0) << s.ScreenText();
  EXPECT_EQ(s.in.state.RuleSetFileName, "");
  // Only the rule before the empty line was taken. Giving up there leaves "[] three" unread and
  // the rule set without a file name.
  EXPECT_EQ(s.in.rules.Count(), 1);
}

}  // namespace
}  // namespace ravek
