// The terminal's description from the terminfo database. Kept apart because <term.h>
// defines macros for every capability name (lines, columns, bell, ...), which must not
// reach the rest of the code.
#pragma once

#include <optional>
#include <string>

namespace ravek {

// Loads the description of the terminal named by TERM for the terminal on fd. On failure
// returns false with a sentence for the user in *error.
bool LoadTerminfo(int fd, std::string* error);
// A string capability with its padding ("$<5>") removed; nullopt when the terminal lacks it.
std::optional<std::string> TerminfoString(const char* name);
// A numeric capability, or -1.
int TerminfoNumber(const char* name);
bool TerminfoFlag(const char* name);
// A parameterised string capability with its parameters filled in, padding removed.
std::string TerminfoParameters(const std::string& capability, int p1, int p2 = 0);

}  // namespace ravek
