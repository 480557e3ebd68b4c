// The batch input stream and the transcript output stream of the shell.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/residue.h"
#include "platform/dos_files.h"

namespace ravek {

// The open batch file: its lines are taken as input lines one by one.
struct BatchStream {
  TextReader reader;
  std::string name;
  // The batch file belongs to the start-up input: CONFIG.RVB, or one that the arguments or
  // CONFIG.RVB started.
  bool startup = false;
  int line = 0;  // number of the last line read
  // The user named the batch file (at the prompt or among the arguments), so a residue
  // report named after it may lie where the batch file lies.
  bool named_by_user = false;
  // Lines read ahead of the one being worked on (a residue check's run of "<<" and "=?"
  // pairs, and the line that ended it), each "<<" line with its derivation done ahead.
  struct LineAhead {
    std::optional<Text> text;
    std::shared_ptr<DerivationsAhead> window;  // of a "<<" line derived ahead
    size_t index = 0;                          // of its form in the window
  };
  std::deque<LineAhead> ahead;
  // Storage of lines used up, taken again for the lines read ahead.
  std::vector<Text> spare_lines;
  // Pairs in `ahead`, and whether what was read ahead ended with a whole pair (so that the
  // next window can be read on before these are used up).
  size_t pairs_ahead = 0;
  bool ahead_open = true;
  // The derivation done ahead for the line last read, if any, and the window that holds it.
  const DerivationTrace* trace = nullptr;
  std::shared_ptr<DerivationsAhead> trace_window;
  // The threads that derive ahead, kept over a run of pairs; `workers_current` is cleared
  // when what was read ahead ended with another line, after which the workbench may differ.
  std::unique_ptr<ResidueWorkers> workers;
  bool workers_current = false;
  int cores = 0;  // counted when first needed
  // The base form of the residue pair being checked, its storage used again pair by pair.
  Text base_form;
};

// The open transcript: text is appended to the file as it is written.
struct TranscriptStream {
  std::string host_name;  // the file the transcript appends to
  AppendFile file;        // kept open while the transcript is
  std::string pending;    // UTF-8 not yet appended
};

}  // namespace ravek
