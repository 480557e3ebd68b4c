// The numbered messages of the interpreter: texts, prefixes, highlights, the bell, the
// suppression while loading or residue checking, the log that "?/sm" shows, the title
// screen and the closing picture, and the yes/no question.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/diagnostics.h"

namespace ravek {

struct Interpreter;

// The interpreter's message sink: shows each message on the screen (and so in the
// transcript) as the program always has.
class ScreenSink final : public MessageSink {
 public:
  explicit ScreenSink(Interpreter& in) : in_(in) {}
  // The run report (when one is kept) counts every message.
  void Noted(int number) override;
  void Show(int number, TextView argument) override;

 private:
  Interpreter& in_;
};

// Reports message n through the engine (status, then the screen sink), with
// MessageArgument after its text, then emptied.
void ShowMessage(Interpreter& in, int n);
// Sets MessageArgument (cut to 20 characters) and shows message n.
void ShowMessageWith(Interpreter& in, int n, std::string_view argument);
void ShowMessageWith(Interpreter& in, int n, TextView argument);
// Writes " (y/n) " and reads keys until Y, y, N or n; true for yes. End of input is "no".
bool AskYesNo(Interpreter& in);

}  // namespace ravek
