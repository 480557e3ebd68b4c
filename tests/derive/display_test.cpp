// The derivation display: the rule lines and forms on the screen and in the transcript,
// their columns and colours, the wrap of long statements, the "show" texts and the stepping
// prompt with its keys.
#include "shell/display.h"

#include <gtest/gtest.h>

#include "console/text_output.h"
#include "derive_fixture.h"
#include "shell/transcript.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

// Positions are given as column first, then row, both counted from 1 on a screen of 25 rows. Most
// tests here derive a form, then compare the rows from the last "Base Form:" row down, and look at
// single cells where the colour matters.
class DisplayTest : public DeriveTest {
 protected:
  // Runs the transcript command as if its line had been typed. Call it before Derive, since the
  // tests expect the derivation's lines in the file.
  void OpenTranscript() {
    s.in.state.TranscriptFileName = "TRANS.TXT";
    s.in.state.InputLine = T("t");
    TranscriptCommand(s.in);
    ASSERT_TRUE(s.in.state.TranscriptOpen);
  }
  // The transcript after closing it, from the first "Base Form:" on.
  std::string Transcript() {
    // The file is closed before it is read, so a test calls this once, after its last derivation.
    // Without a "Base Form:" the whole text comes back, which makes a failed comparison readable.
    CloseTranscript(s.in);
    std::string t = s.dir.ReadFile("TRANS.TXT");
    size_t at = t.find("Base Form:");
    return at == std::string::npos ? t : t.substr(at);
  }
  uint8_t Attr(int column, int row) const { return s.in.screen.At(column, row).attr; }
  // The rows of the last derivation, from its "Base Form:" row down, trimmed.
  std::vector<std::string> Rows() const {
    // The last matching row wins, so an earlier derivation still on the screen is passed over.
    // With no match first stays 0 and the loop below adds nothing, giving an empty result.
    int first = 0;
    for (int r = 1; r <= 25; ++r)
      if (s.in.screen.RowTrimmed(r).rfind("Base Form:", 0) == 0) first = r;
    std::vector<std::string> rows;
    // Blank rows at the end are dropped, but blank rows in between stay; the wrap test counts on
    // one of those.
    for (int r = first; r >= 1 && r <= 25; ++r) rows.push_back(s.in.screen.RowTrimmed(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

// Cell attributes as in PC text mode: the high half of the byte is the background, the low half
// the foreground. 0x70 is thus dark text on a light ground.
constexpr uint8_t kPromptAttr = 0x70;
constexpr uint8_t kNormalAttr = 0x0F;
constexpr uint8_t kItalicAttr = 0x09;
constexpr uint8_t kDimAttr = 0x07;
constexpr uint8_t kHiddenAttr = 0x6E;

// A rule line has the statement number right-aligned in columns 1 to 3, the colon in 4, a blank in
// 5 and the text from 6. The form starts at column 35, after 34 characters.
TEST_F(DisplayTest, RuleLinesAndFormsAtTheDerivedFormColumn) {
  Rules({"a --> e", "p --> b"});
  Derive("pa");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Base Form:                        pa",
                        "  1: a --> e                      pe",
                        "  2: p --> b                      be",
                    }));
  int row = s.FindRow("  1: a --> e");
  EXPECT_EQ(Attr(1, row - 1), kPromptAttr);
  EXPECT_EQ(Attr(3, row), kItalicAttr);
  EXPECT_EQ(Attr(4, row), kItalicAttr);
  EXPECT_EQ(Attr(5, row), 0x00);      // the blank in black on black
  EXPECT_EQ(Attr(6, row), kDimAttr);  // applied-rule colours
  EXPECT_EQ(Attr(35, row), kNormalAttr);
}

TEST_F(DisplayTest, EmptyRuleStoreShowsTheBaseFormAndTheClosingLine) {
  Derive("pa");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Base Form:                        pa"}));
  // Rows() drops trailing blanks, so the blank line after the base form and the cursor's return to
  // column 1 need checks of their own.
  EXPECT_EQ(s.Row(24), "");
  EXPECT_EQ(s.in.screen.CursorColumn(), 1);
}

// Switching the rule display off removes number and text, but each application still gets its row
// with the form at column 35.
TEST_F(DisplayTest, NoRuleLinesWhenAppliedRulesAreNotShown) {
  s.in.state.AppliedRuleDisplay = false;
  Rules({"a --> e", "p --> b"});
  Derive("pa");
  EXPECT_EQ(Rows(), (std::vector<std::string>{
                        "Base Form:                        pa",
                        "                                  pe",
                        "                                  be",
                    }));
}

TEST_F(DisplayTest, LongStatementsWrapAfterEvery74thCharacter) {
  const std::string head = "a --> e /";
  // 9 + 139 + 2 = 150 characters, which split into 74, 74 and 2. The first row trims to the head,
  // the second is all blanks, and the third holds "__" after an indent of 5. That makes 7 columns,
  // so 27 blanks lead up to the form at column 35.
  const std::string rule150 = head + std::string(139, ' ') + "__";
  ASSERT_EQ(rule150.size(), 150u);
  Rules({rule150});
  Derive("a");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "  1: " + head);
  EXPECT_EQ(rows[2], "");
  EXPECT_EQ(rows[3], "     __" + std::string(27, ' ') + "e");

