// The line editor with scripted keys against the virtual screen: composition while typing,
// the notation keys, editing keys, long lines over several rows, the 245-character limit,
// the recall history, leaving the line, and line mode without a terminal.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/keyboard.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

constexpr uint8_t kCtrlR = 18;

std::string HistoryHead(const LineEditorState& ed) {
  return S(TextView(ed.LineHistory.data()));
}

// --- Typing with composition ---------------------------------------------------------------

struct TypingCase {
  std::string prefill;
  KeySeq keys;       // before Enter
  std::string line;  // UTF-8
  int cursor;        // line position before Enter
};

TEST_F(EditorTest, TypingComposesWithTheCharacterBeforeTheCursor) {
  const std::vector<TypingCase> cases = {
      {"", KeySeq().Text("'e"), "é", 2},
      {"", KeySeq().Text("ae"), "æ", 2},
      {"", KeySeq().Text("0a"), "å", 2},
      {"", KeySeq().Text("&t"), "τ", 2},
      {"", KeySeq().Text("&T"), "Θ", 2},
      {"", KeySeq().Text("~n,C|c"), "ñÇ¢", 4},
      {"", KeySeq().Text("'y"), "'y", 3},
      {"", KeySeq().Text("''e"), "'é", 3},
      {"", KeySeq().Text("bae"), "bæ", 3},
      // A composed letter is an ordinary character for the next key.
      {"", KeySeq().Text("'ee"), "ée", 3},
      // At the start of the line nothing composes, however long the line.
      {"", KeySeq().Text("e"), "e", 2},
      {"'", KeySeq().Text("e"), "e'", 2},
      {std::string(70, '\''), KeySeq().Text("e"), "e" + std::string(70, '\''), 2},
      // In the middle of the line: with the character before the cursor.
      {"'z", KeySeq().Ext(scan::kRight).Text("e"), "éz", 2},
      {"a'", KeySeq().Ext(scan::kRight).Text("e"), "æ'", 2},
      // Letters of the code page typed directly arrive as their bytes.
      {"", KeySeq().Code(130).Code(164).Code(224), "éñα", 4},
      {"", KeySeq().Text("&").Code(130), "&é", 3},
      // Pasted text goes in as it is; a key typed after it composes as after any text.
      {"", KeySeq().Paste("taet 'e"), "taet 'e", 8},
      {"a", KeySeq().Paste("e"), "ea", 2},
      {"", KeySeq().Paste("a").Text("e"), "æ", 2},
  };
  for (const auto& c : cases) {
    KeySeq keys = c.keys;
    Edit(c.prefill, keys.Enter());
    const std::string expected = Cp437(c.line);
    EXPECT_EQ(S(in.state.InputLine), expected) << c.line;
    EXPECT_FALSE(in.editor.LineAbandoned);
    const Snapshot& s = BeforeLastKey();
    EXPECT_EQ(s.rows[25], "Rvl: " + expected) << c.line;
    EXPECT_EQ(PositionAt(s.column, s.row, 25), c.cursor) << c.line;
  }
}

// --- Notation keys ------------------------------------------------------------------------

TEST_F(EditorTest, NotationKeysInsertTokensAtTheCursor) {
  const std::vector<TypingCase> cases = {
      {"", KeySeq().Text("a").Ctrl('A').Text("b"), "a --> b", 8},
      {"", KeySeq().Ctrl('T'), " ==> ", 6},
      {"", KeySeq().Ctrl('V'), " ... ", 6},
      {"", KeySeq().Ctrl('B'), "{||}", 3},
      {"ab", KeySeq().Ext(scan::kRight).Ctrl('B'), "a{||}b", 4},
      {"ab", KeySeq().Ext(scan::kRight).Ctrl('A'), "a --> b", 7},
      // A token does not compose with the character before it.
      {"&", KeySeq().Ext(scan::kEnd).Ctrl('T'), "& ==> ", 7},
  };
  for (const auto& c : cases) {
    KeySeq keys = c.keys;
    Edit(c.prefill, keys.Enter());
    EXPECT_EQ(S(in.state.InputLine), c.line);
    const Snapshot& s = BeforeLastKey();
    EXPECT_EQ(s.rows[25], TrimRight("Rvl: " + c.line));
    EXPECT_EQ(PositionAt(s.column, s.row, 25), c.cursor) << c.line;
  }
}

