// The one record of the shell: input and control flags, file names, display settings and
// the message state. It lives in the interpreter object for the whole run and is reset by
// every fresh start.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "engine/diagnostics.h"
#include "engine/text_encoding.h"

namespace ravek {

constexpr int kFileNameCapacity = 50;

// The engine's status and settings (EngineState), the console's input line, colours and
// transcript flag (ConsoleState), and what only the shell keeps.
struct ShellState : EngineState, ConsoleState {
  // Input and control.
  bool ExitRequested = false;
  int NextArgument = 1;  // 1-based index of the next command-line argument
  bool BatchActive = false;
  bool MatrixUnsaved = false;
  bool MatrixChanged = false;
  int16_t RangeTo = 0;
  bool RangeIsText = false;

  // File names (capacity 50, upper case).
  std::string CurrentFileName;
  // Writing over an existing file needs no question (set by the callers of the file-name
  // check and by its overwrite dialogue).
  bool OverwriteConfirmed = false;
  std::string TranscriptFileName;
  std::string DefaultTranscriptName;
  // The encoding the rule set is written in: that of the file it was read from, UTF-8 for
  // a new one.
  TextEncoding RuleSetEncoding = TextEncoding::kUtf8;

  // Display and option settings.
  bool AppliedRuleDisplay = true;
  // 32 bits, so that data sets of more than 32767 forms are counted right.
  int32_t ResidueForms = 0;
  int32_t ResidueCount = 0;

  // A "///" that came from the command-line arguments or CONFIG.RVB: the restart it causes
  // does not take those sources again, so such a line cannot restart without end.
  bool RestartFromStartupInput = false;
  // A write of a file failed since the flag was last cleared (set with message 1).
  bool WriteFailed = false;
  // A save of the rules or of the matrix failed and has not been done since: a session
  // that ends so reports it in its exit status.
  bool RuleSaveFailed = false;
  bool MatrixSaveFailed = false;
  // The line being worked on came from the arguments, CONFIG.RVB or a batch file that one
  // of those started.
  bool LineFromStartupInput = false;
  // The line being worked on was read from a batch file (CONFIG.RVB included): the files it
  // writes, appends to or deletes must lie in the current folder, and deleting asks first.
  bool LineFromBatch = false;
};

}  // namespace ravek
