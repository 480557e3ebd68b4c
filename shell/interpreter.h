// The interpreter object: it owns every long-lived record of one ravek session (shell
// state, screen, rule store, inventory, line editor, help, batch and transcript streams)
// and is passed by reference to every operation. Two interpreters can run side by side.
#pragma once

#include <string>
#include <vector>

#include "console/line_editor.h"
#include "derive/derive_record.h"
#include "help/help_viewer.h"
#include "matrix/segment_inventory.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"
#include "rules/rule_store.h"
#include "shell/shell_state.h"
#include "shell/streams.h"

namespace ravek {

class RunReport;

struct Interpreter {
  Interpreter(Keyboard& keyboard_in, DosFiles& files_in, std::vector<std::string> args)
      : keyboard(keyboard_in), files(files_in), arguments(std::move(args)) {}
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  Keyboard& keyboard;
  DosFiles& files;
  std::vector<std::string> arguments;  // each one input line

  TextScreen screen;
  ShellState state;
  RuleStore rules;
  SegmentInventory inventory;
  LineEditorState editor;
  HelpState help;
  BatchStream batch;
  TranscriptStream transcript;
  DeriveRecord derive;
  // Set when the program should be treated as monochrome (no colours on the terminal).
  bool monochrome = false;
  // Residue records, statistics, changes and the check status (none in a bare session).
  RunReport* report = nullptr;
};

// The program body after start-up: fresh starts and line loops until exit. Returns the exit
// code: 1 when a save of the rules or the matrix failed and was not done again, else 0.
int RunInterpreter(Interpreter& in);

}  // namespace ravek
