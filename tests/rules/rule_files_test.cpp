// Rule-set files and the rule-editing commands: save and load round trips, the reading of
// odd files, the dots and the suppressed messages of a load, a load stopped by a refused
// line, the S, I, E and R commands, the unsaved-work flag, the recompilation through the
// temporary rule set, and write errors that must keep both the old file and the rules.
#include "shell/rule_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/segment_inventory.h"
#include "rules/rules_fixture.h"
#include "shell/commands.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Describe;
using testing::Image;
using testing::Session;

class RuleFiles : public ::testing::Test {
 protected:
  RuleFiles() {
    ClearRuleStore(s.in);
    ClearInventory(s.in);
  }

  bool Enter(const std::string& line) {
    const int before = s.in.rules.Count();
    s.in.state.InputLine = T(line);
    s.in.state.LineOk = true;
    ProcessStatement(s.in);
    return s.in.rules.Count() == before + 1;
  }
  void EnterAll(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) ASSERT_TRUE(Enter(l)) << l;
  }
  // A command line as the main loop hands it over.
  void Command(const std::string& line) {
    s.in.state.InputLine = T(line);
    s.in.state.LineOk = true;
    s.in.state.InsertMode = false;
    s.in.state.RangeFrom = 0;
    DispatchCommand(s.in);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (int i = 1; i <= s.in.rules.Count(); ++i) out.emplace_back(S(s.in.rules.Text(i)));
    return out;
  }
  // Keys that replace the whole line in the editor, which starts with the cursor at 1.
  void TypeReplacement(size_t old_length, const std::string& text) {
    s.keys.Push(ExtendedKey(scan::kEnd));
    for (size_t k = 0; k < old_length; ++k) s.keys.Push(PlainKey(kKeyBackspace));
    s.keys.TypeLine(text);
  }
  bool Shows(const std::string& text) const { return s.FindRow(text) != 0; }

  Session s;
};

const std::vector<std::string> kFive = {"[] 1", "[] 2", "[] 3", "[] 4", "[] 5"};

TEST_F(RuleFiles, SavedAndLoadedRuleSetReproducesTheStore) {
  testing::LoadSmallMatrix(s.in.inventory);
  EnterAll({"[] a remark", "][ skp+ ssc+", "[>", "a --> i / __ {+cons}",
            "{+voc} --> {-high} / p (t) __", "+i* {-voc}", "<]", "][ ts dz =#", "ts --> s"});
  const auto before = Image(s.in.rules);
  const auto texts = Texts();

  Command("S/SET");
  ASSERT_EQ(s.in.state.RuleSetFileName, "SET.RVK") << s.ScreenText();
  std::string expected;
  for (const std::string& t : texts) expected += t + "\r\n";
  EXPECT_EQ(s.dir.ReadFile("SET.RVK"), expected);
  EXPECT_FALSE(s.in.state.RulesUnsaved);
  EXPECT_TRUE(Shows("     (Drive C: ")) << s.ScreenText();

  Command("L/set");
  EXPECT_EQ(s.in.state.RuleSetFileName, "SET.RVK");
  EXPECT_EQ(Texts(), texts);
  EXPECT_EQ(Image(s.in.rules), before);  // kinds, texts, elements and counters
  EXPECT_TRUE(Shows("     Loaded.")) << s.ScreenText();
}

