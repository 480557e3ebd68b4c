// The composing key in the line editor, with scripted keys against the virtual screen: the
// IPA letter of a mnemonic at the cursor, the bell for any other key, pasted keys as they
// are; and the layout of combining marks, which take no column of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/line_editor.h"
#include "editor_fixture.h"
#include "engine/text.h"
#include "platform/keyboard.h"
#include "platform/terminal_keyboard.h"

namespace ravek::testing {
namespace {

constexpr char kCtrlP = 'P';
constexpr uint8_t kCtrlR = 18;

std::string Utf8(const Text& text) {
  return Utf8FromText(text);
}

bool AnyBell(const std::vector<Snapshot>& snapshots) {
  for (const Snapshot& s : snapshots)
    if (s.bell) return true;
  return false;
}

struct ComposeCase {
  std::string name;
  KeySeq keys;           // before the final Enter
  std::string editing;   // the line before Enter (UTF-8)
  std::string accepted;  // the line after Enter, in NFC
  int column;            // cursor column before Enter
  bool bell;
};

TEST_F(EditorTest, ComposingKeyPutsTheIpaLetterOfTheNextKeyAtTheCursor) {
  const std::string tilde = "\xCC\x83";  // U+0303
  const std::vector<ComposeCase> cases = {
      {"eng", KeySeq().Ctrl(kCtrlP).Text("N"), "ŋ", "ŋ", 7, false},
      {"length after a vowel", KeySeq().Text("a").Ctrl(kCtrlP).Text(":"), "aː", "aː", 8, false},
      {"schwa between letters", KeySeq().Text("tk").Ext(scan::kLeft).Ctrl(kCtrlP).Text("@"), "tək",
       "tək", 8, false},
      // A mark joins the letter before it: one column, and the accepted line is in NFC.
      {"tilde on e", KeySeq().Text("e").Ctrl(kCtrlP).Text("~"), "e" + tilde, "ẽ", 7, false},
      {"nasal open e, long",
       KeySeq().Ctrl(kCtrlP).Text("E").Ctrl(kCtrlP).Text("~").Ctrl(kCtrlP).Text(":"),
       "ɛ" + tilde + "ː", "ɛ" + tilde + "ː", 8, false},
      {"tie bar", KeySeq().Text("t").Ctrl(kCtrlP).Text("_").Ctrl(kCtrlP).Text("S"), "t\u0361ʃ",
       "t\u0361ʃ", 8, false},
      // The IPA letter does not compose with the character before it, nor the next key with it.
      {"after an ampersand", KeySeq().Text("&").Ctrl(kCtrlP).Text("t"), "&ʈ", "&ʈ", 8, false},
      {"typed after it", KeySeq().Ctrl(kCtrlP).Text("{").Text("e"), "æe", "æe", 8, false},
      // Any other key beeps and does nothing else: the line goes on.
      {"then Enter", KeySeq().Text("a").Ctrl(kCtrlP).Enter().Text("b"), "ab", "ab", 8, true},
      {"then Esc", KeySeq().Text("a").Ctrl(kCtrlP).Code(kKeyEscape).Text("b"), "ab", "ab", 8, true},
      {"then Left", KeySeq().Text("a").Ctrl(kCtrlP).Ext(scan::kLeft), "a", "a", 7, true},
      {"then Home", KeySeq().Text("a").Ctrl(kCtrlP).Ext(scan::kHome), "a", "a", 7, true},
      {"then Backspace", KeySeq().Text("a").Ctrl(kCtrlP).Code(kKeyBackspace), "a", "a", 7, true},
      {"twice", KeySeq().Ctrl(kCtrlP).Ctrl(kCtrlP).Text("N"), "N", "N", 7, true},
      {"unknown mnemonic", KeySeq().Ctrl(kCtrlP).Text("b").Text("c"), "c", "c", 7, true},
      {"notation key", KeySeq().Ctrl(kCtrlP).Ctrl('A'), "", "", 6, true},
      // Pasted keys never compose: a pasted Ctrl-P does nothing, a pasted mnemonic is itself.
      {"pasted sequence", KeySeq().Paste("\x10N"), "N", "N", 7, false},
      {"pasted mnemonic", KeySeq().Ctrl(kCtrlP).Paste("N"), "", "", 6, true},
  };
  for (const auto& c : cases) {
    KeySeq keys = c.keys;
    Edit("", keys.Enter());
    const Snapshot& s = BeforeLastKey();
    EXPECT_EQ(Utf8(s.text), c.editing) << c.name;
    EXPECT_EQ(s.utf8[25], TrimRight("Rvl: " + c.editing)) << c.name;
    EXPECT_EQ(s.column, c.column) << c.name;
    EXPECT_EQ(s.row, 25) << c.name;
    EXPECT_EQ(AnyBell(snapshots), c.bell) << c.name;
    EXPECT_FALSE(in.editor.LineAbandoned) << c.name;
    EXPECT_EQ(Utf8(in.state.InputLine), c.accepted) << c.name;
  }
}

TEST_F(EditorTest, ComposingKeyEndsARecall) {
  Store({"abc"});
  // Without the end of the recall the second Ctrl-R would replace the first one's text.
  Edit("", KeySeq().Code(kCtrlR).Ctrl(kCtrlP).Text("N").Code(kCtrlR).Enter());
  EXPECT_EQ(Utf8(in.state.InputLine), "ŋabcabc");
}

TEST_F(EditorTest, TheInputEndingAfterTheComposingKeyAbandonsTheLine) {
  Edit("abc", KeySeq().Ctrl(kCtrlP));
  EXPECT_TRUE(in.editor.LineAbandoned);
  EXPECT_EQ(Utf8(in.state.InputLine), "");
  // The next line starts without a composition pending.
  Edit("", KeySeq().Text("N").Enter());
  EXPECT_EQ(Utf8(in.state.InputLine), "N");
}

// The bytes a terminal sends, through its keyboard into the editor: Ctrl-P is byte 16, and
// the bracketed-paste markers make the keys between them pasted.
TEST(ComposingKeyFromTheTerminal, TypedBytesComposeAndPastedOnesDoNot) {
  struct Case {
    std::string bytes;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"\x10N\r", "ŋ"},
      {"e\x10~\r", "ẽ"},
      {"\x1b[200~\x10N\x1b[201~\r", "N"},
      {"\x1b[200~a\x1b[201~\x10:\r", "aː"},
  };
  for (const Case& c : cases) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], c.bytes.data(), c.bytes.size()),
              static_cast<ssize_t>(c.bytes.size()));
    ::close(fds[1]);
    {
      TerminalKeyboard keyboard(fds[0], KeyDecoder(CommonKeySequences()));
      TempDir dir;
      DosFiles files(dir.path().string());
      Interpreter in(keyboard, files, {});
      in.screen.MoveCursor(1, kScreenRows);
      EditLine(in);
      EXPECT_FALSE(in.editor.LineAbandoned) << c.line;
      EXPECT_EQ(Utf8(in.state.InputLine), c.line);
    }
    ::close(fds[0]);
  }
}

