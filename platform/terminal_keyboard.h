// The keyboard of a real terminal: raw mode without echo, a test whether a key is waiting,
// and keys read one at a time and decoded into PC keys.
#pragma once

#include <termios.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace ravek {

class TerminalKeyboard : public Keyboard {
 public:
  // How long to wait after an Esc for the rest of a sequence before taking it as the key.
  static constexpr int kEscapeTimeoutMs = 60;

  TerminalKeyboard(int fd, const KeyDecoder& decoder) : fd_(fd), decoder_(decoder) {}

  // Called before a read that would block, so that the screen is brought up to date first.
  void SetBeforeBlocking(std::function<void()> hook) { before_blocking_ = std::move(hook); }

  // Raw mode: no echo, no line buffering, no flow control; Ctrl-C, Ctrl-S, Ctrl-Q and
  // Ctrl-V and Ctrl-\ arrive as keys. Ctrl-Z (suspend) keeps its signal. The old mode is
  // kept for RestoreMode.
  bool EnterRawMode();
  void RestoreMode();
  const termios& SavedMode() const { return saved_; }
  const termios& RawMode() const { return raw_; }

  bool LineMode() const override { return false; }
  bool KeyWaiting() override;
  std::optional<Key> ReadKey() override;
  std::optional<Text> ReadLine() override { return std::nullopt; }

 private:
  void NoteUnavailable(char32_t code_point);
  // Waits up to timeout_ms (-1: for ever) and reads what is there. False at the end of
  // input or on an error; true when bytes came or the time ran out.
  bool Fill(int timeout_ms, bool* got_bytes);
  // Takes a paste marker or ignored bytes off the buffer; false for any other result.
  bool Skip(const KeyDecoder::Result& r);

  int fd_;
  KeyDecoder decoder_;
  std::string buffer_;
  bool at_end_ = false;
  bool in_paste_ = false;  // between the markers of pasted text
  // The last key was a CR at the end of what had arrived: a LF that comes next is its.
  bool skip_line_feed_ = false;
  bool raw_active_ = false;
  termios saved_{};
  termios raw_{};
  std::function<void()> before_blocking_;
};

}  // namespace ravek
