// The "//" options: each step of the option table and its edge cases.
#include "shell/options.h"

#include <gtest/gtest.h>

#include "console/text_output.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Session;

struct Fixture {
  Session s;
  // Start is used in place of Run, so the options can be given one at a time and the state looked
  // at after each.
  Fixture() { s.Start(); }
  // Runs one option line; true when it was accepted (no attention message).
  bool Option(const std::string& line) { return s.Line(line); }
  // The colours are stored in an array indexed by the number of the category.
  CategoryColour Colour(TextCategory c) const {
    return s.in.state.CategoryColours[static_cast<int>(c)];
  }
};

TEST(Options, PadSymbolsAndSteppingIgnoreBlanks) {
  Fixture f;
  EXPECT_TRUE(f.Option("// PP +"));
  EXPECT_TRUE(f.s.in.state.PadSymbols);
  EXPECT_TRUE(f.Option("//PP-"));
  EXPECT_FALSE(f.s.in.state.PadSymbols);
  EXPECT_TRUE(f.Option("//-step"));
  // The flag is the reverse of the option: "-step" sets SteppingOff and "+step" clears it.
  EXPECT_TRUE(f.s.in.state.SteppingOff);
  EXPECT_TRUE(f.Option("//+step"));
  EXPECT_FALSE(f.s.in.state.SteppingOff);
}

TEST(Options, LowerCasePpIsAPromptColourSetting) {
  Fixture f;
  // Case decides the meaning. Here the first "p" is the prompt category, the second is foreground
  // 15 and "+" is no background colour, so the line is refused and PadSymbols stays as it was.
  EXPECT_FALSE(f.Option("//pp+"));
  EXPECT_EQ(f.Colour(TextCategory::Prompt).foreground, 15);
  EXPECT_FALSE(f.s.in.state.PadSymbols);
}

TEST(Options, ColourSettings) {
  struct Case {
    const char* line;
    bool accepted;
    TextCategory category;
    uint8_t fg, bg;
  } cases[] = {
      {"//pah", true, TextCategory::Prompt, 0, 7},
      {"//nzz", false, TextCategory::Normal, 15, 0},
      {"//ibc", true, TextCategory::Italic, 1, 2},
      {"//dpi", false, TextCategory::Deemphasized, 15, 0},  // foreground set, bad background
      {"//hab", true, TextCategory::Hidden, 0, 1},
  };
  for (const Case& c : cases) {
    // A new session for each case, so the expected values of a refused line are the defaults and
    // not colours left by the case before.
    Fixture f;
    EXPECT_EQ(f.Option(c.line), c.accepted) << c.line;
    EXPECT_EQ(f.Colour(c.category).foreground, c.fg) << c.line;
    EXPECT_EQ(f.Colour(c.category).background, c.bg) << c.line;
  }
  Fixture f;
  EXPECT_TRUE(f.Option("//xab"));  // no such category: nothing at all
}

TEST(Options, DerivedFormColumn) {
  struct Case {
    const char* line;
    bool accepted;
    int column;
  } cases[] = {{"//DFI70", true, 70},
               {"//DFI71", false, 35},
               {"//DFI0", false, 35},
               {"//DFI", false, 35},
               {"//DFI 12", true, 12}};
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.Option(c.line), c.accepted) << c.line;
    EXPECT_EQ(f.s.in.state.DerivedFormColumn, c.column) << c.line;
  }
}

TEST(Options, BackupGenerations) {
  Fixture f;
  EXPECT_TRUE(f.Option("//BGC3"));
  // The setting is kept as the digit character, not as a number. The default is changed along with
  // the current value.
  EXPECT_EQ(f.s.in.state.BackupGenerations, '3');
  EXPECT_EQ(f.s.in.state.DefaultBackupGenerations, '3');
  EXPECT_FALSE(f.Option("//BGC1"));
  EXPECT_FALSE(f.Option("//BGC"));
  // The refused lines, one with "1" and one without a digit, leave the earlier 3 untouched.
  EXPECT_EQ(f.s.in.state.BackupGenerations, '3');
}