// --- Combining marks on the screen ----------------------------------------------------------

// "a" followed by a combining tilde, n times.
Text Nasals(int n) {
  Text t;
  for (int i = 0; i < n; ++i) t += U"a\u0303";
  return t;
}

struct MarkCase {
  std::string name;
  Text prefill;
  KeySeq keys;       // before Enter
  std::string line;  // UTF-8, before Enter
  int column;
};

TEST_F(EditorTest, ACombiningMarkTakesNoColumnAndTheCursorMovesOverIt) {
  const Text e_tilde_x = U"e\u0303x";
  const std::vector<MarkCase> cases = {
      {"shown on its letter", e_tilde_x, KeySeq(), "e\u0303x", 6},
      {"Right over the letter and its mark", e_tilde_x, KeySeq().Ext(scan::kRight), "e\u0303x", 7},
      {"Right twice", e_tilde_x, KeySeq().Ext(scan::kRight).Ctrl('D'), "e\u0303x", 8},
      {"Left back over both", e_tilde_x, KeySeq().Ext(scan::kEnd).Ctrl('S').Ext(scan::kLeft),
       "e\u0303x", 6},
      {"End after the marks", U"e\u0303\u02D0", KeySeq().Ext(scan::kEnd), "e\u0303ː", 8},
      {"typed before x", e_tilde_x, KeySeq().Ext(scan::kRight).Text("y"), "e\u0303yx", 8},
      // Backspace takes the mark alone, Del the letter with its marks.
      {"Backspace", e_tilde_x, KeySeq().Ext(scan::kRight).Code(kKeyBackspace), "ex", 7},
      {"Del", e_tilde_x, KeySeq().Ext(scan::kDel), "x", 6},
      {"Del of the last cell", U"xe\u0303", KeySeq().Ext(scan::kRight).Ctrl('G'), "x", 7},
      // A mark with no letter before it stands on a dotted circle; a letter typed before it
      // takes it.
      {"mark first", U"\u0303x", KeySeq(), "◌\u0303x", 6},
      {"letter before it", U"\u0303x", KeySeq().Text("o"), "o\u0303x", 7},
      // A cell holds three marks; a fourth is a "?" of its own.
      {"four marks", U"a\u0303\u0325\u0329\u032A", KeySeq().Ext(scan::kEnd), "a\u0303\u0325\u0329?",
       8},
  };
  for (const auto& c : cases) {
    KeySeq keys = c.keys;
    EditText(c.prefill, keys.Enter());
    const Snapshot& s = BeforeLastKey();
    EXPECT_EQ(s.utf8[25], "Rvl: " + c.line) << c.name;
    EXPECT_EQ(s.column, c.column) << c.name;
  }
}

