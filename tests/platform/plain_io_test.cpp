// Plain mode: finished screen rows as UTF-8 lines, and standard input read line by line.
#include "platform/plain_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <sstream>

#include "platform/text_screen.h"
#include "support/cp437_text.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

class PlainOutputTest : public ::testing::Test {
 protected:
  PlainOutputTest() : output(text) { screen.SetObserver(&output); }
  std::string Finished() {
    output.Finish(screen);
    return text.str();
  }
  std::ostringstream text;
  PlainOutput output;
  TextScreen screen;
};

// Output to a descriptor: every kind of lost output is seen and kept as its errno, so that
// the program can stop and say why.
TEST(PlainOutputErrors, LostOutputIsSeenWithItsCause) {
  struct Case {
    const char* what;
    std::function<int()> open_fd;  // the descriptor the output writes to
    int error;
  };
  const Case cases[] = {
      {"a full device", [] { return ::open("/dev/full", O_WRONLY | O_CLOEXEC); }, ENOSPC},
      {"a pipe whose reader left",
       [] {
         int fds[2];
         if (::pipe(fds) != 0) return -1;
         ::close(fds[0]);
         return fds[1];
       },
       EPIPE},
      {"a descriptor that is not open",
       [] {
         int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
         ::close(fd);
         return fd;
       },
       EBADF},
  };
  for (const Case& c : cases) {
    const int fd = c.open_fd();
    ASSERT_GE(fd, 0) << c.what;
    PlainOutput output(fd);
    TextScreen screen;
    screen.SetObserver(&output);
    // Nothing written yet: a broken pipe is found by looking, the rest by writing.
    bool lost = false;
    for (int i = 0; i < 200 && !lost; ++i) lost = screen.OutputLost();
    if (c.error != EPIPE) {
      screen.Write("a line");
      screen.LineEnd();
      output.Finish(screen);
    }
    EXPECT_TRUE(screen.OutputLost()) << c.what;
    EXPECT_EQ(output.Error(), c.error) << c.what;
    // The closed descriptor now leads to /dev/null, so no file opened later takes its place.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << c.what;
    ::close(fd);
  }
}

TEST(PlainOutputErrors, AWorkingDescriptorIsNeverLost) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    PlainOutput output(fds[1]);
    TextScreen screen;
    screen.SetObserver(&output);
    for (int i = 0; i < 200; ++i) {
      screen.Write("row");
      screen.LineEnd();
      EXPECT_FALSE(screen.OutputLost());
    }
    output.Finish(screen);
    EXPECT_EQ(output.Error(), 0);
  }
  ::close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, n);
  ::close(fds[0]);
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += "row\n";
  EXPECT_EQ(got, expected);
}

TEST_F(PlainOutputTest, LineEndsFinishRowsWithoutTrailingBlanks) {
  screen.Write("first   ");
  screen.LineEnd();
  screen.LineEnd();                // an empty line is still a line
  screen.Write("third\x07 line");  // the bell is dropped
  screen.LineEnd();
  EXPECT_EQ(Finished(), "first\n\nthird line\n");
}

TEST_F(PlainOutputTest, ACarriageReturnOverwriteShowsTheFinalText) {
  screen.Write("Recompiling..");
  screen.Put(13);
  screen.Write("Recompiled.  ");
  screen.LineEnd();
  EXPECT_EQ(Finished(), "Recompiled.\n");
}

TEST_F(PlainOutputTest, AMoveToAnotherRowFinishesTheRowAndTheEndWritesTheLastOne) {
  screen.Write("top");
  screen.MoveCursor(1, 25);
  screen.Write("Rvl: ");
  screen.MoveCursor(6, 25);  // same row: not finished yet
  screen.Write("<<kata");
  EXPECT_EQ(text.str(), "top\n");
  EXPECT_EQ(Finished(), "top\nRvl: <<kata\n");
  // A second finish writes nothing more.
  EXPECT_EQ(Finished(), "top\nRvl: <<kata\n");
}