TEST_F(EditorTest, BracePairOnAnEmptyLineIsStoredInTheHistory) {
  Edit("", KeySeq().Ctrl('B').Enter());
  EXPECT_EQ(BeforeLastKey().column, 8);  // between the bars
  EXPECT_EQ(S(in.state.InputLine), "{||}");
  EXPECT_EQ(HistoryHead(in.editor), "{||}");
}

// --- Editing keys -------------------------------------------------------------------------

TEST_F(EditorTest, EditingKeysMoveAndDelete) {
  const std::vector<TypingCase> cases = {
      {"abcd", KeySeq().Ext(scan::kDel), "bcd", 1},
      {"abcd", KeySeq().Ctrl('G'), "bcd", 1},
      {"abcd", KeySeq().Ext(scan::kEnd).Ext(scan::kDel), "abcd", 5},
      {"abcd", KeySeq().Code(kKeyBackspace), "abcd", 1},
      {"abcd", KeySeq().Ext(scan::kEnd).Code(kKeyBackspace), "abc", 4},
      {"abcd", KeySeq().Ext(scan::kRight).Ext(scan::kRight).Code(kKeyBackspace), "acd", 2},
      {"abcd", KeySeq().Ctrl('D').Ctrl('D').Ctrl('D').Ctrl('S'), "abcd", 3},
      {"abcd", KeySeq().Ext(scan::kLeft), "abcd", 1},
      {"abcd", KeySeq().Repeat(KeySeq().Ext(scan::kRight), 9), "abcd", 5},
      {"abcd", KeySeq().Ext(scan::kEnd).Ext(scan::kHome), "abcd", 1},
      {"abcd", KeySeq().Ext(scan::kEnd).Text("e"), "abcde", 6},
      // Keys that do nothing: other extended keys, other control codes, byte 255.
      {"ab", KeySeq().Ext(scan::kF1).Ext(scan::kPgUp).Ext(scan::kIns).Code(9).Code(255), "ab", 1},
  };
  for (const auto& c : cases) {
    KeySeq keys = c.keys;
    Edit(c.prefill, keys.Enter());
    EXPECT_EQ(S(in.state.InputLine), c.line);
    const Snapshot& s = BeforeLastKey();
    // A deletion leaves no trace of the old last character on the screen.
    EXPECT_EQ(s.rows[25], "Rvl: " + c.line);
    EXPECT_EQ(PositionAt(s.column, s.row, 25), c.cursor) << c.prefill;
  }
}

TEST_F(EditorTest, LeavingTheLine) {
  struct Case {
    KeySeq end;
    bool abandoned;
    bool input_ended;
  };
  const std::vector<Case> cases = {
      {KeySeq().Enter(), false, false},
      {KeySeq().Code(kKeyEscape), true, false},
      {KeySeq().Ctrl('C'), true, false},
      {KeySeq().Ctrl('Y'), true, false},
      {KeySeq(), true, true},  // the keys run out (last: the end of input stays)
  };
  for (const auto& c : cases) {
    ClearLineHistory(in);
    in.editor.LineAbandoned = !c.abandoned;  // the editor sets it either way
    KeySeq keys = KeySeq().Text("xyz");
    keys.keys.insert(keys.keys.end(), c.end.keys.begin(), c.end.keys.end());
    Edit("abc", keys);
    EXPECT_EQ(in.editor.LineAbandoned, c.abandoned);
    EXPECT_EQ(keyboard.EndOfInput(), c.input_ended);
    EXPECT_EQ(S(in.state.InputLine), c.abandoned ? "" : "xyzabc");
    EXPECT_EQ(HistoryHead(in.editor), c.abandoned ? "" : "xyzabc");
    EXPECT_FALSE(in.editor.RecallActive);
    // One line end after the line: the cursor at the start of a fresh bottom row.
    EXPECT_EQ(in.screen.CursorColumn(), 1);
    EXPECT_EQ(in.screen.CursorRow(), 25);
    EXPECT_EQ(in.screen.RowTrimmed(25), "");
    EXPECT_EQ(in.screen.RowTrimmed(24), "Rvl: xyzabc");
  }
}

// --- Long lines ---------------------------------------------------------------------------

