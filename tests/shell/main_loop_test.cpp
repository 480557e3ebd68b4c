// The shell spine end to end: title screen, prompt, line classification, restart and exit,
// attention messages and the suppression of messages while loading.
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "console/text_output.h"
#include "shell/messages.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Session;

// Row of the closing picture's first grid line after X: 24 blanks and the pattern.
const std::string kClosingFirst = std::string(24, ' ') + "    #     #         " + "    #     #";

TEST(MainLoop, TitleScreenThenPromptThenClosingPictureAtEnd) {
  Session s;
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  // The closing picture's eight lines end on rows 16..23 (then the screen ends on row 25).
  EXPECT_NE(s.FindRow("# # # # # # # #     # # # # # # # #"), 0) << s.ScreenText();
  // The typed line is still on the screen, so the closing picture is written below it without
  // clearing.
  EXPECT_NE(s.FindRow("Rvl: X"), 0) << s.ScreenText();
}

TEST(MainLoop, TitleScreenLayout) {
  Session s;
  // FreshStart draws the title screen without entering the prompt loop, so the rows can be checked
  // before anything scrolls.
  FreshStart(s.in);
  EXPECT_EQ(s.Row(23), "     Type ? for help");
  EXPECT_EQ(s.Row(24), "     Type ?/distribution for conditions");
  // Column 6 is the first character after the five blanks of the indent.
  EXPECT_EQ(s.in.screen.At(6, 23).attr, 10);  // light green on black
  // Banner in yellow '#' from row 4, column 15.
  EXPECT_EQ(s.in.screen.At(15, 4).ch, '#');
  EXPECT_EQ(s.in.screen.At(15, 4).attr, 14);
  // The empty rows 3 and 10 bound the banner, which fills rows 4 to 9.
  EXPECT_EQ(s.Row(3), "");
  EXPECT_NE(s.Row(9), "");
  EXPECT_EQ(s.Row(10), "");
  EXPECT_EQ(s.in.screen.CursorColumn(), 1);
  EXPECT_EQ(s.in.screen.CursorRow(), 25);
}

TEST(MainLoop, EmptyLinesAndUnknownLettersDoNothing) {
  Session s;
  s.keys.TypeLine("");
  s.keys.TypeLine("q");
  s.keys.TypeLine("Z");
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  // Unknown letters are passed over without an attention message. The echoed "q" checked next
  // shows that the line was really read.
  EXPECT_EQ(s.FindRow("Atn:"), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("Rvl: q"), 0);
}

TEST(MainLoop, RestartShowsTitleAgainAndResetsSettings) {
  Session s;
  s.keys.TypeLine("//DFI50");
  s.keys.TypeLine("///");
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  // The 50 set before the restart is gone and the default of 35 is back.
  EXPECT_EQ(s.in.state.DerivedFormColumn, 35);
}

TEST(MainLoop, EndOfInputActsAsExit) {
  Session s;
  EXPECT_EQ(s.Run(), 0);
  EXPECT_TRUE(s.in.state.ExitRequested);
}

TEST(MainLoop, ArgumentsAreInputLinesBeforeTheKeyboard) {
  // Nothing is typed in this test: both lines, the exit included, come from the arguments.
  Session s({"//DFI40", "X"});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.in.state.DerivedFormColumn, 40);
  EXPECT_EQ(s.keys.Remaining(), 0u);
}

TEST(MainLoop, RestartAmongArgumentsDoesNotRepeatForever) {
  // If a restart queued the arguments again, "///" would be read after each restart and Run would
  // not return. They are used up once, and the X must then come from the keyboard.
  Session s({"///"});
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.keys.Remaining(), 0u);
}

TEST(MainLoop, ConfigBatchRestartDoesNotRepeatForever) {
  Session s;
  s.dir.WriteFile("CONFIG.RVB", "//DFI20\r\n///\r\n");
  s.keys.TypeLine("X");
  EXPECT_EQ(s.Run(), 0);
  // Reading CONFIG.RVB again after its own restart would set 20 once more and then restart without
  // end. The default of 35 shows that the file was not read a second time.
  EXPECT_EQ(s.in.state.DerivedFormColumn, 35);
}

