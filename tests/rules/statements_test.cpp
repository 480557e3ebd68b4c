// Statement entry: classification, declarations, directives, loops, blocks, remarks,
// conditions with the "where" form, and the "Rec: " correction of refused lines.
#include <gtest/gtest.h>

#include "engine/conditions.h"
#include "rules_fixture.h"

namespace ravek::testing {
namespace {

// Types lines into the interpreter and checks what each one became: its kind, its stored text, its
// compiled elements and the message it raised. A line goes in through Enter, which reports whether
// the store grew by one statement. The table tests run their rows in one session, so they empty
// the store and the message history between rows. Keys have to be queued before Enter is called,
// because a refused line opens the "Rec: " prompt within that same call. The small matrix decides
// which names compile as phonemes and features.
class StatementsTest : public RulesTest {
 protected:
  StatementsTest() { WithMatrix(); }
};

// One row of the table. For a refused line the kind is not compared, so its 0 is just a filler. A
// stored line can still raise a message: "/[gen 0" is kept as a remark and reports 28.
struct StatementCase {
  const char* line;
  bool stored;
  int kind;
  int message;       // newest message, 0 for none
  const char* text;  // stored text, nullptr for the line as typed
};

TEST_F(StatementsTest, ClassificationTable) {
  const StatementCase cases[] = {
      // Declarations: the first keyword of the table order wins, anywhere behind "][".
      {"][ skp- ssc+", true, KindSkipPlainOff, 0, nullptr},
      {"][ ssc+ skp+", true, KindSkipPlainOn, 0, nullptr},
      {"][ssc+", true, KindStrictCycleOn, 0, nullptr},
      {"][ ssc-", true, KindStrictCycleOff, 0, nullptr},
      {"][ atdf+ ats+", true, KindCycleOuterOnlyOn, 0, nullptr},
      {"][ atdf-", true, KindCycleOuterOnlyOff, 0, nullptr},
      {"][ ats+", true, KindCycleInnermostOn, 0, nullptr},
      {"][ ats-", true, KindCycleInnermostOff, 0, nullptr},
      {"][ rbi! now", true, KindRebuildBrackets, 0, nullptr},
      {"][ dbc+", true, KindCycleRebuildOn, 0, nullptr},
      {"][ dbc-", true, KindCycleRebuildOff, 0, nullptr},
      {"][ mcpi+", true, KindCyclePeripheryOn, 0, nullptr},
      {"][ mcpi-", true, KindCyclePeripheryOff, 0, nullptr},
      {"  ][ skp+", true, KindSkipPlainOn, 0, nullptr},
      {"][ nothing", false, 0, 29, nullptr},
      {"][", false, 0, 29, nullptr},
      // Cyclic category labels.
      {"][ cyc cat: [N", true, KindCyclicLabel, 0, nullptr},
      {"][ CYC CAT: [", true, KindCyclicCategory, 0, nullptr},
      {"][ the cyclic category: [V", true, KindCyclicLabel, 0, nullptr},
      {"][ CAT CYC: [N", false, 0, 29, nullptr},
      {"][ cyc cat: N", false, 0, 29, nullptr},
      {"][cyccat:[N", true, KindCyclicLabel, 0, nullptr},
      // Directives.
      {"/[ hide", true, KindHide, 0, nullptr},
      {"/[ show 'now %n", true, KindShow, 0, nullptr},
      {"/[ step", true, KindStep, 0, nullptr},
      {"/[ run", true, KindRun, 0, nullptr},
      {"/[ gen 3", true, KindRemark, 0, "/[gen3"},
      {"/[gen 0", true, KindRemark, 28, "/[gen0"},
      {"/[ show and hide", true, KindHide, 0, nullptr},
      {"/[ walk", false, 0, 29, nullptr},
      // Loops and blocks.
      {"[>", true, KindIterativeLoop, 0, "[>Iter"},
      {"[> iter", true, KindIterativeLoop, 0, nullptr},
      {"[> twice", true, KindIterativeLoop, 0, "[> twiceIter"},
      {"[> SYN CYC", true, KindCyclicLoop, 0, nullptr},
      {"[> syntactic cycle", true, KindCyclicLoop, 0, nullptr},
      {"<] end", true, KindLoopEnd, 0, nullptr},
      {"{[ block", true, KindBlockStart, 0, nullptr},
      {"]} end", true, KindBlockEnd, 0, nullptr},
      // Remarks win over everything.
      {"[] a --> b", true, KindRemark, 0, nullptr},
      {"a --> b [] c", true, KindRemark, 0, nullptr},
      {"][ skp+ []", true, KindRemark, 0, nullptr},
      // Conditions.
      {"** #", true, KindStopCondition, 0, nullptr},
      {"-i* {+nas}", true, KindNegativeInput, 0, nullptr},
      {"+i* a", true, KindPositiveInput, 0, nullptr},
      {"-o* a", true, KindNegativeOutput, 0, nullptr},
      {"+v*2 a", true, KindPositiveVariable, 0, nullptr},
      {"-v*9 a", true, KindNegativeVariable, 0, nullptr},
      {"+v* ab c", false, 0, 35, nullptr},
      {"+v*0 a", false, 0, 36, nullptr},
      {"+v*12 a", false, 0, 36, nullptr},
      {"+v*2", false, 0, 35, nullptr},
      // A brace group without an arrow continues the rule above.
      {"{| a |}", true, KindContinuation, 0, nullptr},
      // Nothing recognisable.
      {"hello", false, 0, 29, nullptr},
      {"=? a", false, 0, 29, nullptr},
  };
  for (const StatementCase& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    // This has to follow ClearRuleStore, which itself leaves 82 as the newest message. The other
    // way round, LastMessage would return 82 for rows that expect 0.
    ClearMessages();
    bool stored = Enter(c.line);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(LastMessage(), c.message);
    // Last reads the entry numbered Count, which after a refusal on the emptied store is no
    // statement at all. Hence kind and text are compared just for lines that were really stored.
    if (stored && c.stored) {
      EXPECT_EQ(Last().Kind, c.kind);
      EXPECT_EQ(LastText(), c.text ? c.text : c.line);
      // The input line has to end up equal to the stored text, including what entry adds or drops:
      // "[>" becomes "[>Iter" in both places, and "/[ gen 3" becomes "/[gen3".
      EXPECT_EQ(S(s.in.state.InputLine), LastText());
    }
  }
}

TEST_F(StatementsTest, VariableConditionsKeepTheirIndex) {
  ASSERT_TRUE(Enter("+v*7 {+voc}"));
  EXPECT_EQ(Last().ConditionVariable, 7);
  // The condition compiles into part 3. Feature 1, voc, is the top bit of the first byte, so
  // "+voc" sets 80 in the value and 80 in the mask.
  EXPECT_EQ(LastElements(), "3:{800000/800000}");
  ASSERT_TRUE(Enter("-i* a"));
  // A condition without a variable stores 0, so the 7 of the statement before must not carry over.
  EXPECT_EQ(Last().ConditionVariable, 0);
}

TEST_F(StatementsTest, CyclicLabelKeepsItsLabelOnly) {
  ASSERT_TRUE(Enter("][ cyc cat: [N"));
  // The words up to the colon stay in the text but yield no elements. "N" is not in the matrix and
  // becomes a literal, while "n" below is a phoneme.
  EXPECT_EQ(LastElements(), "3:'[' 3:'N'");
  EXPECT_EQ(LastText(), "][ cyc cat: [N");
  ASSERT_TRUE(Enter("][ cyc cat: [n"));
  EXPECT_EQ(LastElements(), "3:'[' 3:/n/");
}

TEST_F(StatementsTest, CyclicLoopSetsCyclicMode) {
  ASSERT_TRUE(Enter("[> ITER"));
  // The mode follows the loop start as soon as it is entered, without any run of the rules. The
  // iterative loop leaves it off, which shows that the cyclic one turns it on.
  EXPECT_FALSE(Store().CyclicMode);
  ASSERT_TRUE(Enter("[> SYN CYC"));
  EXPECT_TRUE(Store().CyclicMode);
}

TEST_F(StatementsTest, GenerationDirectiveSetsBackupsAtOnce) {
  ASSERT_TRUE(Enter("/[ gen 3"));
  // The setting is held as the digit character, not as the number 3. The refused 0 below leaves
  // that character in place.
  EXPECT_EQ(s.in.state.BackupGenerations, '3');
  s.in.state.LineOk = true;
  ASSERT_TRUE(Enter("/[gen 0"));
  EXPECT_EQ(s.in.state.BackupGenerations, '3');
  EXPECT_FALSE(s.in.state.LineOk);  // "Bad Parameters" stops a load after the line
  EXPECT_TRUE(s.in.state.RuleOk);
}

// The rewriting is called directly here, without entering a statement. "where not 3 contains
// {+voc}" gives the sign "-", the index 3 and the text behind "contains". The word "not" is found
// inside other words too, so "snot" makes the condition negative. Of the digits at most two are
// taken: 123 becomes 12.
TEST_F(StatementsTest, WhereConditionRewrites) {
  struct Case {
    const char* line;
    const char* rewritten;
  } cases[] = {
      {"where 2 contain a", "+v*2 a"},
      {"where not 3 contains {+voc}", "-v*3 {+voc}"},
      {"where 1 contain snot", "-v*1 snot"},
      {"where 12 contain a", "+v*12 a"},
      {"where 123 contain a", "+v*12 a"},
      {"where contain a", "contain a"},          // no digit: only the deletion
      {"where 2 has a", "2 has a"},              // no "contain"
      {"where 2 contain", "+v*2 2 contain"},     // nothing behind: not cut
      {"what 2 contain a", "what 2 contain a"},  // no "where"
      {"a where 2 contain a", "a where 2 contain a"},
      {"wh", "wh"},
  };
  for (const Case& c : cases) {
    Text line = T(c.line);
    RewriteWhereCondition(line);
    EXPECT_EQ(S(line), c.rewritten) << c.line;
  }
}

// The rewritten form decides the outcome, but the stored text remains the line as typed. "where 12
// contain a" turns into "+v*12 a" and gets message 36, just as that line does in the
// classification table. "where 2 has a" merely loses its "where", matches nothing and gets 29.
TEST_F(StatementsTest, WhereConditionsAsStatements) {
  struct Case {
    const char* line;
    bool stored;
    int kind;
    int variable;
    int message;
  } cases[] = {
      {"where 2 contain a", true, KindPositiveVariable, 2, 0},
      {"where not 3 contains {+voc}", true, KindNegativeVariable, 3, 0},
      {"where 1 contain snot", true, KindNegativeVariable, 1, 0},
      {"where 12 contain a", false, 0, 0, 36},
      {"where 2 has a", false, 0, 0, 29},
      {"where 4 contain a ...", false, 0, 0, 47},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    ClearMessages();
    EXPECT_EQ(Enter(c.line), c.stored);
    EXPECT_EQ(LastMessage(), c.message);
    if (c.stored && Store().Count() == 1) {
      EXPECT_EQ(Last().Kind, c.kind);
      EXPECT_EQ(Last().ConditionVariable, c.variable);
      EXPECT_EQ(LastText(), c.line);
    }
  }
}

TEST_F(StatementsTest, RefusedLineCorrectedAtRec) {
  // The prefilled line is cleared from its end and the correction typed.
  s.keys.Push(ExtendedKey(scan::kEnd));
  // The refused line has 16 characters, so 16 backspaces empty it. The End key has to come first
  // because the prompt opens with the cursor inside "{+vox}", and backspaces from there would
  // leave the tail standing.
  for (int i = 0; i < 16; ++i) s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.TypeLine("x --> y");
  EXPECT_TRUE(Enter("x --> {+vox} / a"));
  EXPECT_EQ(LastText(), "x --> y");
  // The correction also replaces the input line, so a caller that reads it afterwards sees what
  // was stored and not what was first typed.
  EXPECT_EQ(S(s.in.state.InputLine), "x --> y");
  EXPECT_TRUE(s.in.state.LineOk);
  EXPECT_TRUE(ScreenHas("Rec: "));
}

TEST_F(StatementsTest, RecPutsTheCursorWhereReadingStopped) {
  // "@" typed at "Rec: " lands where the cursor stood; the corrected line is the newest
  // of the history (Esc then leaves the second "Rec: ").
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x --> {+vox} / a __", "x --> {+@vox} / a __"},
      {"x --> y / {+voc  %cons} __", "x --> y / {+voc  @%cons} __"},
      {"-o*  a {+vox}", "-o*  a {+@vox}"},
      {"a b ==> 2, {+voc}, 1", "a b ==> 2, @{+voc}, 1"},
      {"{+hi} --> y", "{+@hi} --> y"},
      // Refused once the whole line was read: after its end.
      {"x --> y __ z", "x --> y __ z@"},
  };
  for (const auto& [line, marked] : cases) {
    s.keys.Type("@");
    s.keys.Push(PlainKey(kKeyReturn));
    s.keys.Push(PlainKey(kKeyEscape));
    // The "@" does not make the line valid, so Return brings a second refusal and a second prompt,
    // which Esc leaves. Nothing is stored, and the loop can go on without clearing the store.
    EXPECT_FALSE(Enter(line)) << line;
    EXPECT_EQ(S(TextView(s.in.editor.LineHistory.data())), marked) << line;
    // An empty queue proves that both prompts opened: the first took "@" and Return, the second
    // took Esc.
    EXPECT_EQ(s.keys.Remaining(), 0u) << line;
  }
}

// The literals are split behind \xe0 because the letters "bac" of "back" are hexadecimal digits
// and would otherwise be read as part of the escape.
TEST_F(StatementsTest, TextbookBundlesAreOfferedInBraces) {
  // The line is refused with the corrected bundle in the message; RETURN at "Rec: " takes
  // the corrected line.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"g --> [+cont, \xe0"
       "back] / [+voc, \xe0"
       "back] __ #",
       "g --> {+cont \xe0"
       "back} / {+voc \xe0"
       "back} __ #"},
      {"a --> {-voi, +cont} / __ #", "a --> {-voi +cont} / __ #"},
      {"-i* [-\xe0"
       "back]",
       "-i* {-\xe0"
       "back}"},
  };
  for (const auto& [line, corrected] : cases) {
    // Without this, a message left from the line before could satisfy the screen check below.
    s.in.screen.ClearScreen();
    // Return alone is enough here because the prompt is prefilled with the corrected line, which
    // differs from the refused one. Where the two are equal, Return gives up.
    s.keys.Push(PlainKey(kKeyReturn));
    EXPECT_TRUE(Enter(line)) << line;
    EXPECT_EQ(LastText(), corrected);
    // The expected text is cut from the first "{" to the first "}" inclusive. For a line with two
    // bundles, the check covers the first of them.
    EXPECT_TRUE(ScreenHas(
        "Feature Bundles Are Written in Braces Without Commas: " +
        corrected.substr(corrected.find('{'), corrected.find('}') - corrected.find('{') + 1)))
        << s.ScreenText();
  }
  // Brackets of constituents, commas of index rules and names that are no features are
  // left alone.
  for (std::string line : {"a --> i / [ __", "a --> i / [+a] __", "a b ==> 2, 1"}) {
    // The refusals above may have left 94 as the newest message, which would make the check below
    // fail for a line that was accepted.
    ClearMessages();
    EXPECT_TRUE(Enter(line)) << line;
    EXPECT_NE(LastMessage(), 94) << line;
    EXPECT_EQ(LastText(), line);
  }
}

