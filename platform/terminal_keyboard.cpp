// Reading keys from a terminal in raw mode.
#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace ravek {

bool TerminalKeyboard::EnterRawMode() {
  if (::tcgetattr(fd_, &saved_) != 0) return false;
  raw_ = saved_;
  raw_.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                         IXON | IXOFF);
  raw_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  raw_.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw_.c_cflag |= CS8;
  // Ctrl-C abandons a line and Ctrl-\ is an ordinary key: neither ends the program, which
  // would lose unsaved work. Ctrl-Z keeps its signal, and fg redraws the screen.
  raw_.c_cc[VINTR] = _POSIX_VDISABLE;
  raw_.c_cc[VQUIT] = _POSIX_VDISABLE;
  raw_.c_cc[VMIN] = 1;
  raw_.c_cc[VTIME] = 0;
  if (::tcsetattr(fd_, TCSADRAIN, &raw_) != 0) return false;
  raw_active_ = true;
  return true;
}

void TerminalKeyboard::RestoreMode() {
  if (!raw_active_) return;
  ::tcsetattr(fd_, TCSADRAIN, &saved_);
  raw_active_ = false;
}

bool TerminalKeyboard::Fill(int timeout_ms, bool* got_bytes) {
  *got_bytes = false;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    if (r < 0) {
      if (errno != EINTR) return false;
      // A signal came (the program was continued, the window resized): show the screen
      // again before waiting on.
      if (timeout_ms < 0 && before_blocking_) before_blocking_();
      continue;
    }
    if (r == 0) return true;
    char buf[1024];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    if (n == 0) return false;
    buffer_.append(buf, static_cast<size_t>(n));
    *got_bytes = true;
    return true;
  }
}

void TerminalKeyboard::NoteUnavailable(char32_t code_point) {
  if (code_point != 0 &&
      std::find(unavailable_.begin(), unavailable_.end(), code_point) == unavailable_.end())
    unavailable_.push_back(code_point);
}

bool TerminalKeyboard::Skip(const KeyDecoder::Result& r) {
  switch (r.kind) {
    case KeyDecoder::Result::kPasteStart:
      in_paste_ = true;
      break;
    case KeyDecoder::Result::kPasteEnd:
      in_paste_ = false;
      break;
    case KeyDecoder::Result::kIgnored:
      NoteUnavailable(r.unavailable);
      break;
    default:
      return false;
  }
  buffer_.erase(0, r.consumed);
  return true;
}

bool TerminalKeyboard::KeyWaiting() {
  if (!at_end_) {
    bool got = false;
    if (!Fill(0, &got)) at_end_ = true;
  }
  for (;;) {
    KeyDecoder::Result r = decoder_.Decode(buffer_, !at_end_);
    if (Skip(r)) continue;
    // A waiting Esc (or half a character) counts: reading it takes at most the timeout.
    return r.kind == KeyDecoder::Result::kKey || !buffer_.empty();
  }
}

std::optional<Key> TerminalKeyboard::ReadKey() {
  bool timed_out = false;
  for (;;) {
    if (skip_line_feed_ && !buffer_.empty()) {
      // The CR LF of a paste, cut between two reads: one Return.
      skip_line_feed_ = false;
      if (buffer_[0] == '\n') buffer_.erase(0, 1);
      continue;
    }
    KeyDecoder::Result r = decoder_.Decode(buffer_, !at_end_ && !timed_out);
    if (r.kind == KeyDecoder::Result::kKey) {
      skip_line_feed_ = buffer_ == "\r";
      buffer_.erase(0, r.consumed);
      r.key.pasted = in_paste_;
      return r.key;
    }
    if (Skip(r)) {
      timed_out = false;
      continue;
    }
    if (at_end_) {  // the buffer is empty here
      end_of_input_ = true;
      return std::nullopt;
    }
    timed_out = false;
    int timeout = kEscapeTimeoutMs;
    if (buffer_.empty()) {
      if (before_blocking_) before_blocking_();
      timeout = -1;
    }
    bool got = false;
    if (!Fill(timeout, &got)) {
      at_end_ = true;
      continue;
    }
    if (!got) timed_out = true;
  }
}

}  // namespace ravek