TEST(MainLoop, ConfigBatchIsReadFirstThenArguments) {
  Session s({"//DFI30"});
  s.dir.WriteFile("config.rvb", "//DFI20\r\n");
  EXPECT_EQ(s.Run(), 0);
  // The argument wins because it is read last; in the other order the column would be 20.
  EXPECT_EQ(s.in.state.DerivedFormColumn, 30);
  EXPECT_NE(s.FindRow("Reading from Batch File..."), 0) << s.ScreenText();
}

TEST(Messages, AttentionMessagePrefixBellAndColours) {
  Session s;
  FreshStart(s.in);
  // Both flags start as true so that the test can tell which message clears which: 28 clears
  // LineOk only, 29 clears RuleOk as well.
  s.in.state.LineOk = s.in.state.RuleOk = true;
  ShowMessage(s.in, 28);
  int row = s.FindRow("Bad Parameters");
  ASSERT_NE(row, 0);
  EXPECT_EQ(s.Row(row), "Atn: Bad Parameters");
  EXPECT_EQ(s.in.screen.At(1, row).attr, 0x70);  // black on light grey
  EXPECT_EQ(s.in.screen.At(6, row).attr, 0x0F);  // white on black
  EXPECT_TRUE(s.in.screen.TakeBellPending());
  EXPECT_FALSE(s.in.state.LineOk);
  EXPECT_TRUE(s.in.state.RuleOk);  // 16..28 leave RuleOk alone
  ShowMessage(s.in, 29);
  EXPECT_FALSE(s.in.state.RuleOk);
  // The history has the newest message at index 0, and older ones move up.
  EXPECT_EQ(s.in.state.MessageHistory[0], 29);
  EXPECT_EQ(s.in.state.MessageHistory[1], 28);
}

TEST(Messages, ArgumentFollowsTextAndIsEmptied) {
  Session s;
  FreshStart(s.in);
  ShowMessageWith(s.in, 57, "th that is far too long to keep");
  // The argument is cut to its first 20 characters, "th that is far too l".
  EXPECT_NE(s.FindRow("     Ignoring Redefinition of th that is far too l"), 0) << s.ScreenText();
  EXPECT_TRUE(s.in.state.MessageArgument.empty());
  // Message 78 takes no argument, so text left over from elsewhere must not be appended to it.
  s.in.state.MessageArgument = U"left over";
  ShowMessage(s.in, 78);
  EXPECT_EQ(s.Row(24), "     Loaded.");
}

TEST(Messages, NoEmptyLineBeforeAMessageInColumnOne) {
  Session s;
  FreshStart(s.in);
  ShowMessage(s.in, 74);
  ShowMessage(s.in, 72);
  // Each message ends its line and leaves the cursor in column 1. The next one then starts on the
  // following row, with no empty row between.
  EXPECT_EQ(s.Row(23), "     Batch File Read.");
  EXPECT_EQ(s.Row(24), "     Transcript Closed.");
}

TEST(Messages, SuppressedWhileLoading) {
  Session s;
  FreshStart(s.in);
  std::string before = s.ScreenText();
  s.in.state.LoadingQuiet = true;
  // The log stores this number with each entry, and it comes back below as "Rule   7 ---".
  s.in.rules.NextRuleNumber = 7;
  ShowMessageWith(s.in, 57, "th");  // logged
  ShowMessage(s.in, 74);            // dropped
  ShowMessage(s.in, 65);            // logged, carries no argument
  EXPECT_EQ(s.ScreenText(), before);
  // Messages 57 and 65 are counted; the dropped 74 is not.
  EXPECT_EQ(s.in.state.SuppressedCount, 2);
  // Log entries are numbered from 1, so the first suppressed message is at index 1.
  EXPECT_EQ(s.in.state.SuppressedLog[1].rule_number, 7);
  EXPECT_EQ(s.in.state.SuppressedLog[1].message, 57);
  EXPECT_EQ(S(s.in.state.SuppressedLog[1].argument), "th");
  EXPECT_EQ(s.in.state.SuppressedLog[2].message, 65);
  // Must be switched off before message 81, which is meant to reach the screen with the count of
  // 2.
  s.in.state.LoadingQuiet = false;
  ShowMessage(s.in, 81);
  EXPECT_NE(s.FindRow("     2 Messages Suppressed. (?/sm to see)"), 0) << s.ScreenText();
  ShowSuppressedLog(s.in);
  EXPECT_NE(s.FindRow("Rule   7 ---"), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("     Ignoring Redefinition of th"), 0) << s.ScreenText();
}