  // 9 + 63 + 2 = 74 fills one row exactly, so no empty continuation row may follow. The form takes
  // the next row because the rule line has already passed column 35.
  const std::string rule74 = head + std::string(63, ' ') + "__";
  ASSERT_EQ(rule74.size(), 74u);
  // Starts the numbering again, so that this rule is also statement 1.
  ClearRuleStore(s.in);
  Rules({rule74});
  Derive("a");
  rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "  1: " + rule74);
  EXPECT_EQ(rows[2], "                                  e");
}

TEST_F(DisplayTest, FormGoesToANewLineWhenTheRuleLineReachesItsColumn) {
  // 9 + 24 + 2 = 35 characters; with the 5 of the number the line ends at column 40, beyond the
  // form's column.
  const std::string rule35 = "a --> e /" + std::string(24, ' ') + "__";
  ASSERT_EQ(rule35.size(), 35u);
  Rules({rule35});
  Derive("a");
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"Base Form:                        a", "  1: " + rule35,
                                      "                                  e"}));
}

TEST_F(DisplayTest, TranscriptGetsTheSameLinesWithoutColours) {
  OpenTranscript();
  s.in.state.PadSymbols = true;
  Rules({"a --> e / th __"});
  Derive("tha");
  EXPECT_NE(s.FindRow("Base Form:                        th a"), 0) << s.ScreenText();
  // The transcript sets the form one column further right than the screen: 10 + 25 and 20 + 15
  // both put 35 characters before it, against 34 on the screen.
  EXPECT_EQ(Transcript(), "Base Form:" + std::string(25, ' ') + "th a\r\n" +
                              "  1: a --> e / th __" + std::string(15, ' ') + "th e\r\n\r\n");
}

TEST_F(DisplayTest, TranscriptStartsEachDerivationWithAStampLine) {
  OpenTranscript();
  Derive("pa");
  CloseTranscript(s.in);
  // Read directly, since Transcript() would cut off the stamp, which stands before "Base Form:".
  std::string t = s.dir.ReadFile("TRANS.TXT");
  EXPECT_NE(t.find("\r\n-*- Date: "), std::string::npos) << t;
  EXPECT_NE(t.find(" -*-\r\n\r\nBase Form:"), std::string::npos) << t;
}

// The show text leaves its line open, so the rule line has to end it first, on the screen as well
// as in the file.
TEST_F(DisplayTest, TranscriptLineEndBeforeARuleLineAfterAShowText) {
  OpenTranscript();
  Rules({"/[ show 'x", "a --> e"});
  Derive("a");
  std::string t = Transcript();
  EXPECT_NE(t.find("x\r\n  2: a --> e"), std::string::npos) << t;
  int row = s.FindRow("  2: a --> e");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s.Row(row - 1), "x");
}

TEST_F(DisplayTest, RuleContinuationsAreShownWithTheirRule) {
  OpenTranscript();
  // A continuation is stored as a statement with its own number. The 13 blanks match the length of
  // "a --> e / __ ", which puts the two braces under each other; the form follows on the last of
  // these lines.
  Rules({"a --> e / __ {|p|}", std::string(13, ' ') + "{|m|}"});
  Derive("am");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Base Form:                        am",
                                              "  1: a --> e / __ {|p|}",
                                              "  2:              {|m|}           em"}));
  std::string t = Transcript();
  EXPECT_NE(t.find("  1: a --> e / __ {|p|}\r\n  2:              {|m|}"), std::string::npos) << t;
}