TEST_F(EditorTest, The74thCharacterScrollsAndThe75thStartsTheNextRow) {
  in.screen.MoveCursor(1, 24);
  in.screen.Write("above");
  Edit("", KeySeq().Repeat(KeySeq().Text("x"), 73).Text("y").Text("z").Enter());
  const Snapshot& at73 = snapshots[73];
  EXPECT_EQ(at73.rows[25], "Rvl: " + std::string(73, 'x'));
  EXPECT_EQ(at73.rows[24], "above");
  EXPECT_EQ(at73.column, 79);
  const Snapshot& at74 = snapshots[74];
  EXPECT_EQ(at74.rows[24], "Rvl: " + std::string(73, 'x') + "y");
  EXPECT_EQ(at74.rows[23], "above");
  EXPECT_EQ(at74.rows[25], "");
  EXPECT_EQ(at74.column, 6);
  EXPECT_EQ(at74.row, 25);
  const Snapshot& at75 = snapshots[75];
  EXPECT_EQ(at75.rows[25], "     z");
  EXPECT_EQ(at75.column, 7);
  EXPECT_EQ(at75.row, 25);
  EXPECT_EQ(S(in.state.InputLine), std::string(73, 'x') + "yz");
}

std::string Letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST_F(EditorTest, PrefilledLongLineIsScrolledIntoPlace) {
  in.screen.MoveCursor(1, 24);
  in.screen.Write("above");
  const std::string line = Letters(150);
  Edit(line, KeySeq().Enter());
  const Snapshot& s = snapshots[0];
  EXPECT_EQ(s.rows[22], "above");
  EXPECT_EQ(s.rows[23], "Rvl: " + line.substr(0, 74));
  EXPECT_EQ(s.rows[24], "     " + line.substr(74, 74));
  EXPECT_EQ(s.rows[25], "     " + line.substr(148));
  EXPECT_EQ(s.column, 6);
  EXPECT_EQ(s.row, 23);
  // Leaving moves the whole line up one more row.
  EXPECT_EQ(in.screen.RowTrimmed(22), "Rvl: " + line.substr(0, 74));
  EXPECT_EQ(in.screen.RowTrimmed(24), "     " + line.substr(148));
  EXPECT_EQ(S(in.state.InputLine), line);
}

TEST_F(EditorTest, UpAndDownMoveByRowsAndStopAtTheEnds) {
  const KeySeq down = KeySeq().Ext(scan::kDown);
  const KeySeq up = KeySeq().Ext(scan::kUp);
  KeySeq keys = KeySeq().Ext(scan::kRight).Ext(scan::kRight);
  keys.Repeat(down, 3).Repeat(up, 3).Ctrl('X').Ctrl('E').Enter();
  Edit(Letters(150), keys);
  // Positions after each key: 2, 3, then down 77, 151, 151 (after the last character), then
  // up 77, 3, 1 (the first row stops at position 1), then Ctrl-X 75 and Ctrl-E 1.
  const std::vector<int> expected = {1, 2, 3, 77, 151, 151, 77, 3, 1, 75, 1};
  ASSERT_EQ(snapshots.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(PositionAt(snapshots[i].column, snapshots[i].row, 23), expected[i]) << i;
}

TEST_F(EditorTest, InsertionThatNeedsANewRowScrolls) {
  Edit(std::string(72, 'x'), KeySeq().Ext(scan::kEnd).Ctrl('A').Enter());
  const Snapshot& s = BeforeLastKey();
  EXPECT_EQ(s.rows[24], "Rvl: " + std::string(72, 'x') + " -");
  EXPECT_EQ(s.rows[25], "     ->");
  EXPECT_EQ(PositionAt(s.column, s.row, 24), 78);
}

// --- The 245-character limit --------------------------------------------------------------

TEST_F(EditorTest, AFullLineLosesThePushedOutCharacter) {
  const std::string full = std::string(244, 'b') + "z";
  Edit(full, KeySeq().Text("x").Enter());
  EXPECT_EQ(S(in.state.InputLine), "x" + std::string(244, 'b'));
  // Four rows: the prompt row went up three rows.
  const Snapshot& s = BeforeLastKey();
  EXPECT_EQ(s.rows[22], "Rvl: x" + std::string(73, 'b'));
  EXPECT_EQ(s.rows[25], "     " + std::string(23, 'b'));
  EXPECT_EQ(PositionAt(s.column, s.row, 22), 2);

  // At the end of a full line a typed character is lost.
  Edit(full, KeySeq().Ext(scan::kEnd).Text("y").Enter());
  EXPECT_EQ(S(in.state.InputLine), full);
  EXPECT_EQ(PositionAt(BeforeLastKey().column, BeforeLastKey().row, 22), 246);

  // A token at the end keeps only what fits.
  Edit(std::string(243, 'b'), KeySeq().Ext(scan::kEnd).Ctrl('A').Enter());
  EXPECT_EQ(S(in.state.InputLine), std::string(243, 'b') + " -");
  EXPECT_EQ(PositionAt(BeforeLastKey().column, BeforeLastKey().row, 22), 246);

  // A prefilled text longer than the line is cut.
  Edit(std::string(300, 'c'), KeySeq().Enter());
  EXPECT_EQ(S(in.state.InputLine), std::string(245, 'c'));
}

// --- Recall history -----------------------------------------------------------------------

TEST_F(EditorTest, LinesOfOneOrTwoCharactersAreNotStored) {
  Store({"?", "?!", "ab"});
  for (Char c : in.editor.LineHistory) ASSERT_EQ(c, 0u);
  Store({"abc"});
  EXPECT_EQ(HistoryHead(in.editor), "abc");
}

TEST_F(EditorTest, RecallOnAnEmptyHistoryBeepsAndChangesNothing) {
  Edit("abc", KeySeq().Ext(scan::kEnd).Code(kCtrlR).Enter());
  EXPECT_TRUE(BeforeLastKey().bell);
  EXPECT_EQ(BeforeLastKey().rows[25], "Rvl: abc");
  EXPECT_EQ(PositionAt(BeforeLastKey().column, 25, 25), 4);
  EXPECT_EQ(S(in.state.InputLine), "abc");
}

TEST_F(EditorTest, RecallCyclesFromNewestToOldestAndStartsAgain) {
  Store({"first", "second", "third"});
  Edit("", KeySeq().Text("x").Repeat(KeySeq().Code(kCtrlR), 5).Enter());
  struct Step {
    std::string line;
    bool bell;
  };
  const std::vector<Step> steps = {
      {"xthird", false}, {"xsecond", false}, {"xfirst", false}, {"x", true}, {"xthird", false}};
  ASSERT_EQ(snapshots.size(), 7u);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Snapshot& s = snapshots[i + 2];
    EXPECT_EQ(s.line, steps[i].line) << i;
    EXPECT_EQ(s.rows[25], "Rvl: " + steps[i].line) << i;  // no remnant of a longer entry
    EXPECT_EQ(s.bell, steps[i].bell) << i;
    EXPECT_EQ(s.column, 7) << i;  // the cursor stays at the start of the recalled text
  }
  EXPECT_EQ(S(in.state.InputLine), "xthird");
  EXPECT_EQ(HistoryHead(in.editor), "xthird");
}

