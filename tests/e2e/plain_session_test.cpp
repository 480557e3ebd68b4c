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

}  // namespace
}  // namespace ravek
