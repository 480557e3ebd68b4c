// The plain echoed line input of the dialogues, with keys and in line mode.
#include "console/line_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "platform/plain_io.h"

namespace ravek::testing {
namespace {

class LineInputTest : public EditorTest {
 protected:
  // Writes the prompt at the start of the bottom row and reads a line after it.
  bool Read(const std::string& prompt, const KeySeq& keys, int capacity = 50) {
    in.screen.MoveCursor(1, 25);
    in.screen.ClearToEndOfRow();
    in.screen.Write(prompt);
    keyboard.keys.assign(keys.keys.begin(), keys.keys.end());
    return ReadLineWithEcho(in, text, capacity);
  }
  std::string text = "stale";
};

TEST_F(LineInputTest, KeysAreEchoedAndEdited) {
  struct Case {
    KeySeq keys;
    int capacity;
    std::string text;
  };
  const std::vector<Case> cases = {
      {KeySeq().Text("ab").Code(kKeyBackspace).Text("c").Enter(), 50, "ac"},
      {KeySeq().Code(kKeyBackspace).Text("x").Enter(), 50, "x"},
      {KeySeq().Text("abc").Code(kKeyEscape).Text("d").Enter(), 50, "d"},
      {KeySeq().Text("a").Ext(scan::kF1).Ext(scan::kLeft).Code(9).Code(1).Text("b").Enter(), 50,
       "ab"},
      {KeySeq().Text("abcdef").Enter(), 3, "abc"},
      {KeySeq().Enter(), 50, ""},
      {KeySeq().Code(130).Code(225).Enter(), 50, "\x82\xE1"},
      // No composition here: the apostrophe and the e stay.
      {KeySeq().Text("'e").Enter(), 50, "'e"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Read("Enter File Name: ", c.keys, c.capacity));
    EXPECT_EQ(text, c.text);
    // The echo shows exactly the text; no line end is written.
    EXPECT_EQ(in.screen.RowTrimmed(25), TrimRight("Enter File Name: " + c.text));
    EXPECT_EQ(in.screen.CursorRow(), 25);
    EXPECT_EQ(in.screen.CursorColumn(), 18 + static_cast<int>(c.text.size()));
  }
}

TEST_F(LineInputTest, EchoStopsBeforeTheLastColumns) {
  const std::string prompt(69, '.');  // the cursor starts in column 70
  ASSERT_TRUE(Read(prompt, KeySeq().Repeat(KeySeq().Text("x"), 20).Enter(), 245));
  EXPECT_EQ(text, std::string(9, 'x'));  // columns 70 to 78
  EXPECT_EQ(in.screen.CursorColumn(), 79);
  EXPECT_EQ(in.screen.CursorRow(), 25);
  EXPECT_EQ(in.screen.RowTrimmed(25), prompt + std::string(9, 'x'));
  EXPECT_EQ(in.screen.At(80, 25).ch, ' ');
}

TEST_F(LineInputTest, EndOfInputGivesFalseAndNoText) {
  EXPECT_FALSE(Read("Enter File Name: ", KeySeq().Text("abc")));
  EXPECT_EQ(text, "");
}

TEST(LineInputLineMode, OneLineIsTakenAndEchoed) {
  TempDir dir;
  DosFiles files(dir.path().string());
  ScriptedLines lines({
      "name.rvk",
      std::string(60, 'n') + "\r",
      "",
  });
  Interpreter in(lines, files, {});
  std::string text;
  in.screen.MoveCursor(1, 25);
  in.screen.Write("Enter File Name: ");
  ASSERT_TRUE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, "name.rvk");
  EXPECT_EQ(in.screen.RowTrimmed(25), "Enter File Name: name.rvk");
  EXPECT_EQ(in.screen.CursorRow(), 25);

  // Cut to the capacity, the carriage return dropped; the echo stays on the row.
  in.screen.MoveCursor(1, 25);
  in.screen.ClearToEndOfRow();
  in.screen.Write("Enter File Name: ");
  ASSERT_TRUE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, std::string(50, 'n'));
  EXPECT_EQ(in.screen.CursorRow(), 25);

  ASSERT_TRUE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, "");
}

TEST(LineInputLineMode, ALineThatLostACharacterIsRefusedAndOnlyThatLine) {
  TempDir dir;
  DosFiles files(dir.path().string());
  // A key read (a y/n answer) that meets U+0283 does nothing, and the next line is not
  // refused for it; a file name with U+0283 (names are of the code page) is refused with a
  // message.
  std::istringstream input("\xCA\x83\nname.rvk\nname\xCA\x83.rvk\n");
  StdinLines lines(input);
  Interpreter in(lines, files, {});
  ASSERT_TRUE(lines.ReadKey().has_value());
  std::string text;
  ASSERT_TRUE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, "name.rvk");
  ASSERT_TRUE(ReadLineWithEcho(in, text, 50));
  EXPECT_EQ(text, "");
  std::string screen;
  for (int r = 1; r <= kScreenRows; ++r) screen += in.screen.RowUtf8(r) + "\n";
  EXPECT_NE(screen.find("Character Not Available: \xCA\x83 U+0283"), std::string::npos) << screen;
}

}  // namespace
}  // namespace ravek::testing
