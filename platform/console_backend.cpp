// Choosing the console: the terminal when there is one on both sides, plain mode otherwise.
#include "platform/console_backend.h"

#include <signal.h>
#include <unistd.h>

#include <iostream>

#include "platform/plain_io.h"
#include "platform/terminal_backend.h"

namespace ravek {
namespace {

class PlainBackend : public ConsoleBackend {
 public:
  PlainBackend() : keyboard_(std::cin), output_(STDOUT_FILENO) {
    // A reader that leaves the pipe ends the session by a failed write, not by a signal
    // that would lose the residue report's last lines and the exit dialogue.
    ::signal(SIGPIPE, SIG_IGN);
    keyboard_.SetBeforeRead([this] { output_.Flush(); });
  }
  Keyboard& keyboard() override { return keyboard_; }
  void Attach(TextScreen& screen) override {
    screen_ = &screen;
    screen.SetObserver(&output_);
  }
  bool Monochrome() const override { return true; }  // plain text carries no colours
  void Finish() override {
    if (screen_ == nullptr) return;
    output_.Finish(*screen_);
    screen_->SetObserver(nullptr);
    screen_ = nullptr;
  }
  int OutputError() const override { return output_.Error(); }

 private:
  StdinLines keyboard_;
  PlainOutput output_;
  TextScreen* screen_ = nullptr;
};

}  // namespace

std::unique_ptr<ConsoleBackend> OpenConsoleBackend(std::string* error) {
  if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) return TerminalBackend::Open(error);
  return std::make_unique<PlainBackend>();
}

}  // namespace ravek
