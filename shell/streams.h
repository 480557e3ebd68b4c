// The batch input stream and the transcript output stream of the shell.
#pragma once

#include <string>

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
};

// The open transcript: text is appended to the file as it is written.
struct TranscriptStream {
  std::string host_name;  // the file the transcript appends to
  AppendFile file;        // kept open while the transcript is
  std::string pending;    // bytes not yet appended
};

}  // namespace ravek
