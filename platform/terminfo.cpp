// Terminfo access through ncurses' low-level interface (setupterm, tigetstr, tiparm).
#include "platform/terminfo.h"

#include <cstdlib>

// clang-format off
#include <curses.h>
#include <term.h>
// clang-format on

namespace ravek {
namespace {

// Padding ("$<5>", "$<2*/>") only matters to hardware terminals that need delays.
std::string StripPadding(const char* s) {
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      // q passes the characters a delay may hold, and only a closing '>' makes it padding: "$<5>"
      // is dropped, while "$<x>" or an unfinished "$<5" is copied through.
      const char* q = p + 2;
      while (*q && ((*q >= '0' && *q <= '9') || *q == '.' || *q == '*' || *q == '/')) ++q;
      if (*q == '>') {
        p = q;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

}  // namespace

bool LoadTerminfo(int fd, std::string* error) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    *error = "TERM is not set, so the terminal is not known (set TERM, or redirect the output)";
    return false;
  }
  int status = 0;
  // Given a status pointer, setupterm returns an error; with a null one it would print its own
  // message and end the program.
  if (setupterm(nullptr, fd, &status) != OK) {
    if (status == -1)
      *error = "the terminfo database cannot be found";
    else
      *error =
          std::string("the terminal type \"") + term + "\" is not known (no terminfo entry for it)";
    return false;
  }
  return true;
}

std::optional<std::string> TerminfoString(const char* name) {
  char* s = tigetstr(name);
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is no string
  // capability; neither may be read as text.
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return std::nullopt;
  return StripPadding(s);
}

int TerminfoNumber(const char* name) {
  int n = tigetnum(name);
  // -2 (not a numeric capability) and -1 (absent) both come out as -1.
  return n < 0 ? -1 : n;
}

bool TerminfoFlag(const char* name) {
  return tigetflag(name) > 0;
}

std::string TerminfoParameters(const std::string& capability, int p1, int p2) {
  const char* s = tiparm(capability.c_str(), p1, p2);
  return s ? StripPadding(s) : std::string();
}

}  // namespace ravek