TEST_F(PlainOutputTest, WrappingAtColumn80AndScrollingKeepEveryLine) {
  screen.MoveCursor(1, 25);
  screen.Write(std::string(80, 'x') + "y");
  screen.LineEnd();
  for (int i = 0; i < 30; ++i) {
    screen.Write("line " + std::to_string(i));
    screen.LineEnd();
  }
  std::string expected = std::string(80, 'x') + "\ny\n";
  for (int i = 0; i < 30; ++i) expected += "line " + std::to_string(i) + "\n";
  EXPECT_EQ(Finished(), expected);
}

TEST_F(PlainOutputTest, CodePageGlyphsBecomeUtf8) {
  screen.Write("\xC9\xCD\xBB \xE0\xE1\xE3 \x82\x94 \x01");
  screen.LineEnd();
  EXPECT_EQ(Finished(), "╔═╗ αßπ éö ☺\n");
}

TEST(StdinLines, ReadsLinesWithEitherLineEndUntilTheEnd) {
  std::istringstream in("first\r\nsecond\n\nlast without end");
  StdinLines lines(in);
  EXPECT_TRUE(lines.LineMode());
  EXPECT_FALSE(lines.KeyWaiting());
  EXPECT_EQ(lines.ReadLine(), T("first"));
  EXPECT_EQ(lines.ReadLine(), T("second"));
  EXPECT_EQ(lines.ReadLine(), T(""));
  EXPECT_EQ(lines.ReadLine(), T("last without end"));
  EXPECT_EQ(lines.ReadLine(), std::nullopt);
  EXPECT_EQ(lines.ReadKey(), std::nullopt);
}

TEST(StdinLines, AKeyIsTheFirstCharacterOfALineAndAnEmptyLineIsReturn) {
  std::istringstream in("yes\n\n\xC3\xA9t\xC3\xA9\nn");
  StdinLines lines(in);
  EXPECT_EQ(lines.ReadKey(), PlainKey('y'));
  EXPECT_EQ(lines.ReadKey(), PlainKey(kKeyReturn));
  EXPECT_EQ(lines.ReadKey(), PlainKey(130));  // é
  EXPECT_EQ(lines.ReadKey(), PlainKey('n'));
  EXPECT_EQ(lines.ReadKey(), std::nullopt);
}

TEST(StdinLines, ControlBytesBadUtf8AndHugeLinesAreTamed) {
  using namespace std::string_literals;
  std::string input =
      "a\0b\x01"
      "c\x7f\xff\xfe\td \xCE\xB1 \xE2\x82\xAC!\n"s;
  input += "d \xCE\xB1 \xE2\x82\xAC!\n";
  input += std::string(10000, 'z') + "\n";
  input += "\x1b[A\n";
  input += "after\n";
  std::istringstream in(input);
  StdinLines lines(in);
  // Not UTF-8: the line is code page 437, and only its control bytes go.
  EXPECT_EQ(lines.ReadLine(), T("abc\xff\xfe\td \xCE\xB1 \xE2\x82\xAC!"));
  // UTF-8: α is the code page's letter, € is held as itself.
  EXPECT_EQ(lines.ReadLine(), T("d \xE0 ") + U"\u20AC!");
  std::optional<Text> huge = lines.ReadLine();
  ASSERT_TRUE(huge.has_value());
  EXPECT_EQ(*huge, Text(StdinLines::kMaxLineBytes, 'z'));
  EXPECT_EQ(lines.ReadLine(), T("[A"));
  EXPECT_EQ(lines.ReadLine(), T("after"));
  EXPECT_EQ(lines.ReadLine(), std::nullopt);
}

TEST(StdinLines, Utf8LinesKeepWhatTheCodePageLacks) {
  // Names from outside data: esh and a combining bridge survive; control bytes do not.
  std::istringstream in("\xCA\x83=S t\xCC\xAA\x01\r\n\xCA\x83=S\n");
  StdinLines lines(in);
  EXPECT_EQ(lines.ReadLineUtf8(), "\xCA\x83=S t\xCC\xAA");
  EXPECT_EQ(lines.ReadLine(), U"\u0283=S");  // the same line as program text
  EXPECT_EQ(lines.ReadLineUtf8(), std::nullopt);
  EXPECT_TRUE(lines.EndOfInput());
}

}  // namespace
}  // namespace ravek