TEST_F(RuleFiles, LinesOfARuleSetFile) {
  const std::string long_tail(10000, 'x');
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},  // no final line end
      {"a\nb\n", {"a", "b"}},  // line feeds alone
      {"a\rb\r", {"a", "b"}},  // carriage returns alone
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},  // code 26 ends the file
      {"a\x1a"
       "b",
       {"a"}},                         // also inside a line
      {"a\r\n\r\nb", {"a", "", "b"}},  // an empty line is a line
      {"", {}},
      {"\x1a", {}},
      {std::string("n\0l\x07", 4) + "\r\n", {std::string("n\0l\x07", 4)}},
      {"[] " + long_tail + "\r\nb", {("[] " + long_tail).substr(0, 245), "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitRuleFile(c.bytes), c.lines) << c.bytes.substr(0, 20);
}

// A load reads the file as a stream and must split it as SplitRuleFile does; a file far
// beyond any rule set's size is refused unread.
TEST_F(RuleFiles, ALoadSplitsLinesAsTheFileIsReadAndRefusesAHugeFile) {
  struct Case {
    std::string bytes;
    std::vector<std::string> texts;
    bool refused;
  } cases[] = {
      {"[] a\r\n[] b\r\n", {"[] a", "[] b"}, false},
      {"[] a\r[] b\n[] c\r\n[] d", {"[] a", "[] b", "[] c", "[] d"}, false},
      {"[] a\r\n\x1a[] b\r\n", {"[] a"}, false},
      {"[] a\x1a\r\n", {"[] a"}, false},
      {"[] a\r", {"[] a"}, false},
      {std::string(kRuleSetFileLimit + 1, '\n'), {}, true},
  };
  for (const Case& c : cases) {
    s.dir.WriteFile("LINES.RVK", c.bytes);
    s.in.state.RuleSetFileName.clear();
    Command("L/LINES");
    EXPECT_EQ(s.in.state.RuleSetFileName, c.refused ? "" : "LINES.RVK") << c.bytes.substr(0, 20);
    if (!c.refused) {
      EXPECT_EQ(Texts(), c.texts) << c.bytes.substr(0, 20);
    }
    EXPECT_EQ(s.FindRow("Cannot Read File Format") != 0, c.refused) << s.ScreenText();
  }
}

TEST_F(RuleFiles, OddBytesLoadAsText) {
  const std::string nul_line = std::string("[] nul \0 bell \x07 end", 20);
  const std::string utf8_line = "[] caf\xc3\xa9 \xce\xb1";
  const std::string long_line = "[] " + std::string(10000, 'y');
  s.dir.WriteFile("ODD.RVK", nul_line + "\r\n" + utf8_line + "\n" + long_line);
  Command("L/ODD");
  ASSERT_EQ(s.in.state.RuleSetFileName, "ODD.RVK") << s.ScreenText();
  // The file is valid UTF-8, so é and α arrive as the program's characters.
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{nul_line, "[] caf\x82 \xE0", long_line.substr(0, 245)}));
}

TEST_F(RuleFiles, SavedRuleSetKeepsTheEncodingItWasReadIn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"code page 437", "[] kyl\x84\r\n\x84 --> a / __ #\r\n"},
      {"UTF-8", "[] kyl\xC3\xA4\r\n\xC3\xA4 --> a / __ #\r\n"},
  };
  for (const Case& c : cases) {
    s.dir.WriteFile("ENC.RVK", c.bytes);
    Command("L/ENC");
    ASSERT_EQ(Texts(), (std::vector<std::string>{"[] kyl\x84", "\x84 --> a / __ #"})) << c.what;
    Command("S/ENC2");
    EXPECT_EQ(s.dir.ReadFile("ENC2.RVK"), c.bytes) << c.what;
    Command("L/ENC2");
    Command("S/ENC3");
    EXPECT_EQ(s.dir.ReadFile("ENC3.RVK"), c.bytes) << c.what;
  }
  // A rule set that came from no file is written in UTF-8, also after a recompilation
  // went through the temporary (plain ASCII) rule set.
  ClearRuleStore(s.in);
  s.in.state.RuleSetEncoding = TextEncoding::kUtf8;
  EnterAll({"[] new"});
  Command("S/ASCII");
  Command("L/ASCII");
  EnterAll({"a --> \x84"});
  Command("S/NEW");
  EXPECT_EQ(s.dir.ReadFile("NEW.RVK"), "[] new\r\na --> \xC3\xA4\r\n");
}

