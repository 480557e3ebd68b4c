// The interpreter object: one engine instance (the Workbench it is: rule store, inventory,
// derivation record) and every long-lived record of one ravek session around it (shell
// state, screen, keyboard, line editor, files, help, batch and transcript streams). It is
// passed by reference to every operation. Two interpreters can run side by side.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/line_editor.h"
#include "engine/table_recorder.h"
#include "engine/workbench.h"
#include "help/help_viewer.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/streams.h"

namespace ravek {

class RunReport;

// The engine instance (Workbench), the console (screen, keyboard, line editor) and the help
// desk (files, help state) are its bases, so that each layer below the shell takes just
// the part it works with.
struct Interpreter : Workbench, Console, HelpDesk {
  Interpreter(Keyboard& keyboard_in, DosFiles& files_in, std::vector<std::string> args)
      : Console(keyboard_in), HelpDesk(*this, *this, files_in), arguments(std::move(args)) {
    BindState(state);
    BindRecord(state);
    sink = &screen_sink;
    derive.Events = &table;
  }
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Mirrored text goes to the transcript file.
  void Transcribe(TextView text) override;
  void CharacterNotAvailable(char32_t code_point) override;

  std::vector<std::string> arguments;  // each one input line

  ShellState state;
  ScreenSink screen_sink{*this};
  BatchStream batch;
  TranscriptStream transcript;
  // Residue records, statistics, changes and the check status (none in a bare session).
  RunReport* report = nullptr;
  // The derivations since start or restart, for the W command; it hands every derivation
  // event on to the run report. It keeps the first kSessionTableForms of them.
  TableRecorder table{*this, nullptr, kSessionTableForms};
  // Derivations a residue check runs at once: 1 derives each form in turn, 0 one per core.
  int jobs = 0;
};

// The program body after start-up: fresh starts and line loops until exit. Returns the exit
// code: 1 when a save of the rules or the matrix failed and was not done again, else 0.
int RunInterpreter(Interpreter& in);

}  // namespace ravek
