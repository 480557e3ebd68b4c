// Residue checking: batch files of base forms each followed by the expected form, the report
// of the forms that differ, the running count and the total, and the transcript named after
// the batch file; and the transcript of an ordinary derivation.
#include <gtest/gtest.h>

#include "shell/batch.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Session;

// A session whose arguments load a batch file written from lines joined with CR LF.
struct BatchRun {
  Session s;
  explicit BatchRun(const std::vector<std::string>& batch, std::vector<std::string> typed = {},
                    const std::string& name = "TEST.RVB")
      : s({"L/" + name}) {
    std::string text;
    for (const std::string& l : batch) text += l + "\r\n";
    s.dir.WriteFile(name, text);
    for (const std::string& t : typed) s.keys.TypeLine(t);
    s.keys.Type("n");  // the exit's "Rules Edited But Not Saved. Save?"
    status = s.Run();
  }
  std::string Res() const { return s.dir.ReadFile("TEST.RES"); }
  int status = -1;
};

const std::vector<std::string> kRules = {"a --> b / c __", "x --> / __ x"};

std::vector<std::string> With(std::vector<std::string> lines) {
  std::vector<std::string> all = kRules;
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

TEST(Residue, CorrectPairsGiveTotalZeroAndAStampLine) {
  BatchRun r(With({"// residue check", "<<ca", "=?cb", "<<xxa", "=?xa", "<<d", "=?d"}));
  EXPECT_EQ(r.status, 0);
  std::string res = r.Res();
  EXPECT_EQ(res.rfind("\r\n-*- Date: ", 0), 0u) << res;
  EXPECT_NE(res.find("\r\n\r\nTotal Residue: 0 in 3\r\n"), std::string::npos) << res;
  EXPECT_NE(r.s.FindRow("Res: Total Residue: 0 in 3"), 0) << r.s.ScreenText();
  EXPECT_FALSE(r.s.in.state.ResidueMode);
  EXPECT_EQ(r.s.in.state.TranscriptFileName, "TRANS.TXT");
}

TEST(Residue, AWrongPairIsReportedOnScreenAndInTheTranscript) {
  BatchRun r(With({"// residue check", "<<ca", "=?ca", "<<d", "=?d"}));
  std::string res = r.Res();
  EXPECT_NE(res.find("<<ca\r\n  ca\r\n* cb\r\nTotal Residue: 1 in 2\r\n"), std::string::npos)
      << res;
  int row = r.s.FindRow("Res: <<ca");
  ASSERT_NE(row, 0) << r.s.ScreenText();
  EXPECT_EQ(r.s.Row(row + 1), "Res:   ca");
  EXPECT_EQ(r.s.Row(row + 2), "Res: * cb");
  EXPECT_EQ(r.s.in.screen.At(1, row).attr, 0x70);  // "Res: " in the prompt colours
}

TEST(Residue, ExpectedLineWithATrailingBlankNeverMatches) {
  BatchRun r(With({"// residue check", "<<ca", "=?cb "}));
  EXPECT_NE(r.Res().find("Total Residue: 1 in 1"), std::string::npos) << r.Res();
}

TEST(Residue, UnpairedExpectedLineStopsReading) {
  BatchRun r(With({"// residue check", "<<ca", "=?cb", "=?cb", "//DFI20"}));
  EXPECT_NE(r.s.FindRow("** Unpaired <<,=? in Residue Checking File **"), 0) << r.s.ScreenText();
  EXPECT_FALSE(r.s.in.state.ResidueMode);
  EXPECT_EQ(r.s.in.state.DerivedFormColumn, 35);  // the line after it was never read
}

TEST(Residue, BaseFormAsTheLastLineWritesTotalsThenReportsTheMissingLine) {
  BatchRun r(With({"// residue check", "<<ca", "=?cb", "<<ca"}));
  EXPECT_NE(r.Res().find("Total Residue: 0 in 2"), std::string::npos) << r.Res();
  int total = r.s.FindRow("Res: Total Residue: 0 in 2");
  int unpaired = r.s.FindRow("** Unpaired <<,=? in Residue Checking File **");
  ASSERT_NE(total, 0) << r.s.ScreenText();
  EXPECT_GT(unpaired, total);
  EXPECT_FALSE(r.s.in.state.BatchActive);
}

TEST(Residue, PaddedSymbolsAreComparedAsPrinted) {
  BatchRun padded(With({"][ th =#", "//PP+", "// residue check", "<<tha", "=?th a"}));
  EXPECT_NE(padded.Res().find("Total Residue: 0 in 1"), std::string::npos) << padded.Res();
  BatchRun plain(With({"][ th =#", "// residue check", "<<tha", "=?th a"}));
  EXPECT_NE(plain.Res().find("* tha\r\n"), std::string::npos) << plain.Res();
}

TEST(Residue, TwoRunsAppendToOneFile) {
  Session s({"L/TEST.RVB", "L/TEST.RVB"});
  s.dir.WriteFile("TEST.RVB", "// residue check\r\n<<ab\r\n=?ab\r\n");
  EXPECT_EQ(s.Run(), 0);
  std::string res = s.dir.ReadFile("TEST.RES");
  size_t first = res.find("Total Residue: 0 in 1");
  ASSERT_NE(first, std::string::npos) << res;
  EXPECT_NE(res.find("Total Residue: 0 in 1", first + 1), std::string::npos) << res;
}

TEST(Residue, OptionOutsideABatchFileDoesNothing) {
  Session s;
  s.keys.TypeLine("// residue check");
  s.keys.TypeLine("<<ab");
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_FALSE(s.dir.Has("RES"));
  EXPECT_NE(s.FindRow("Base Form:"), 0) << s.ScreenText();
}

TEST(Residue, InterruptAnsweredYesEndsResidueChecking) {
  Session s({"L/TEST.RVB"});
  s.dir.WriteFile("TEST.RVB", "// residue check\r\n<<ab\r\n=?ab\r\n<<ab\r\n=?ab\r\n");
  s.keys.SetKeysWaiting(true, 1);  // the key comes after the option line was read
  s.keys.Type("y");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_FALSE(s.in.state.ResidueMode);
  EXPECT_FALSE(s.in.state.BatchActive);
  // Interrupted before any form: the transcript has the stamp line and no total.
  std::string res = s.dir.ReadFile("TEST.RES");
  EXPECT_NE(res.find("-*- Date:"), std::string::npos);
  EXPECT_EQ(res.find("Total Residue"), std::string::npos) << res;
}

TEST(Residue, RestartInsideABatchFileStartsAfresh) {
  // Loaded at the keyboard: the restart closes it and starts afresh; the line after the
  // "///" is never read.
  Session typed;
  typed.dir.WriteFile("TEST.RVB", "//DFI20\r\n///\r\n//DFI21\r\n");
  typed.keys.TypeLine("L/TEST.RVB");
  typed.keys.TypeLine("X");
  EXPECT_EQ(typed.Run(), 0);
  EXPECT_EQ(typed.in.state.DerivedFormColumn, 35);
  EXPECT_EQ(typed.keys.Remaining(), 0u);
  // Loaded by an argument, the batch file would be started again by every restart: the
  // restart happens once, and the arguments are not taken again.
  Session argument({"L/TEST.RVB"});
  argument.dir.WriteFile("TEST.RVB", "//DFI20\r\n///\r\n//DFI21\r\n");
  argument.keys.TypeLine("X");
  EXPECT_EQ(argument.Run(), 0);
  EXPECT_EQ(argument.in.state.DerivedFormColumn, 35);
}

TEST(Residue, CountsPastThe16BitRange) {
  Session s;
  s.dir.WriteFile("BIG.RVB", "=?ab\r\n");
  FreshStart(s.in);
  s.in.state.CurrentFileName = "BIG.RVB";
  s.in.state.BatchActive = true;
  StartBatch(s.in);
  s.in.state.ResidueMode = true;
  s.in.state.ResidueForms = 32767;
  s.in.state.LineOk = true;
  ResidueStep(s.in, U"ab", U"=?ab");
  s.in.state.LineOk = true;
  ReadBatchLine(s.in);  // the end of the file: the totals
  EXPECT_NE(s.FindRow("Res: Total Residue: 0 in 32768"), 0) << s.ScreenText();
}

TEST(DerivationTranscript, RulesAndFormsAtTheDerivedFormColumn) {
  for (int column : {35, 45, 20}) {
    Session s;
    s.keys.TypeLine("//DFI" + std::to_string(column));
    s.keys.TypeLine("a --> b / c __");
    s.keys.TypeLine("T");
    s.keys.TypeLine("<<ca");
    s.keys.TypeLine("T");
    s.keys.TypeLine("X");
    s.keys.Type("n");
    EXPECT_EQ(s.Run(), 0);
    std::string t = s.dir.ReadFile("TRANS.TXT");
    std::string base = "Base Form:" + std::string(static_cast<size_t>(column) - 10, ' ') + "ca\r\n";
    std::string rule = "  1: a --> b / c __";
    // A column too close to the rule's end puts the form on a line of its own.
    if (column < static_cast<int>(rule.size()) + 3)
      rule += "\r\n" + std::string(static_cast<size_t>(column), ' ') + "cb\r\n";
    else
      rule += std::string(static_cast<size_t>(column) - rule.size(), ' ') + "cb\r\n";
    EXPECT_NE(t.find(base), std::string::npos) << column << "\n" << t;
    EXPECT_NE(t.find(rule), std::string::npos) << column << "\n" << t;
    EXPECT_NE(t.find("-*- Date: "), std::string::npos);
  }
}

}  // namespace
}  // namespace ravek