TEST_F(RuleFiles, LinesInIpaLoadAndSaveAsTheyAre) {
  EnterAll({"[] old"});
  // U+0283 and U+0261 are not in the code page: the file is UTF-8 and its lines are held
  // as they are, and written back the same.
  const std::string bytes = "[] one\r\n\xCA\x83 --> \xC9\xA1\r\n[] three\r\n";
  s.dir.WriteFile("IPA.RVK", bytes);
  Command("L/IPA");
  std::vector<std::string> texts;
  for (int i = 1; i <= s.in.rules.Count(); ++i) texts.push_back(Utf8FromText(s.in.rules.Text(i)));
  EXPECT_EQ(texts, (std::vector<std::string>{"[] one", "\xCA\x83 --> \xC9\xA1", "[] three"}));
  EXPECT_TRUE(Shows("Loaded.")) << s.ScreenText();
  Command("S/BACK");
  EXPECT_EQ(s.dir.ReadFile("BACK.RVK"), bytes);
  // A rule set read in code page 437 is written in UTF-8 once it holds IPA.
  s.dir.WriteFile("OLD.RVK", "[] \x84\r\n");
  Command("L/OLD");
  s.in.state.InputLine = U"\u0283 --> s";
  s.in.state.LineOk = true;
  ProcessStatement(s.in);
  ASSERT_EQ(s.in.rules.Count(), 2);
  Command("S/OLD");
  EXPECT_EQ(s.dir.ReadFile("OLD.RVK"), "[] \xC3\xA4\r\n\xCA\x83 --> s\r\n");
}

TEST_F(RuleFiles, RefusedLineStopsTheLoadAndKeepsWhatWasRead) {
  EnterAll({"[] old"});
  s.dir.WriteFile("BAD.RVK", "[] one\r\n[] two\r\n\r\n[] four\r\n");
  Command("L/BAD");  // no keys: "Rec: " meets the end of input and gives up
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] one", "[] two"}));
  EXPECT_TRUE(Shows("Not Identifiable as Rule!")) << s.ScreenText();
  EXPECT_TRUE(Shows("     Unread Rules in File")) << s.ScreenText();
  EXPECT_FALSE(Shows("Loaded."));
  EXPECT_EQ(s.in.state.RuleSetFileName, "");
  EXPECT_FALSE(s.in.state.RulesUnsaved);
}

TEST_F(RuleFiles, CorrectedLineLetsTheLoadGoOn) {
  s.dir.WriteFile("FIX.RVK", "[] one\r\nnonsense\r\n[] three\r\n");
  TypeReplacement(8, "[] two");
  Command("L/FIX");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] one", "[] two", "[] three"}));
  EXPECT_EQ(s.in.state.RuleSetFileName, "FIX.RVK");
}

TEST_F(RuleFiles, DotBeforeEveryTenthStatement) {
  std::string file;
  for (int i = 1; i <= 25; ++i) file += "[] " + std::to_string(i) + "\r\n";
  s.dir.WriteFile("DOTS.RVK", file);
  Command("L/DOTS");
  EXPECT_EQ(s.in.rules.Count(), 25);
  EXPECT_TRUE(Shows("     Loading....")) << s.ScreenText();
  EXPECT_FALSE(Shows("     Loading.....")) << s.ScreenText();
}

TEST_F(RuleFiles, MessagesDuringALoadAreLoggedAndCounted) {
  // Without a matrix the first rule notes "Compiled as String"; the second atom definition
  // of ts is ignored as a redefinition.
  s.dir.WriteFile("QUIET.RVK", "[] 1\r\na --> b\r\n][ ts =#\r\n][ ts =#\r\n");
  Command("L/QUIET");
  EXPECT_EQ(s.in.rules.Count(), 4);
  EXPECT_FALSE(Shows("No Matrix Loaded")) << s.ScreenText();
  EXPECT_FALSE(Shows("Ignoring Redefinition")) << s.ScreenText();
  EXPECT_TRUE(Shows("     2 Messages Suppressed. (?/sm to see)")) << s.ScreenText();
  EXPECT_EQ(s.in.state.SuppressedLog[1].message, 58);
  EXPECT_EQ(s.in.state.SuppressedLog[1].rule_number, 2);
  EXPECT_EQ(s.in.state.SuppressedLog[2].message, 57);
  EXPECT_EQ(s.in.state.SuppressedLog[2].rule_number, 4);
  EXPECT_FALSE(s.in.state.LoadingQuiet);
}