TEST_F(StatementsTest, UnchangedLineAtRecGivesUp) {
  // Return on an unaltered line ends the entry. Trying the same line again would only bring the
  // same refusal.
  s.keys.Push(PlainKey(kKeyReturn));
  EXPECT_FALSE(Enter("x --> y __ z"));
  EXPECT_EQ(Store().Count(), 0);
  EXPECT_EQ(s.keys.Remaining(), 0u);
  EXPECT_FALSE(s.in.state.LineOk);
}

TEST_F(StatementsTest, AbandonedLineAtRecGivesUp) {
  s.keys.Push(PlainKey(kKeyEscape));
  s.keys.TypeLine("a --> b");  // never read
  EXPECT_FALSE(Enter("x --> y __ z"));
  EXPECT_EQ(Store().Count(), 0);
  // The 7 characters of "a --> b" and its Return are still queued, so Esc ended the entry without
  // opening another prompt.
  EXPECT_EQ(s.keys.Remaining(), 8u);
}

TEST_F(StatementsTest, RecIsOfferedWhileLoadingToo) {
  s.in.state.LoadingQuiet = true;
  s.keys.Push(ExtendedKey(scan::kEnd));
  // "x --> y __ z" has 12 characters, so these backspaces empty it.
  for (int i = 0; i < 12; ++i) s.keys.Push(PlainKey(kKeyBackspace));
  s.keys.TypeLine("x --> y");
  EXPECT_TRUE(Enter("x --> y __ z"));
  EXPECT_EQ(LastText(), "x --> y");
}

