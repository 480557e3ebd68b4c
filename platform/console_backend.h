// The console the program runs on: a real terminal when standard input and output are both
// terminals, plain line-by-line input and output otherwise. The program entry opens one,
// attaches the text screen to it, and finishes it at the end.
#pragma once

#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace ravek {

class ConsoleBackend {
 public:
  virtual ~ConsoleBackend() = default;
  virtual Keyboard& keyboard() = 0;
  // Becomes the screen's observer; output starts with the next flush.
  virtual void Attach(TextScreen& screen) = 0;
  // No colours can be shown (NO_COLOR, a terminal without colours, or plain mode).
  virtual bool Monochrome() const = 0;
  // Final flush; gives the terminal back as it was. Safe to call more than once.
  virtual void Finish() = 0;
  // The errno of a failed write of the output (EPIPE when the reader left), or 0.
  virtual int OutputError() const { return 0; }
};

// Terminal when stdin and stdout are both terminals, plain otherwise. On failure (terminal
// too small, no terminfo entry) returns nullptr and sets *error to the text to print.
std::unique_ptr<ConsoleBackend> OpenConsoleBackend(std::string* error);

}  // namespace ravek