TEST_F(RuleFiles, InsertTypedLinesBeforeAStatement) {
  EnterAll(kFive);
  s.keys.TypeLine("[] a");
  s.keys.TypeLine("nonsense");  // refused: "Rec: " gets RETURN on the unchanged text
  s.keys.TypeLine("");
  s.keys.TypeLine("[] b");
  s.keys.TypeLine("x");  // one character ends the insertion
  s.in.state.RulesUnsaved = false;
  Command("I/3");
  EXPECT_EQ(Texts(),
            (std::vector<std::string>{"[] 1", "[] 2", "[] a", "[] b", "[] 3", "[] 4", "[] 5"}));
  EXPECT_TRUE(Shows("Ins: [] b")) << s.ScreenText();
  EXPECT_TRUE(s.in.state.RulesUnsaved);
  EXPECT_FALSE(s.in.state.InsertMode);

  // Into an empty store the lines come in the order typed.
  ClearRuleStore(s.in);
  s.keys.TypeLine("[] p");
  s.keys.TypeLine("[] q");
  s.keys.TypeLine("");
  Command("I/");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] p", "[] q"}));
}

TEST_F(RuleFiles, MoveAStatement) {
  struct Case {
    std::string command;
    std::vector<int> order;
  } cases[] = {
      {"I/5 2", {1, 5, 2, 3, 4}},
      {"I/2 5", {1, 3, 4, 2, 5}},
      {"I/1 5", {2, 3, 4, 1, 5}},
      {"I/", {2, 3, 4, 1, 5}},
      {"I/2 9", {1, 3, 4, 2, 5}},
      {"I/9 2", {1, 2, 3, 4, 5}},
      {"I/3 3", {}},  // one number: insert mode, which ends at once without keys
  };
  for (const Case& c : cases) {
    ClearRuleStore(s.in);
    EnterAll(kFive);
    s.in.state.RulesUnsaved = false;
    Command(c.command);
    std::vector<std::string> expected;
    for (int k : c.order) expected.push_back("[] " + std::to_string(k));
    if (c.order.empty()) expected = kFive;
    EXPECT_EQ(Texts(), expected) << c.command;
    EXPECT_EQ(s.in.state.RulesUnsaved, expected != kFive) << c.command;
  }
}

TEST_F(RuleFiles, MovedStatementThatIsRefusedAtItsNewPlaceStaysWhereItWas) {
  // Behind the remark the continuation's group is not linked to the rule's; moved up to the
  // rule, it is, and the ellipsis on the group's edge is refused.
  testing::LoadSmallMatrix(s.in.inventory);
  EnterAll({"a --> b / {| c |} __", "[] x", "          {| ... d |}"});
  const auto before = Image(s.in.rules);
  s.in.state.RulesUnsaved = false;
  Command("I/3 2");  // "Rec: " meets the end of input and gives up
  EXPECT_TRUE(Shows("Meaningless Conflation")) << s.ScreenText();
  EXPECT_EQ(Image(s.in.rules), before) << s.ScreenText();
}

TEST_F(RuleFiles, EditAStatement) {
  EnterAll(kFive);
  TypeReplacement(4, "[] two");
  s.in.state.RulesUnsaved = false;
  Command("E/2");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] 1", "[] two", "[] 3", "[] 4", "[] 5"}));
  EXPECT_TRUE(Shows("Edt: [] two")) << s.ScreenText();
  EXPECT_TRUE(s.in.state.RulesUnsaved);

  // Without a number: the statement entered last (here number 2, the edited one).
  TypeReplacement(6, "[] zwei");
  Command("E/");
  EXPECT_EQ(Texts()[1], "[] zwei");

  // The last statement edited stays last.
  TypeReplacement(4, "[] five");
  Command("E/5");
  EXPECT_EQ(Texts().back(), "[] five");

  // Two numbers, or a number beyond the store, do nothing.
  const auto texts = Texts();
  const size_t keys = s.keys.Remaining();
  Command("E/2 4");
  Command("E/9");
  EXPECT_EQ(Texts(), texts);
  EXPECT_EQ(s.keys.Remaining(), keys);
}

