// The plain echoed line input of the dialogues (file names, "Press RETURN for More ", the
// prompts of the matrix tools): no editing beyond Backspace, no composition, no history.
#pragma once

#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace ravek {

class Console;

// Reads a line of at most `capacity` characters into `out`, echoed at the cursor. With keys:
// printable characters are taken while the cursor is left of column 79, Backspace removes
// the last one, Esc removes all, Enter ends; other keys are ignored. Without a terminal one
// whole line of input is taken (control characters dropped) and echoed. No line end is
// written either way. Returns false at the end of input, with `out` empty.
// A line that lost a character the program cannot hold comes back empty, after a message
// for each such character.
bool ReadLineWithEcho(Console& in, Text& out, int capacity);
// The same for a name or an answer in code page bytes: a line with a character beyond the
// code page comes back empty, after a message for each such character.
bool ReadLineWithEcho(Console& in, std::string& out, int capacity);
// The code page bytes of a text (a name or an answer); for a text with a character beyond
// the code page, a message for each such character and nothing, never another character.
std::optional<std::string> CodePageBytes(Console& in, TextView text);
// Reports each character the keyboard could not hand over since the last call (a message
// for each, through the console); true when there was one: the line read is then refused.
bool RefuseUnavailable(Console& in);

// One key, or nullopt when the input has ended.
std::optional<Key> ReadKeyOrEnd(Console& in);

}  // namespace ravek