TEST_F(EditorTest, AnyOtherKeyKeepsTheRecalledText) {
  Store({"one", "two"});
  // Recall "two", type "!" before it, recall again: the newest again, inserted, not replacing.
  Edit("", KeySeq().Code(kCtrlR).Text("!").Code(kCtrlR).Enter());
  EXPECT_EQ(S(in.state.InputLine), "!twotwo");
  EXPECT_EQ(BeforeLastKey().column, 7);
}

TEST_F(EditorTest, RecallReplacingALongerTextClearsItsRows) {
  Store({"short", std::string(100, 'L')});
  Edit("", KeySeq().Code(kCtrlR).Code(kCtrlR).Enter());
  const Snapshot& s = BeforeLastKey();
  EXPECT_EQ(s.line, "short");
  EXPECT_EQ(s.rows[24], "Rvl: short");
  EXPECT_EQ(s.rows[25], "");
}

TEST_F(EditorTest, RecallIntoAFullLineKeepsItWithinTheLimit) {
  Store({std::string(30, 'r')});
  Edit(std::string(230, 'b'), KeySeq().Ext(scan::kEnd).Code(kCtrlR).Code(kCtrlR).Enter());
  // The second recall removes what the first inserted and rings the bell.
  EXPECT_EQ(snapshots[2].line, std::string(230, 'b') + std::string(15, 'r'));
  EXPECT_EQ(S(in.state.InputLine), std::string(230, 'b'));
  EXPECT_TRUE(BeforeLastKey().bell);
}

TEST_F(EditorTest, AFullHistoryDropsTheOldestLinesWhole) {
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) lines.push_back(std::string(100, static_cast<char>('a' + i)));
  Store(lines);
  EXPECT_EQ(in.editor.LineHistory.back(), 0u);
  // Seven lines of 100 and their zero bytes fit in the 800 bytes; the eighth only in part.
  Edit("", KeySeq().Repeat(KeySeq().Code(kCtrlR), 8).Code(kKeyEscape));
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(snapshots[i + 1].line, std::string(100, static_cast<char>('j' - i))) << i;
  EXPECT_EQ(snapshots[8].line, "");
  EXPECT_TRUE(snapshots[8].bell);
}