TEST_F(RuleFiles, AbandonedOrRefusedEditKeepsTheStatement) {
  EnterAll(kFive);
  const auto before = Image(s.in.rules);
  s.keys.Push(PlainKey(kKeyEscape));
  Command("E/3");
  EXPECT_EQ(Image(s.in.rules), before);

  // A text the processor refuses (and "Rec: " is given up) puts the old text back.
  TypeReplacement(4, "nonsense");
  s.keys.TypeLine("");  // RETURN at "Rec: " on the unchanged refused text
  Command("E/3");
  EXPECT_TRUE(Shows("Not Identifiable as Rule!")) << s.ScreenText();
  EXPECT_EQ(Texts(), kFive);
  EXPECT_EQ(Image(s.in.rules).text, before.text);
}

TEST_F(RuleFiles, RemoveStatements) {
  EnterAll(kFive);
  s.in.state.RulesUnsaved = false;
  Command("R/2-3");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] 1", "[] 4", "[] 5"}));
  EXPECT_TRUE(s.in.state.RulesUnsaved);
  EXPECT_EQ(s.in.rules.LastEntered, 3);

  // A number beyond the store removes nothing, and says so.
  for (auto [range, shown] : std::vector<std::pair<std::string, std::string>>{
           {"R/15", "15"}, {"R/4", "4"}, {"R/4-9", "4"}}) {
    s.in.screen.ClearScreen();
    Command(range);
    EXPECT_EQ(s.in.rules.Count(), 3) << range;
    EXPECT_TRUE(Shows("     No Statement Numbered " + shown)) << range << "\n" << s.ScreenText();
  }
  // A range that reaches past the store removes what it names.
  Command("R/3-9");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] 1", "[] 4"}));
  EnterAll({"[] 5"});

  s.keys.Type("n");
  Command("R/");
  EXPECT_TRUE(Shows("     Delete ALL Rules? (y/n)")) << s.ScreenText();
  EXPECT_EQ(s.in.rules.Count(), 3);
  s.keys.Type("xy");  // other keys are waited past
  Command("R/");
  EXPECT_EQ(s.in.rules.Count(), 0);

  EnterAll({"[] only"});
  const size_t keys = s.keys.Remaining();
  Command("R/");  // a store of one statement: removed without asking
  EXPECT_EQ(s.in.rules.Count(), 0);
  EXPECT_EQ(s.keys.Remaining(), keys);
}

TEST_F(RuleFiles, RemoveTheMatrixOrAFile) {
  testing::LoadSmallMatrix(s.in.inventory);
  Command("R/matrix");
  EXPECT_EQ(s.in.inventory.FeatureCount, 0);
  EXPECT_FALSE(s.in.inventory.MatrixLoaded);

  s.dir.WriteFile("old.rvk", "x");
  s.dir.WriteFile("KEEP.RVK", "x");
  std::filesystem::create_directory(s.dir.path() / "ADIR.RVK");
  Command("R/OLD.RVK");
  EXPECT_FALSE(s.dir.Has("old.rvk"));
  int row = s.FindRow("     OLD.RVK deleted. ");
  ASSERT_NE(row, 0) << s.ScreenText();
  EXPECT_NE(s.Row(row).find(" bytes now free."), std::string::npos);
  for (std::string name : {"R/NOSUCH.RVK", "R/ADIR.RVK", "R/*.RVK", "R/K?EP.RVK"}) {
    Command(name);
    EXPECT_EQ(s.Row(24), "     Not Necessary") << name << "\n" << s.ScreenText();
  }
  EXPECT_TRUE(s.dir.Has("KEEP.RVK"));
  EXPECT_TRUE(s.dir.Has("ADIR.RVK"));
}

