// The batch input stream and the transcript output stream of the shell.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/residue.h"
#include "platform/dos_files.h"
#include "shell/read_ahead.h"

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
  // Lines read ahead of the one being worked on (see LineAhead).
  LinesAhead ahead;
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
  // A reading ahead on a thread of its own and what it found; the batch file and the
  // workers are its own until it is finished. Declared after what it works on, so that it
  // ends first.
  PairsRead read;
  std::unique_ptr<BackgroundTask> reading;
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
