// The terminal keyboard's reading over a pipe standing in for the terminal: keys already
// buffered count as waiting, a lone Esc becomes the Esc key, the end of input ends reading.
#include "platform/terminal_keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

namespace ravek {
namespace {

class TerminalKeyboardTest : public ::testing::Test {
 protected:
  TerminalKeyboardTest() {
    EXPECT_EQ(::pipe(fds), 0);
    keyboard = std::make_unique<TerminalKeyboard>(fds[0], KeyDecoder(CommonKeySequences()));
    keyboard->SetBeforeBlocking([this] { ++flushes; });
  }
  ~TerminalKeyboardTest() override {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void CloseInput() {
    ::close(fds[1]);
    fds[1] = -1;
  }

  int fds[2] = {-1, -1};
  int flushes = 0;
  std::unique_ptr<TerminalKeyboard> keyboard;
};

TEST_F(TerminalKeyboardTest, BufferedKeysAreWaitingAndReadInOrder) {
  EXPECT_FALSE(keyboard->LineMode());
  EXPECT_FALSE(keyboard->KeyWaiting());
  Send("a\x1b[Ab");
  EXPECT_TRUE(keyboard->KeyWaiting());
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('a'));
  // The pipe is empty now, but two keys are in the buffer.
  EXPECT_TRUE(keyboard->KeyWaiting());
  EXPECT_EQ(keyboard->ReadKey(), ExtendedKey(scan::kUp));
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('b'));
  EXPECT_EQ(flushes, 0) << "no read had to wait";
  EXPECT_FALSE(keyboard->KeyWaiting());
}

TEST_F(TerminalKeyboardTest, AnUnknownSequenceIsNotAKeyWaiting) {
  Send("\x1b[99~");
  EXPECT_FALSE(keyboard->KeyWaiting());
  Send("x");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('x'));
}

TEST_F(TerminalKeyboardTest, KeysBetweenThePasteMarkersArePasted) {
  // The markers are no keys; a paste may arrive in pieces, and typing after it is typing.
  Send("a\x1b[200~t");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('a'));
  EXPECT_EQ(keyboard->ReadKey(), (Key{'t', 0, true}));
  EXPECT_FALSE(keyboard->KeyWaiting());
  Send("e\r\x1b[201~");
  EXPECT_EQ(keyboard->ReadKey(), (Key{'e', 0, true}));
  EXPECT_EQ(keyboard->ReadKey(), (Key{kKeyReturn, 0, true}));
  EXPECT_FALSE(keyboard->KeyWaiting());
  Send("b");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('b'));
}

TEST_F(TerminalKeyboardTest, ALoneEscIsTheEscKeyAndTheEndOfInputEndsReading) {
  Send("\x1b");
  EXPECT_TRUE(keyboard->KeyWaiting());
  EXPECT_EQ(keyboard->ReadKey(), PlainKey(kKeyEscape));
  Send("\xC3");  // half a character, then the input ends
  CloseInput();
  EXPECT_EQ(keyboard->ReadKey(), std::nullopt);
  EXPECT_EQ(keyboard->ReadKey(), std::nullopt);
  EXPECT_FALSE(keyboard->KeyWaiting());
}

// Found by fuzzing: a pasted CR LF that two reads cut apart gave two Returns.
TEST_F(TerminalKeyboardTest, ACrLfCutBetweenReadsIsOneReturn) {
  Send("a\r");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('a'));
  EXPECT_EQ(keyboard->ReadKey(), PlainKey(kKeyReturn));
  Send("\nb\n");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey('b'));
  EXPECT_EQ(keyboard->ReadKey(), PlainKey(kKeyReturn));  // a LF of its own still counts
  Send("\r\n");
  EXPECT_EQ(keyboard->ReadKey(), PlainKey(kKeyReturn));
  CloseInput();
  EXPECT_EQ(keyboard->ReadKey(), std::nullopt);
}

TEST_F(TerminalKeyboardTest, TheScreenIsBroughtUpToDateBeforeAReadWaits) {
  CloseInput();
  EXPECT_EQ(keyboard->ReadKey(), std::nullopt);
  EXPECT_EQ(flushes, 1);
}

// Raw mode on a pseudo-terminal: Ctrl-C and Ctrl-\ are keys, not signals that would end the
// program without its exit dialogue; Ctrl-Z keeps its signal.
TEST(TerminalKeyboardRawMode, OnlySuspendKeepsItsSignal) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  {
    TerminalKeyboard keyboard(slave, KeyDecoder(CommonKeySequences()));
    ASSERT_TRUE(keyboard.EnterRawMode());
    termios t{};
    ASSERT_EQ(::tcgetattr(slave, &t), 0);
    EXPECT_TRUE(t.c_lflag & ISIG);
    EXPECT_EQ(t.c_cc[VINTR], _POSIX_VDISABLE);
    EXPECT_EQ(t.c_cc[VQUIT], _POSIX_VDISABLE);
    EXPECT_NE(t.c_cc[VSUSP], _POSIX_VDISABLE);
    ASSERT_EQ(::write(master, "\x1c\x03", 2), 2);
    EXPECT_EQ(keyboard.ReadKey(), PlainKey(0x1c));
    EXPECT_EQ(keyboard.ReadKey(), PlainKey(0x03));
    keyboard.RestoreMode();
  }
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace ravek