TEST_F(StatementsTest, DefinitionsMarkRecompilationUnlessLoading) {
  ASSERT_TRUE(Enter("a --> b"));
  EXPECT_FALSE(s.in.state.DefinitionsChanged);
  ASSERT_TRUE(Enter("][ ts dz =#"));
  EXPECT_TRUE(s.in.state.DefinitionsChanged);
  // Entering a statement does not take the flag back, so it is reset by hand. Otherwise the next
  // definition would seem to set it even if it did not.
  s.in.state.DefinitionsChanged = false;
  ASSERT_TRUE(Enter("][ V == {+voc}"));
  EXPECT_TRUE(s.in.state.DefinitionsChanged);
  s.in.state.DefinitionsChanged = false;
  s.in.state.LoadingQuiet = true;
  ASSERT_TRUE(Enter("][ W == {-voc}"));
  EXPECT_FALSE(s.in.state.DefinitionsChanged);
}

TEST_F(StatementsTest, LongLinesAreCutToALine) {
  std::string line = "[] " + std::string(300, 'x');
  EXPECT_TRUE(Enter(line));
  // The 303 typed characters are cut to 245 and the line is still accepted. The store's capacity
  // tests rely on 245 as the length of a full line.
  EXPECT_EQ(Last().TextLength, 245);
}

}  // namespace
}  // namespace ravek::testing
