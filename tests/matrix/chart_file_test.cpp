// Feature charts in the program: L/NAME.CSV with its selection dialogue (keys and plain
// lines), refusals that keep the present matrix, S/NAME.CSV and S/NAME.TSV, the matrix
// editor's save dialogue writing a chart, the command line, and the round trip
// import -> export -> import.
#include "shell/chart_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/text_output.h"
#include "describe_inventory.h"
#include "shell/interpreter.h"
#include "shell/matrix_editor.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

namespace fs = std::filesystem;
using testing::LineSession;
using testing::Session;

// Call it once per session and before the load: copy_file throws if the target already exists.
void CopyIpaChart(const testing::TempDir& dir) {
  fs::copy_file(fs::path(RAVEK_SOURCE_DIR) / "examples" / "IPABASES.CSV",
                dir.path() / "IPABASES.CSV");
}

// Small enough to load without a selection. It has one feature name longer than four letters and
// one 0 cell, so a load has something to shorten and something to convert.
const std::string kSmallTsv =
    "seg\tvoc\tnasal\n"
    "a\t+\t-\n"
    "m\t-\t+\n"
    "h\t-\t0\n";

// The inventory's arrays count from 1. Each name is followed by a blank, the last one too, so the
// expected strings end in a blank.
std::string Names(const SegmentInventory& inv) {
  std::string out;
  for (int i = 1; i <= inv.PhonemeCount; ++i) out += S(inv.Phonemes[i].Name) + " ";
  return out;
}

// The keys are queued before the command because L/ runs its whole dialogue inside the call to
// Line.
TEST(ChartFile, KeyedSelectionBuildsTheMatrixAndTheRoundTripKeepsIt) {
  Session s;
  s.Start();
  CopyIpaChart(s.dir);
  // ç and æ typed as the program's letters, esh by its code as the reports show it.
  s.keys.TypeLine("p t k s a i u \x87 \x91 <U+0283>=S");
  ASSERT_TRUE(s.Line("L/ipabases.csv")) << s.ScreenText();
  const SegmentInventory& inv = s.in.inventory;
  EXPECT_EQ(inv.FeatureCount, 24);
  EXPECT_EQ(Names(inv), "p t k s a i u \x87 \x91 S ");
  EXPECT_TRUE(inv.MatrixLoaded);
  EXPECT_EQ(s.in.state.MatrixFileName, "IPABASES.MAX");
  EXPECT_TRUE(s.in.state.MatrixUnsaved);
  EXPECT_NE(s.FindRow("The Chart Holds 147 Segments; the Matrix Holds 60."), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("Feature hitone Shortened to hito"), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("     Loaded."), 0) << s.ScreenText();

  const std::string imported = Describe(inv);
  for (const char* name : {"OUT.CSV", "OUT.TSV"}) {
    ASSERT_TRUE(s.Line(std::string("S/") + name)) << s.ScreenText();
    EXPECT_NE(s.FindRow(std::string("Matrix Written as ") + name + "."), 0) << s.ScreenText();
    // The matrix is cleared so that the comparison cannot succeed on data left from the first
    // load. inv is a reference and shows the reloaded matrix.
    ClearInventory(s.in);
    ASSERT_TRUE(s.Line(std::string("L/") + name)) << s.ScreenText();
    EXPECT_EQ(Describe(inv), imported) << name;
  }
}

TEST(ChartFile, RefusedKeyedSelectionIsAskedAgainAsTyped) {
  Session s;
  s.Start();
  CopyIpaChart(s.dir);
  // This one answer has two faults, and both are reported. It then stays on the line for editing:
  // ten backspaces remove the bad code and the blank before it, two more remove "zz", and "t"
  // completes "p t".
  s.keys.TypeLine("p zz <u+0283x>");
  s.keys.Push(ExtendedKey(scan::kEnd));
  for (int k = 0; k < 10; ++k) s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.Push(ExtendedKey(scan::kEnd));
  s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.TypeLine("t");  // the refused answer, mended
  ASSERT_TRUE(s.Line("L/IPABASES.CSV")) << s.ScreenText();
  EXPECT_NE(s.FindRow("Not in the Chart: zz"), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("Not in the Chart: <u+0283x>"), 0) << s.ScreenText();  // no code
  EXPECT_EQ(Names(s.in.inventory), "p t ");
}

// The answer is UTF-8 in the chart's own letters. A segment followed by = takes the new name, one
// without it keeps its own, and the matrix follows the order of the answer.
TEST(ChartFile, PlainSelectionTakesTheChartsOwnSpelling) {
  LineSession t({"\xca\x83=S t\xcc\xaa\xcd\xa1s\xcc\xaa=ts \xc9\xa1=g a"});
  t.Start();
  CopyIpaChart(t.dir);
  ASSERT_TRUE(t.Line("L/IPABASES.CSV")) << t.ScreenText();
  EXPECT_EQ(Names(t.in.inventory), "S ts g a ");
  // The answer is echoed with its IPA letters and marks as typed.
  bool echoed = false;
  // Looks through all rows because the place of the echo depends on how much was printed after it.
  for (int r = 1; r <= kScreenRows; ++r)
    echoed = echoed ||
             t.in.screen.RowUtf8(r).find(
                 "Seg: \xca\x83=S t\xcc\xaa\xcd\xa1s\xcc\xaa=ts \xc9\xa1=g a") != std::string::npos;
  EXPECT_TRUE(echoed) << t.ScreenText();
}