TEST(Messages, LogKeepsFirst140) {
  Session s;
  FreshStart(s.in);
  // Residue mode suppresses messages just as loading does.
  s.in.state.ResidueMode = true;
  for (int i = 0; i < 150; ++i) ShowMessage(s.in, 60);
  // The count goes on past the end of the log: 150 messages are counted while 140 are stored, the
  // last at index 140.
  EXPECT_EQ(s.in.state.SuppressedCount, 150);
  EXPECT_EQ(s.in.state.SuppressedLog[140].message, 60);
}

TEST(Messages, CompiledAsStringSetEvenWhenSuppressed) {
  Session s;
  FreshStart(s.in);
  s.in.state.LoadingQuiet = true;
  ShowMessage(s.in, 58);
  // Message 58 has an effect beyond its text: it sets this flag in the inventory, and suppressing
  // the text must not lose that.
  EXPECT_TRUE(s.in.inventory.CompiledAsString);
}

TEST(Messages, YesNoIgnoresOtherKeysAndEndMeansNo) {
  Session s;
  // "x" and "q" are skipped and the capital "Y" is accepted. The last question below finds no key
  // left, which counts as no.
  s.keys.Type("xqY");
  EXPECT_TRUE(AskYesNo(s.in));
  s.keys.Type("n");
  EXPECT_FALSE(AskYesNo(s.in));
  EXPECT_FALSE(AskYesNo(s.in));
}

TEST(Messages, MatrixEditorLinesArePaddedTo76) {
  Session s;
  FreshStart(s.in);
  ShowMessage(s.in, 86);
  // 76 cells written from column 1 leave the cursor in column 77. It stays on the message's row,
  // so no line end is written.
  EXPECT_EQ(s.in.screen.CursorColumn(), 77);
  EXPECT_EQ(s.in.screen.At(2, 25).attr, 0x70);
}

TEST(TextOutput, FillToLineEndStopsAtColumn79) {
  Session s;
  FreshStart(s.in);
  struct Case {
    int column;
    // Cells from the start column up to and including 79: 79 from column 1, one from column 79,
    // none from column 80.
    int written;
  } cases[] = {{1, 79}, {79, 1}, {80, 0}};
  for (const Case& c : cases) {
    s.in.screen.ClearScreen();
    s.in.screen.MoveCursor(c.column, 10);
    FillToLineEnd(s.in, '-', false);
    int count = 0;
    for (int col = 1; col <= 80; ++col) count += s.in.screen.At(col, 10).ch == '-';
    EXPECT_EQ(count, c.written) << c.column;
    // The cursor must stay on its row, since filling column 80 as well could wrap to the next
    // line.
    EXPECT_EQ(s.in.screen.CursorRow(), 10);
  }
}

TEST(TextOutput, WritePromptLeavesNormalColours) {
  Session s;
  ResetCategoryColours(s.in.state);
  SetCategory(s.in, TextCategory::Hidden);
  WritePrompt(s.in, "Rvl: ");
  // The category set before the prompt is not restored: the attribute is white on black, not that
  // of Hidden.
  EXPECT_EQ(s.in.screen.Attribute(), 0x0F);
}

TEST(PlainMode, EndOfInputEndsTheSession) {
  // There is no X among the lines. Running out of input ends the session, and the closing picture
  // is still written.
  testing::LineSession s({"q", ""});
  EXPECT_EQ(s.Run(), 0);
  EXPECT_NE(s.ScreenText().find("# # # # # # # #"), std::string::npos);
}

}  // namespace
}  // namespace ravek