TEST_F(RuleFiles, SaveWithoutANameAsksAndFallsBackToTheTemporaryFile) {
  EnterAll({"[] one"});
  s.keys.TypeLine("");
  Command("S/");
  EXPECT_TRUE(Shows("Atn: Enter File Name:")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.RVK"), "[] one\r\n");
  EXPECT_EQ(s.in.state.RuleSetFileName, "_RVLTMP.RVK");

  // Its own name again: written without a question, the old version kept as a backup.
  EnterAll({"[] two"});
  const size_t keys = s.keys.Remaining();
  Command("S");
  EXPECT_EQ(s.keys.Remaining(), keys);
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.RVK"), "[] one\r\n[] two\r\n");
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.RV1"), "[] one\r\n");

  // Typed by the user, the same name is refused as before.
  const auto files = s.dir.Files();
  Command("S/_RVLTMP.RVK");
  EXPECT_EQ(s.dir.Files(), files);
  EXPECT_FALSE(s.in.state.LineOk);
}

TEST_F(RuleFiles, SaveOverAnotherExistingFileAsks) {
  EnterAll({"[] new"});
  s.dir.WriteFile("OTHER.RVK", "[] old\r\n");
  s.keys.TypeLine("");  // RETURN: write over
  Command("S/other");
  EXPECT_TRUE(Shows("OTHER.RVK Exists.")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("OTHER.RVK"), "[] new\r\n");
  EXPECT_EQ(s.dir.ReadFile("OTHER.RV1"), "[] old\r\n");
}

TEST_F(RuleFiles, SaveUnderANameOfAnotherKindTouchesNoFile) {
  EnterAll({"[] rules"});
  s.dir.WriteFile("TEST.MAX", "matrix");
  s.dir.WriteFile("TEST.MX1", "old matrix");
  s.dir.WriteFile("TEST.RVB", "batch");
  s.dir.WriteFile("TEST.RVK", "rules");
  const auto files = s.dir.Files();
  for (std::string command : {"S/TEST.MAX", "S/test.rvb", "S/TEST.MX1"}) {
    s.in.state.RulesUnsaved = true;
    Command(command);
    EXPECT_EQ(s.dir.Files(), files) << command;
    EXPECT_FALSE(s.in.state.LineOk) << command;
    EXPECT_TRUE(s.in.state.RulesUnsaved) << command;
    EXPECT_EQ(s.in.state.RuleSetFileName, "") << command;
  }
  EXPECT_TRUE(Shows("Atn: Bad Parameters")) << s.ScreenText();
}

TEST_F(RuleFiles, WriteErrorsKeepTheOldFileAndTheRules) {
  EnterAll({"[] one", "[] two"});
  Command("S/GOOD");
  ASSERT_EQ(s.in.state.RuleSetFileName, "GOOD.RVK");
  EnterAll({"[] three"});
  const auto files = s.dir.Files();

  // The target is a directory.
  std::filesystem::create_directory(s.dir.path() / "ADIR.RVK");
  Command("S/ADIR.RVK");
  EXPECT_TRUE(Shows("Atn: ** Transcription Error **")) << s.ScreenText();
  EXPECT_TRUE(Shows("ADIR.RVK")) << s.ScreenText();

  // Every write fails.
  s.files.InjectFailures(true);
  Command("S/");
  s.files.InjectFailures(false);

  EXPECT_EQ(s.dir.Files(), files);
  EXPECT_EQ(s.in.rules.Count(), 3);
  EXPECT_TRUE(s.in.state.RulesUnsaved);
  EXPECT_EQ(s.in.state.RuleSetFileName, "GOOD.RVK");
}

TEST_F(RuleFiles, ChangesAfterALoadOrSaveAreUnsavedWork) {
  s.dir.WriteFile("SET.RVK", "[] 1\r\n[] 2\r\n[] 3\r\n");
  struct Case {
    std::string what;
    std::function<void()> change;
  } cases[] = {
      {"typed statement", [&] { Enter("[] typed"); }},
      {"removal", [&] { Command("R/2"); }},
      {"move", [&] { Command("I/3 1"); }},
      {"insert",
       [&] {
         s.keys.TypeLine("[] ins");
         s.keys.TypeLine("");
         Command("I/2");
       }},
      {"edit",
       [&] {
         TypeReplacement(4, "[] edited");
         Command("E/1");
       }},
  };
  for (const Case& c : cases) {
    Command("L/SET");
    ASSERT_FALSE(s.in.state.RulesUnsaved);
    c.change();
    EXPECT_TRUE(s.in.state.RulesUnsaved) << c.what;
    Command("S/");  // its own name: no question
    EXPECT_FALSE(s.in.state.RulesUnsaved) << c.what;
    s.dir.WriteFile("SET.RVK", "[] 1\r\n[] 2\r\n[] 3\r\n");
  }
}

TEST_F(RuleFiles, RecompileAfterADefinitionKeepsUnsavedWorkAndTheRuleSetName) {
  s.dir.WriteFile("SET.RVK", "[] set\r\n");
  Command("L/SET");
  ASSERT_TRUE(Enter("][ ts =#"));
  ASSERT_TRUE(Enter("ts --> s / __ a"));
  const std::string atom = Describe(s.in.rules.Elements(3));
  EXPECT_TRUE(s.in.state.DefinitionsChanged);
  ASSERT_TRUE(s.in.state.RulesUnsaved);

  s.in.state.InputLine = T("kata");
  s.in.state.LineOk = true;
  RecompileBeforeDerivation(s.in);
  EXPECT_TRUE(s.in.state.LineOk) << s.ScreenText();
  EXPECT_TRUE(Shows("     Recompiling..")) << s.ScreenText();
  EXPECT_TRUE(Shows("     Recompiled.")) << s.ScreenText();
  EXPECT_EQ(S(s.in.state.InputLine), "kata");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"[] set", "][ ts =#", "ts --> s / __ a"}));
  EXPECT_EQ(Describe(s.in.rules.Elements(3)), atom);
  EXPECT_EQ(s.in.state.RuleSetFileName, "SET.RVK");
  EXPECT_TRUE(s.in.state.RulesUnsaved);
  EXPECT_FALSE(s.in.state.DefinitionsChanged);
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.RVK"), "[] set\r\n][ ts =#\r\nts --> s / __ a\r\n");

  // Removing the definition recompiles the rule without it: t and s are literals again.
  Command("R/2");
  EXPECT_TRUE(s.in.state.DefinitionsChanged);
  s.in.state.LineOk = true;
  RecompileBeforeDerivation(s.in);
  EXPECT_EQ(Describe(s.in.rules.Elements(2)), "2:'t' 2:'s' 3:'a' 4:'s'");
  EXPECT_NE(atom, "2:'t' 2:'s' 3:'a' 4:'s'");
}