// A small matrix is loaded first, so that each refused chart has something it could damage. Its
// contents and its file name must both survive.
TEST(ChartFile, RefusalsKeepThePresentMatrix) {
  struct Case {
    const char* what;
    std::string chart;   // written as CHART.CSV
    std::string answer;  // the one plain line of input
    std::string shown;
    bool asks = true;  // a selection is asked for
  };
  // With 61 segments the chart has one more than the 60 a matrix holds, which forces the selection
  // dialogue.
  std::string big = "seg,voc\n";
  for (int k = 1; k <= 61; ++k) big += "s" + std::to_string(k) + ",+\n";
  const std::vector<Case> cases = {
      {"ragged chart", "seg,voc,nas\np,+,-\nt,+\n", "", "Line 3: 2 Cells, the Header Has 3", false},
      {"segment not in the chart", big, "s1 zz", "Not in the Chart: zz"},
      {"empty answer", big, "", "Chart Not Loaded."},
      {"bad rename", big, "s1=", "Rename as name=newname: s1="},
      {"name over three characters", "seg,voc\nt\xca\x83\xca\xb0\xcb\x90,+\n",
       "t\xca\x83\xca\xb0\xcb\x90", "Name Too Long (at Most 3 Characters)"},
  };
  for (const Case& c : cases) {
    // "D" stands behind the answer as a guard. One line left means the dialogue took exactly its
    // answer; two left means the chart was refused before anything was asked, as the ragged one
    // is.
    LineSession t({c.answer, "D"});
    t.Start();
    t.dir.WriteFile("SMALL.TSV", kSmallTsv);
    t.dir.WriteFile("CHART.CSV", c.chart);
    ASSERT_TRUE(t.Line("L/SMALL.TSV")) << t.ScreenText();
    const std::string before = Describe(t.in.inventory);
    EXPECT_FALSE(t.Line("L/CHART.CSV")) << c.what;
    EXPECT_NE(t.FindRow(c.shown), 0) << c.what << "\n" << t.ScreenText();
    EXPECT_EQ(Describe(t.in.inventory), before) << c.what;
    EXPECT_EQ(t.in.state.MatrixFileName, "SMALL.MAX") << c.what;
    // The load asked for one line at most: the next one is still a command.
    EXPECT_EQ(t.lines.Remaining(), c.asks ? 1u : 2u) << c.what;
  }
}

TEST(ChartFile, SmallChartLoadsWithoutADialogueAndReportsItsZeros) {
  Session s;
  s.Start();
  s.dir.WriteFile("SMALL.TSV", kSmallTsv);
  ASSERT_TRUE(s.Line("L/SMALL.TSV")) << s.ScreenText();
  EXPECT_EQ(Names(s.in.inventory), "a m h ");
  EXPECT_EQ(S(s.in.inventory.Features[2].Name), "nasa");
  EXPECT_EQ(s.in.inventory.Phonemes[3].Signs[1], '-');
  // The 0 in the nasal cell of h becomes a minus, and the report counts such cells for each
  // feature under its shortened name.
  EXPECT_NE(s.FindRow("     0 Read as - in 1 Cells: nasa 1"), 0) << s.ScreenText();
  EXPECT_EQ(s.keys.Remaining(), 0u);
}

TEST(ChartFile, WritingIsRefusedWithoutAMatrixAndAfterAFileError) {
  Session s;
  s.Start();
  EXPECT_FALSE(s.Line("S/OUT.CSV"));
  EXPECT_NE(s.FindRow("Bad Parameters"), 0) << s.ScreenText();
  EXPECT_FALSE(s.dir.Has("OUT.CSV"));

  s.dir.WriteFile("SMALL.TSV", kSmallTsv);
  ASSERT_TRUE(s.Line("L/SMALL.TSV"));
  // A directory of that name makes the file impossible to create, so the write error can be tested
  // without special permissions.
  fs::create_directory(s.dir.path() / "ADIR.CSV");
  EXPECT_FALSE(s.Line("S/ADIR.CSV"));
  EXPECT_NE(s.FindRow("Atn: ** Transcription Error **"), 0) << s.ScreenText();
  // S/ with another name still saves the rules.
  ASSERT_TRUE(s.Line("S/RULES"));
  EXPECT_TRUE(s.dir.Has("RULES.RVK"));
}

TEST(ChartFile, MatrixEditorSaveDialogueWritesAChart) {
  Session s;
  s.Start();
  s.dir.WriteFile("SMALL.TSV", kSmallTsv);
  ASSERT_TRUE(s.Line("L/SMALL.TSV"));
  const std::string loaded = Describe(s.in.inventory);
  // These keys are queued for the editor, which reads them once M has started it.
  s.keys.Push(ExtendedKey(scan::kF1));
  s.keys.Type("n");  // not as SMALL.MAX
  s.keys.TypeLine("edited.tsv");
  s.keys.Push(ExtendedKey(scan::kF9));
  s.Line("M");
  ASSERT_TRUE(s.dir.Has("EDITED.TSV"));
  // Writing a chart is an export: the matrix keeps its own file name.
  EXPECT_EQ(s.in.state.MatrixFileName, "SMALL.MAX");
  ClearInventory(s.in);
  ASSERT_TRUE(s.Line("L/EDITED.TSV")) << s.ScreenText();
  EXPECT_EQ(Describe(s.in.inventory), loaded);
}

// The arguments are carried out in order, so the chart is loaded before it is written. The file
// must exist before Run, not before the session is made. The copy shows what loading did: "nasal"
// is now "nasa" and the 0 is a minus.
TEST(ChartFile, CommandLineArgumentsLoadAndWriteCharts) {
  Session s({"L/SMALL.TSV", "S/COPY.CSV"});
  s.dir.WriteFile("SMALL.TSV", kSmallTsv);
  s.Run();
  EXPECT_EQ(s.dir.ReadFile("COPY.CSV"),
            "segment,voc,nasa\r\n"
            "a,+,-\r\n"
            "m,-,+\r\n"
            "h,-,-\r\n");
}

}  // namespace
}  // namespace ravek
