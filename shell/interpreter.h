// The interpreter object: one engine instance (the Workbench it is: rule store, inventory,
// derivation record) and every long-lived record of one ravek session around it (shell
// state, screen, line editor, help, batch and transcript streams). It is passed by
// reference to every operation. Two interpreters can run side by side.
#pragma once

#include <string>
#include <vector>

#include "console/line_editor.h"
#include "engine/workbench.h"
#include "help/help_viewer.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/streams.h"

namespace ravek {

struct Interpreter : Workbench {
  Interpreter(Keyboard& keyboard_in, DosFiles& files_in, std::vector<std::string> args)
      : keyboard(keyboard_in), files(files_in), arguments(std::move(args)) {
    BindState(state);
    sink = &screen_sink;
  }
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Keyboard& keyboard;
  DosFiles& files;
  std::vector<std::string> arguments;  // each one input line

  TextScreen screen;
  ShellState state;
  ScreenSink screen_sink{*this};
  LineEditorState editor;
  HelpState help;
  BatchStream batch;
  TranscriptStream transcript;
  // Set when the program should be treated as monochrome (no colours on the terminal).
  bool monochrome = false;
};

// The program body after start-up: fresh starts and line loops until exit. Returns the exit
// code (0).
int RunInterpreter(Interpreter& in);

}  // namespace ravek