TEST_F(RuleFiles, RecompileThatCannotWriteKeepsTheRules) {
  EnterAll({"[] one", "][ ts =#", "ts --> s"});
  std::filesystem::create_directory(s.dir.path() / "_RVLTMP.RVK");
  const auto texts = Texts();
  s.in.state.LineOk = true;
  RecompileBeforeDerivation(s.in);
  EXPECT_FALSE(s.in.state.LineOk);
  EXPECT_TRUE(Shows("** Present State of Rules and Matrix is Inconsistent! **")) << s.ScreenText();
  EXPECT_EQ(Texts(), texts);
}

TEST(RuleFilesSession, ExitSavesTypedRulesToTheTemporaryFile) {
  Session s;
  s.keys.TypeLine("[] typed");
  s.keys.TypeLine("X");
  s.keys.Type("y");     // Rules Edited But Not Saved. Save?
  s.keys.TypeLine("");  // Enter File Name: RETURN
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.RVK"), "[] typed\r\n");

  // With the temporary file present, RETURN at its overwrite question writes over it.
  Session t;
  t.dir.WriteFile("_RVLTMP.RVK", "[] older\r\n");
  t.keys.TypeLine("[] typed");
  t.keys.TypeLine("X");
  t.keys.Type("y");
  t.keys.TypeLine("");
  t.keys.TypeLine("");
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.dir.ReadFile("_RVLTMP.RVK"), "[] typed\r\n");
  EXPECT_EQ(t.dir.ReadFile("_RVLTMP.RV1"), "[] older\r\n");
}

TEST(RuleFilesSession, ExitAfterAnEditOfALoadedSetSavesUnderItsName) {
  // The definition makes the derivation recompile first, which must not forget that the
  // rules were changed.
  testing::LineSession s({"L/SET", "][ dz =#", "<<kata", "X", "y"});
  s.dir.WriteFile("set.rvk", "][ ts =#\r\n");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.dir.ReadFile("set.rvk"), "][ ts =#\r\n][ dz =#\r\n") << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("SET.RV1"), "][ ts =#\r\n");
}

}  // namespace
}  // namespace ravek