TEST_F(DisplayTest, ShowCodes) {
  OpenTranscript();
  // %d and %i become labels, %r becomes 1, %% a percent sign, %l a new line and %f the form at its
  // column. %cp and %cn switch the colour without printing; %cq prints nothing and leaves G in the
  // colour of F.
  Rules({"/[ show 'A%dB%iC%r%%D%l%cpE%cnF%cqG%f"});
  Derive("pa");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u) << s.ScreenText();
  EXPECT_EQ(rows[1], "ADerived Form:BIntermediate:C1%D");
  EXPECT_EQ(rows[2], "EFG                               pa");
  int row = s.FindRow("EFG");
  EXPECT_EQ(Attr(1, row), kPromptAttr);
  EXPECT_EQ(Attr(2, row), kNormalAttr);
  EXPECT_EQ(Attr(3, row), kNormalAttr);
  std::string t = Transcript();
  EXPECT_NE(t.find("ADerived Form:BIntermediate:C1%D\r\nEFG" + std::string(32, ' ') + "pa\r\n"),
            std::string::npos)
      << ::testing::PrintToString(t);
}

TEST_F(DisplayTest, PhonemesOnlyOnceAndShowWithoutTextOnlySwitchesTheDisplayOn) {
  Rules({"/[ show '%P", "a --> e"});
  Derive("p#a");
  std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 3u) << s.ScreenText();
  // The boundary "#" is left out here, while the rule line below shows the form with it.
  EXPECT_EQ(rows[1], std::string(34, ' ') + "pa");
  EXPECT_EQ(rows[2], "  2: a --> e                      p#e");

  ClearRuleStore(s.in);
  // Statement 2 applies unseen: without its e, statement 4 would have nothing to change.
  Rules({"/[ hide", "a --> e", "/[ show", "e --> i"});
  Derive("a");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Base Form:                        a",
                                              "  4: e --> i                      i"}));
}

TEST_F(DisplayTest, CycledConstituentShownWithTheRestHidden) {
  Rules({"[> syn cyc", "a --> i", "** i", "<]"});
  Derive("[[a][a]]");
  int row = s.FindRow("  2: a --> i");
  ASSERT_NE(row, 0) << s.ScreenText();
  // The text starts at column 35, so "[[a][i]]" covers columns 35 to 42 and the cycled "[i]"
  // columns 39 to 41.
  EXPECT_EQ(s.Row(row).substr(34), "[[a][i]]");
  EXPECT_EQ(Attr(35, row), kHiddenAttr);  // "[" of the whole form
  EXPECT_EQ(Attr(38, row), kHiddenAttr);  // "]" of the first constituent
  EXPECT_EQ(Attr(39, row), kDimAttr);     // the cycled constituent's "[" (skipped boundary)
  EXPECT_EQ(Attr(40, row), kNormalAttr);  // i
  EXPECT_EQ(Attr(42, row), kHiddenAttr);
}

// Calls ShowStatement without a derivation. In mode "S" a rule's text has the normal colour, where
// a derivation shows an applied rule dimmed.
TEST_F(DisplayTest, ListingModeColoursByKind) {
  int lines = 0;
  s.in.screen.MoveCursor(1, 25);
  ShowStatement(s.in, KindHide, 7, U"/[ hide", lines, 'S');
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(s.Row(25), "  7: /[ hide");
  EXPECT_EQ(Attr(6, 25), kDimAttr);
  ShowStatement(s.in, KindRule, 123, Text(75, 'x'), lines, 'S');
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(s.Row(24), "123: " + std::string(74, 'x'));
  EXPECT_EQ(s.Row(25), "     x");
  EXPECT_EQ(Attr(7, 24), kNormalAttr);
  // With applied rules hidden, mode "D" writes nothing; mode "S" still lists.
  s.in.state.AppliedRuleDisplay = false;
  // Scrolls to an empty bottom row first, so that text written by the mode "D" call would show up
  // there.
  s.in.screen.LineEnd();
  ShowStatement(s.in, KindRule, 3, U"a --> e", lines, 'D');
  EXPECT_EQ(s.Row(25), "");
}