TEST_F(EditorTest, ClearLineHistoryEmptiesIt) {
  Store({"abc", "def"});
  ClearLineHistory(in);
  Edit("", KeySeq().Code(kCtrlR).Enter());
  EXPECT_TRUE(BeforeLastKey().bell);
  EXPECT_EQ(S(in.state.InputLine), "");
}

TEST_F(EditorTest, TwoInterpretersKeepTheirOwnHistories) {
  Store({"mine"});
  ProbeKeyboard other_keys;
  Interpreter other(other_keys, files, {});
  other_keys.keys = {PlainKey(kCtrlR), PlainKey(kKeyReturn)};
  EditLine(other);
  EXPECT_EQ(S(other.state.InputLine), "");
  EXPECT_EQ(HistoryHead(in.editor), "mine");
}

// --- Line mode ----------------------------------------------------------------------------

class LineModeTest : public ::testing::Test {
 protected:
  void Run(std::vector<std::string> input, const std::string& prompt, const std::string& prefill) {
    lines = std::make_unique<ScriptedLines>(input);
    in = std::make_unique<Interpreter>(*lines, files, std::vector<std::string>{});
    in->screen.MoveCursor(1, 25);
    WritePrompt(*in, prompt);
    in->state.InputLine = T(prefill);
    EditLine(*in);
  }
  TempDir dir;
  DosFiles files{dir.path().string()};
  std::unique_ptr<ScriptedLines> lines;
  std::unique_ptr<Interpreter> in;
};

TEST_F(LineModeTest, OneLineIsReadAndEchoedAfterThePrompt) {
  struct Case {
    std::vector<std::string> input;
    std::string prompt, prefill;
    std::string line;  // the result
    bool abandoned;
  };
  const std::vector<Case> cases = {
      {{"<<kata", "next"}, "Rvl: ", "", "<<kata", false},
      {{""}, "Rvl: ", "", "", false},
      {{"c --> d"}, "Edt: ", "a --> b", "c --> d", false},
      {{""}, "Edt: ", "a --> b", "a --> b", false},
      {{}, "Rec: ", "a --> b", "", true},
      // Control characters (a tab, a carriage return) do not enter the line.
      {{"a\tb\r"}, "Rvl: ", "", "ab", false},
      {{std::string(300, 'q')}, "Rvl: ", "", std::string(245, 'q'), false},
  };
  for (const auto& c : cases) {
    Run(c.input, c.prompt, c.prefill);
    EXPECT_EQ(S(in->state.InputLine), c.line);
    EXPECT_EQ(in->editor.LineAbandoned, c.abandoned);
    EXPECT_EQ(in->keyboard.EndOfInput(), c.abandoned);
    EXPECT_EQ(in->screen.CursorColumn(), 1);
    EXPECT_EQ(in->screen.CursorRow(), 25);
    if (c.line.size() <= 74) {
      EXPECT_EQ(in->screen.RowTrimmed(24), TrimRight(c.prompt + c.line));
    }
    EXPECT_EQ(HistoryHead(in->editor), c.line.size() > 2 ? c.line : "");
    EXPECT_EQ(lines->Remaining(), c.input.empty() ? 0 : c.input.size() - 1);
  }
}

TEST_F(LineModeTest, LongEchoWrapsWithoutAnEmptyRow) {
  // 5 + 75 characters fill the row exactly: the echo's own wrap is the line end.
  Run({std::string(75, 'w')}, "Rvl: ", "");
  EXPECT_EQ(in->screen.RowTrimmed(24), "Rvl: " + std::string(75, 'w'));
  EXPECT_EQ(in->screen.RowTrimmed(25), "");
  EXPECT_EQ(in->screen.CursorRow(), 25);
  EXPECT_EQ(in->screen.CursorColumn(), 1);
  Run({std::string(80, 'w')}, "Rvl: ", "");
  EXPECT_EQ(in->screen.RowTrimmed(23), "Rvl: " + std::string(75, 'w'));
  EXPECT_EQ(in->screen.RowTrimmed(24), std::string(5, 'w'));
  EXPECT_EQ(in->screen.RowTrimmed(25), "");
}

}  // namespace
}  // namespace ravek::testing