TEST_F(EditorTest, RowsAreFilledByColumnsWhileTheLimitCountsCharacters) {
  // 100 characters in 50 columns: one row, nothing scrolls.
  in.screen.MoveCursor(1, 24);
  in.screen.Write("above");
  EditText(Nasals(50), KeySeq().Ext(scan::kEnd).Enter());
  EXPECT_EQ(BeforeLastKey().rows[24], "above");
  EXPECT_EQ(BeforeLastKey().column, 56);
  EXPECT_EQ(BeforeLastKey().row, 25);

  // A mark on the 74th column stays on its row; the cursor goes on to the next one.
  Edit(std::string(73, 'x'),
       KeySeq().Ext(scan::kEnd).Text("e").Ctrl(kCtrlP).Text("~").Text("z").Enter());
  const Snapshot& marked = BeforeLastKey();
  EXPECT_EQ(marked.utf8[24], "Rvl: " + std::string(73, 'x') + "e\u0303");
  EXPECT_EQ(marked.utf8[25], "     z");
  EXPECT_EQ(marked.column, 7);

  // 160 characters in 80 columns: two rows. Down and Up move by 74 columns.
  EditText(Nasals(80), KeySeq().Ext(scan::kRight).Ext(scan::kDown).Ext(scan::kUp).Enter());
  EXPECT_EQ(snapshots[2].row, 25);
  EXPECT_EQ(snapshots[2].column, 7);
  EXPECT_EQ(snapshots[3].row, 24);
  EXPECT_EQ(snapshots[3].column, 7);
  EXPECT_EQ(snapshots[3].utf8[25], "     " + Utf8(Nasals(6)));

  // A full line of 245 characters keeps no mark more, though it has room in columns.
  EditText(Nasals(122) + U"b", KeySeq().Ext(scan::kEnd).Ctrl(kCtrlP).Text("~").Enter());
  EXPECT_EQ(BeforeLastKey().text, Nasals(122) + U"b");
  // On Enter each letter and its tilde become one character.
  std::string nfc;
  for (int i = 0; i < 122; ++i) nfc += "ã";
  EXPECT_EQ(Utf8(in.state.InputLine), nfc + "b");
}

}  // namespace
}  // namespace ravek::testing
