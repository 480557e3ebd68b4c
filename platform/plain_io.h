// Plain mode, when standard input or output is not a terminal: the screen becomes lines of
// text on standard output, the keyboard lines of standard input.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace ravek {

// Writes every finished row of the screen as a line of UTF-8 without its trailing blanks.
// Bells are dropped; nothing is written for colours or the cursor.
class PlainOutput : public ScreenObserver {
 public:
  explicit PlainOutput(std::ostream& out) : out_(&out) {}
  // Writes to the file descriptor itself, so that every failed write is seen. A descriptor
  // that is not open counts as a failed output (EBADF), and /dev/null takes its place so
  // that no file the program opens later can receive the screen's text.
  explicit PlainOutput(int fd);
  void RowFinished(const Cell* cells) override;
  // Writes the row under the cursor if it holds something not yet written, and flushes.
  void Finish(TextScreen& screen);
  // Writes what is buffered (the keyboard calls it before it waits for a line).
  void Flush();
  // A write failed, or (looked at now and then, as it costs a system call) the reader of
  // the pipe is gone though nothing was written since.
  bool OutputLost() override;
  // The errno of the first failed write (EPIPE: the reader left), 0 while all went well.
  int Error() const { return error_; }

 private:
  static constexpr size_t kBufferBytes = 4096;
  static constexpr unsigned kProbeEvery = 64;
  static constexpr int64_t kFlushAfterMs = 50;
  void Write(std::string_view text);

  std::ostream* out_ = nullptr;
  int fd_ = -1;
  std::string buffer_;
  int error_ = 0;
  unsigned probes_ = 0;
  int64_t last_flush_ms_ = 0;
  std::string line_;  // the row being written, kept to save an allocation per row
};

// One line of input as the program reads it: UTF-8 (in NFC) when it is valid UTF-8, else
// code page 437, without control characters other than tab. Standard input in plain mode
// and the command-line arguments are read this way.
Text DecodeInputLine(std::string_view raw);

// The keyboard in line mode: every read takes one line of the input (CR LF or LF),
// converted from UTF-8 (in NFC) to code page 437; a line that is not valid UTF-8 is taken as
// code page 437. Control bytes other than tab are dropped; characters the code page lacks
// are left out and handed over by TakeUnavailable. A line keeps at most its first
// kMaxLineBytes bytes, the rest is skipped.
class StdinLines : public Keyboard {
 public:
  static constexpr size_t kMaxLineBytes = 4096;

  explicit StdinLines(std::istream& in) : in_(in) {}
  // Called before every read of a line (the plain output flushes there).
  void SetBeforeRead(std::function<void()> hook) { before_read_ = std::move(hook); }
  bool LineMode() const override { return true; }
  bool KeyWaiting() override { return false; }
  // The first character of the next line; an empty line is RETURN.
  std::optional<Key> ReadKey() override;
  std::optional<Text> ReadLine() override;
  // The same line before the conversion: UTF-8 as read, control bytes but tab dropped.
  std::optional<std::string> ReadLineUtf8() override;

 private:
  std::optional<std::string> ReadRawLine();
  std::istream& in_;
  std::function<void()> before_read_;
};

}  // namespace ravek
