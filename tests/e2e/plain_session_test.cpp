// Plain mode from a script: each line of input answers one read of the keyboard, so a
// session with an edit, a stepping key, a file-name question and a yes/no question stays in
// step from start to end.
#include <gtest/gtest.h>

#include "support/harness.h"

namespace ravek {
namespace {

TEST(PlainSession, EveryLineAnswersOneRead) {
  testing::LineSession s({
      "a --> b / c __",
      "E/1",             // the editor's prefilled line...
      "a --> d / c __",  // ...replaced by this one
      "I/1", "/[ step",
      "",      // ends the insertion
      "<<ca",  // stepping: the prompt before rule 2 takes the next line
      "s",
      "S",     // no rule-set name yet: "Enter File Name: "
      "mine",  // saved as MINE.RVK
      "x --> y",
      "X",  // "Rules Edited But Not Saved. Save?"
      "y",  // saved again under its name, with a backup
  });
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.lines.Remaining(), 0u);
  EXPECT_EQ(s.dir.ReadFile("MINE.RVK"), "/[ step\r\na --> d / c __\r\nx --> y\r\n");
  EXPECT_EQ(s.dir.ReadFile("MINE.RV1"), "/[ step\r\na --> d / c __\r\n");
  EXPECT_NE(s.ScreenText().find("  2: a --> d / c __               cd"), std::string::npos)
      << s.ScreenText();
}

TEST(PlainSession, EndOfInputAnswersEveryDialogue) {
  // The input ends at the save question of the exit: "no", and the program ends.
  testing::LineSession s({"a --> b", "X"});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_FALSE(s.dir.Has("_RVLTMP.RVK"));
}

TEST(PlainSession, LoadOverUnsavedRulesAsksFirst) {
  // "n": the typed rule is given up for the loaded set; "y": it is saved under a name
  // first; a load over rules just loaded or saved asks nothing.
  struct Case {
    std::vector<std::string> lines;
    std::string saved;  // MINE.RVK afterwards, empty when none
  };
  const std::vector<Case> cases = {
      {{"a --> b", "L/OTHER.RVK", "n", "D", "X"}, ""},
      {{"a --> b", "L/OTHER.RVK", "y", "mine", "D", "X"}, "a --> b\r\n"},
      {{"L/OTHER.RVK", "L/OTHER.RVK", "D", "X"}, ""},
  };
  for (const Case& c : cases) {
    testing::LineSession s(c.lines);
    s.dir.WriteFile("OTHER.RVK", "e --> i\r\n");
    EXPECT_EQ(s.Run(), 0);
    const std::string screen = s.ScreenText();
    const size_t asked = screen.find("Rules Edited But Not Saved. Save?");
    EXPECT_EQ(asked != std::string::npos, c.lines[0] == "a --> b") << screen;
    EXPECT_EQ(s.lines.Remaining(), 0u) << screen;
    // The listing shows the loaded set only, and the exit asks nothing more.
    EXPECT_NE(screen.find("  1: e --> i"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("  2:"), std::string::npos) << screen;
    EXPECT_EQ(s.dir.Has("MINE.RVK") ? s.dir.ReadFile("MINE.RVK") : "", c.saved);
  }
}

}  // namespace
}  // namespace ravek