TEST(Options, AppliedRuleDisplayAndReset) {
  Fixture f;
  EXPECT_TRUE(f.Option("//DRC-"));
  EXPECT_FALSE(f.s.in.state.AppliedRuleDisplay);
  EXPECT_TRUE(f.Option("//DRCq"));
  // Any of these letters after DRC switches the display on again, even "q", which leaves the
  // foreground at 7.
  EXPECT_TRUE(f.s.in.state.AppliedRuleDisplay);
  EXPECT_EQ(f.Colour(TextCategory::AppliedRule).foreground, 7);
  EXPECT_TRUE(f.Option("//DRCh"));
  // "h" selects a fixed pair here, 14 on 6, and is not read as the colour letter for 7.
  EXPECT_EQ(f.Colour(TextCategory::AppliedRule).foreground, 14);
  EXPECT_EQ(f.Colour(TextCategory::AppliedRule).background, 6);
  EXPECT_TRUE(f.Option("//DFI20"));
  // Switched off once more so that "//c" has something to restore. It brings back the display, the
  // column and the colours together.
  EXPECT_TRUE(f.Option("//DRC-"));
  EXPECT_TRUE(f.Option("//c"));
  EXPECT_TRUE(f.s.in.state.AppliedRuleDisplay);
  EXPECT_EQ(f.s.in.state.DerivedFormColumn, 35);
  EXPECT_EQ(f.Colour(TextCategory::AppliedRule).foreground, 7);
  EXPECT_EQ(f.Colour(TextCategory::AppliedRule).background, 0);
}

TEST(Options, TranscriptNameUnvalidated) {
  Fixture f;
  EXPECT_TRUE(f.Option("//TFNOUT.TXT"));
  EXPECT_EQ(f.s.in.state.TranscriptFileName, "OUT.TXT");
  EXPECT_EQ(f.s.in.state.DefaultTranscriptName, "OUT.TXT");
  // An empty name is accepted too and clears the one set before.
  EXPECT_TRUE(f.Option("//TFN"));
  EXPECT_EQ(f.s.in.state.TranscriptFileName, "");
}

TEST(Options, OnlyExactTripleSlashRestarts) {
  Fixture f;
  EXPECT_TRUE(f.Option("///"));
  // A restart is carried out through the exit flag: the current pass ends first.
  EXPECT_TRUE(f.s.in.state.ExitRequested);
  Fixture g;
  // One blank after the three slashes is enough to make the line bad parameters. A second session
  // is needed because the first already has ExitRequested set.
  EXPECT_FALSE(g.Option("/// "));
  EXPECT_FALSE(g.s.in.state.ExitRequested);
  EXPECT_FALSE(g.Option("///x"));
}

TEST(Options, ResidueOptionOnlyInABatchFile) {
  Fixture f;
  // Typed, it falls through to a colour setting of category "r", which does nothing.
  EXPECT_TRUE(f.Option("// residue check"));
  EXPECT_FALSE(f.s.in.state.ResidueMode);

  Fixture g;
  g.s.in.state.BatchActive = true;
  // The transcript name is built from this one, with the type replaced: TEST.RVB gives TEST.RES.
  g.s.in.state.CurrentFileName = "TEST.RVB";
  EXPECT_TRUE(g.Option("// residue check"));
  EXPECT_TRUE(g.s.in.state.ResidueMode);
  EXPECT_TRUE(g.s.in.state.SteppingOff);
  EXPECT_TRUE(g.s.in.state.IgnoreShow);
  EXPECT_EQ(g.s.in.state.TranscriptFileName, "TEST.RES");
  EXPECT_TRUE(g.s.in.state.TranscriptOpen);

  // A transcript name with "res" and then "ch" in it turns residue checking on.
  Fixture h;
  h.s.in.state.BatchActive = true;
  // Without a dot there is no part in front of the type to keep, so the transcript is named just
  // "RES". The name typed in the option, "results.ch", is not used for it.
  h.s.in.state.CurrentFileName = "NODOT";
  EXPECT_TRUE(h.Option("//TFNresults.ch"));
  EXPECT_TRUE(h.s.in.state.ResidueMode);
  EXPECT_EQ(h.s.in.state.TranscriptFileName, "RES");
}

TEST(Options, AnythingElseIsBadParameters) {
  Fixture f;
  // "//PP" lacks its sign, and "//zz" has one letter fewer than a colour setting. That separates
  // it from "//xab" above, which has the full length and is accepted without effect.
  for (const char* line : {"//", "//q", "//zz", "//PP"}) EXPECT_FALSE(f.Option(line)) << line;
}

}  // namespace
}  // namespace ravek
