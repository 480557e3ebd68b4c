// The display command: rule listing with its pause, the search, symbols, the space line and
// the files line; the transcript never receives any of it.
#include "shell/inventory_display.h"

#include <gtest/gtest.h>

#include "shell/commands.h"
#include "shell/main_loop.h"
#include "shell/statement_entry.h"
#include "shell/transcript.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Session;

struct Fixture {
  Session s;
  Fixture() { s.Start(); }
  void Enter(const std::string& statement) {
    ASSERT_TRUE(s.Line(statement)) << statement << "\n" << s.ScreenText();
  }
  void D(const std::string& line) { s.Line(line); }
};

TEST(InventoryDisplay, NoRulesShowsTheSpaceLineAndNoFiles) {
  Fixture f;
  f.D("D");
  EXPECT_EQ(f.s.Row(23), "Space:  Rls(1/520) CmpRls(1/2340) Txt(1/14000)") << f.s.ScreenText();
  EXPECT_EQ(f.s.Row(24), "No Files Loaded");
}

TEST(InventoryDisplay, ListingAndFilesLine) {
  Fixture f;
  f.Enter("a --> b / c __ d");
  f.Enter("[] a remark");
  f.s.in.state.MatrixFileName = "LANG.MAX";
  f.D("D");
  EXPECT_EQ(f.s.Row(21), "  1: a --> b / c __ d") << f.s.ScreenText();
  EXPECT_EQ(f.s.Row(22), "  2: [] a remark");
  EXPECT_EQ(f.s.in.screen.At(6, 21).attr, 0x0F);  // a rule in Normal
  EXPECT_EQ(f.s.in.screen.At(6, 22).attr, 0x07);  // a remark (kind 20) Deemphasized
  EXPECT_EQ(f.s.Row(24), "Files:  LANG.MAX");
}

TEST(InventoryDisplay, FortyRulesPauseOnceAfterThe24th) {
  Fixture f;
  for (int i = 1; i <= 40; ++i) f.Enter("a --> b / c" + std::to_string(i) + " __");
  f.s.keys.TypeLine("");   // RETURN at "Press RETURN for More "
  f.s.keys.TypeLine("Z");  // a second pause would take these
  f.D("D");
  EXPECT_EQ(f.s.keys.Remaining(), 2u);  // exactly one pause
  EXPECT_NE(f.s.FindRow(" 40: a --> b / c40 __"), 0) << f.s.ScreenText();
}

TEST(InventoryDisplay, SearchWithAndWithoutHit) {
  Fixture f;
  f.Enter("a --> b / c __");
  f.Enter("x --> y / files __");
  f.D("D/files");  // lists all files, not a search
  EXPECT_NE(f.s.FindRow(" Files on "), 0) << f.s.ScreenText();
  f.D("D/'files");
  EXPECT_EQ(f.s.Row(24), "  2: x --> y / files __") << f.s.ScreenText();
  f.D("D/zzz");
  EXPECT_EQ(f.s.Row(24), "     No Matching Rule") << f.s.ScreenText();
}

TEST(InventoryDisplay, SymbolsWithNothingWriteNothing) {
  Fixture f;
  std::string before = f.s.ScreenText();
  f.D("D/symbols");
  EXPECT_EQ(f.s.ScreenText(), before);
}

TEST(InventoryDisplay, SymbolsListsMatrixAtomsAndAbbreviations) {
  Fixture f;
  SetUpMatrix(f.s.in.inventory, {"voc", "cons"}, {{"a", "+-"}, {"t", "-+"}});
  f.Enter("][ th ch =#");
  f.Enter("][ V == {+voc}");
  f.D("D/symbols");
  EXPECT_EQ(f.s.Row(21), "Features: voc cons") << f.s.ScreenText();
  EXPECT_EQ(f.s.Row(22), "Phonemes: a t");
  EXPECT_EQ(f.s.Row(23), "Atoms: ch th");
  EXPECT_EQ(f.s.Row(24), "Abbrev: V");
  EXPECT_EQ(f.s.in.screen.At(1, 21).attr, 0x09);  // the label in Italic
}

TEST(InventoryDisplay, TranscriptUntouchedAndStillOpen) {
  Fixture f;
  f.Enter("a --> b");
  f.s.in.state.InputLine = T("T");
  TranscriptCommand(f.s.in);
  ASSERT_TRUE(f.s.in.state.TranscriptOpen);
  f.D("D");
  EXPECT_TRUE(f.s.in.state.TranscriptOpen);
  f.s.in.state.InputLine = T("T");
  TranscriptCommand(f.s.in);
  EXPECT_EQ(f.s.dir.ReadFile("TRANS.TXT"), "\r\n");
}

}  // namespace
}  // namespace ravek
