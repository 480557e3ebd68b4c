// Plain mode, when standard input or output is not a terminal: the screen becomes lines of
// text on standard output, the keyboard lines of standard input.
#pragma once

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
  explicit PlainOutput(std::ostream& out) : out_(out) {}
  void RowFinished(const Cell* cells) override;
  // Writes the row under the cursor if it holds something not yet written, and flushes.
  void Finish(TextScreen& screen);

 private:
  std::ostream& out_;
  std::string line_;  // the row being written, kept to save an allocation per row
};

// One line of input as the program reads it: UTF-8 (in NFC) when it is valid UTF-8, else
// code page 437, without control bytes other than tab; characters the code page lacks are
// left out and added to unavailable. Standard input in plain mode and the command-line
// arguments are read this way.
std::string DecodeInputLine(std::string_view raw, std::vector<char32_t>& unavailable);

// The keyboard in line mode: every read takes one line of the input (CR LF or LF),
// converted from UTF-8 (in NFC) to code page 437; a line that is not valid UTF-8 is taken as
// code page 437. Control bytes other than tab are dropped; characters the code page lacks
// are left out and handed over by TakeUnavailable. A line keeps at most its first
// kMaxLineBytes bytes, the rest is skipped.
class StdinLines : public Keyboard {
 public:
  static constexpr size_t kMaxLineBytes = 4096;

  explicit StdinLines(std::istream& in) : in_(in) {}
  bool LineMode() const override { return true; }
  bool KeyWaiting() override { return false; }
  // The first character of the next line; an empty line is RETURN.
  std::optional<Key> ReadKey() override;
  std::optional<std::string> ReadLine() override;
  // The same line before the conversion: UTF-8 as read, control bytes but tab dropped.
  std::optional<std::string> ReadLineUtf8() override;

 private:
  std::optional<std::string> ReadRawLine();
  std::istream& in_;
};

}  // namespace ravek