// A keyboard that answers the stepping prompt from a script and remembers the prompt row
// as it stood at each key.
class PromptKeys : public Keyboard {
 public:
  PromptKeys(std::vector<Key> keys, bool line_mode) : keys_(keys), line_mode_(line_mode) {}
  // Set after construction, because the interpreter that owns the screen needs the keyboard first.
  // Until then ReadKey records no prompts.
  void Watch(const TextScreen* screen) { screen_ = screen; }
  bool LineMode() const override { return line_mode_; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> ReadKey() override {
    // Recorded before the key is looked up, so a read past the end of the script still adds a
    // prompt, although Used() does not grow.
    if (screen_ != nullptr) prompts.push_back(screen_->RowTrimmed(25));
    if (next_ >= keys_.size()) return std::nullopt;
    return keys_[next_++];
  }
  std::optional<Text> ReadLine() override { return std::nullopt; }
  size_t Used() const { return next_; }
  std::vector<std::string> prompts;

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
  bool line_mode_;
  const TextScreen* screen_ = nullptr;
};

struct SteppingRun {
  std::string surface;
  std::vector<std::string> prompts;
  size_t keys_used = 0;
  uint8_t italic_attr = 0;
};

// Runs one derivation under a scripted keyboard, with "@" standing for F1. It builds its own
// interpreter because the keyboard is passed to the constructor; the objects passed in are
// declared earlier and so outlive it.
SteppingRun Step(const std::string& keys, bool line_mode = false) {
  std::vector<Key> k;
  for (char c : keys) k.push_back(c == '@' ? ExtendedKey(scan::kF1) : PlainKey(c));
  PromptKeys keyboard(k, line_mode);
  TempDir dir;
  DosFiles files(dir.path().string());
  Interpreter in(keyboard, files, {});
  keyboard.Watch(&in.screen);
  ClearRuleStore(in);
  ClearInventory(in);
  LoadDeriveMatrix(in.inventory);
  in.screen.MoveCursor(1, 25);
  // The rules form a chain from a over e and i to u, so the surface form tells how many of them
  // applied before stepping ended.
  for (const char* line : {"/[ step", "a --> e", "e --> i", "i --> u"}) {
    in.state.InputLine = T(line);
    ProcessStatement(in);
  }
  in.state.InputLine = T("a");
  DeriveBaseForm(in);
  SteppingRun run;
  run.surface = S(in.derive.DerivedText.substr(2));
  run.prompts = keyboard.prompts;
  run.keys_used = keyboard.Used();
  return run;
}

TEST(Stepping, PromptText) {
  SteppingRun run = Step("l");
  ASSERT_EQ(run.prompts.size(), 1u);
  // Statement 1 is the step directive, so the first stop is before statement 2. Leap then ends the
  // prompting, which leaves a single prompt.
  EXPECT_EQ(run.prompts[0], "Stepping to: 2 Step Hop Leap Quit ?:");
}

// The count of used keys shows where prompting stopped: "lzz" leaves both z unread. In "hsss" the
// h is taken before statement 2, the first s at the hop prompt when that rule matches, and the
// other two before statements 3 and 4, making 4 keys.
TEST(Stepping, Keys) {
  struct Row {
    std::string keys;
    std::string surface;
    size_t used;
  };
  const std::vector<Row> rows = {
      {"sss", "u", 3},
      {"   ", "u", 3},
      {"SsS", "u", 3},
      // Other keys are ignored.
      {"x@\rsss", "u", 6},
      // Leap: no more prompts.
      {"lzz", "u", 1},
      // Quit before a rule: it does not apply.
      {"q", "a", 1},
      {"sQ", "e", 2},
      // Hop: the prompt comes again after the next rule that applies, with stepping on.
      {"hsss", "u", 4},
      {"Hsss", "u", 4},
      // Quit at the hop prompt: the rule that matched is not applied.
      {"hq", "a", 2},
      {"hsq", "e", 3},
      // The end of input steps on.
      {"", "u", 0},
  };
  for (const Row& r : rows) {
    SteppingRun run = Step(r.keys);
    EXPECT_EQ(run.surface, r.surface) << r.keys;
    EXPECT_EQ(run.keys_used, r.used) << r.keys;
  }
}

// Each carriage return counts as a step here, whereas the key table above has it ignored outside
// line mode. Two steps turn a into e and then i, and q stops before the last rule.
TEST(Stepping, InLineModeAnEmptyLineSteps) {
  SteppingRun run = Step("\r\rq", true);
  EXPECT_EQ(run.surface, "i");
  EXPECT_EQ(run.keys_used, 3u);
}

}  // namespace
}  // namespace ravek::testing
