// The console on a real terminal: the text screen painted through terminfo, the keyboard in
// raw mode, the terminal given back as it was on every way out (normal end, a signal, a
// fatal error).
#pragma once

#include <signal.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/console_backend.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_renderer.h"

namespace ravek {

class TerminalBackend : public ConsoleBackend, private ScreenObserver {
 public:
  // The terminal on standard input and output; nullptr with *error when it cannot be used
  // (unknown type, no cursor addressing, smaller than 80x25). Nothing is written then.
  static std::unique_ptr<TerminalBackend> Open(std::string* error);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  Keyboard& keyboard() override { return keyboard_; }
  void Attach(TextScreen& screen) override;
  bool Monochrome() const override { return monochrome_; }
  void Finish() override;

  // Brings the terminal up to date with the screen. Done before every read of the keyboard
  // that would wait, whenever a row is finished outside full-screen views (so that rows are
  // shown before they scroll into the scrollback), and at the end.
  void Flush();

 private:
  TerminalBackend(TerminalRenderer renderer, const KeyDecoder& decoder, bool monochrome);
  void Write();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();

  // ScreenObserver
  void RowFinished(const Cell* cells) override;
  void Scrolled() override;
  void Cleared() override;
  void FullScreenEntered() override;
  void FullScreenLeft() override;

  TerminalRenderer renderer_;
  TerminalKeyboard keyboard_;
  bool monochrome_;
  TextScreen* screen_ = nullptr;
  bool finished_ = false;
  std::vector<std::pair<int, struct sigaction>> old_actions_;
};

}  // namespace ravek
