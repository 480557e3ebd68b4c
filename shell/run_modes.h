// The ways the program runs from its command line: the ordinary session (terminal or plain),
// a plain session whose records go to standard output alone, and the check of batch files
// whose exit status tells a script how the analysis fared.
#pragma once

#include "shell/command_line.h"

namespace ravek {

// An ordinary session over the current directory; records, if a machine format is chosen,
// on standard output and the screen on standard error. Returns the exit status.
int RunSession(const CommandLine& cl);

// Each batch file in a fresh plain-mode interpreter (CONFIG.RVB first, as at every start);
// 0 when every pair derived its expected form, 1 with residue, 2 when a run could not be
// completed, the worst of all files. Reasons go to standard error.
int RunCheck(const CommandLine& cl);

}  // namespace ravek
