// Text categories and the small screen-output helpers every part uses: switching colours,
// prompts, text mirrored into the open transcript, filling a row, numbers as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/notation.h"
#include "shell/shell_state.h"

namespace ravek {

struct Interpreter;

// The default colours of the categories (fresh start and "//c").
void ResetCategoryColours(ShellState& state);
// The attribute byte for a category: foreground in bits 0..3, background in bits 4..6.
uint8_t CategoryAttribute(const ShellState& state, TextCategory category);
void SetCategory(Interpreter& in, TextCategory category);
// By letter p, n, i, d, r, h; any other letter changes nothing.
void SetCategory(Interpreter& in, char letter);
// The Prompt colours, the text without a line end, then the Normal colours.
void WritePrompt(Interpreter& in, std::string_view text);
// Text on the screen and, when the transcript is open, in the transcript.
void WriteMirrored(Interpreter& in, std::string_view text);
void WriteLineMirrored(Interpreter& in, std::string_view text);
// Screen only.
void WriteScreen(Interpreter& in, std::string_view text);
void WriteScreenLine(Interpreter& in, std::string_view text);
void ScreenLineEnd(Interpreter& in);
// From the cursor's column up to and including column 79: ch; then a line end if asked.
void FillToLineEnd(Interpreter& in, char ch, bool newline);
// Text written only to the transcript (nothing happens when it is closed).
void WriteTranscript(Interpreter& in, std::string_view text);
void WriteTranscriptLine(Interpreter& in, std::string_view text);
bool IsMonochrome(const Interpreter& in);

}  // namespace ravek
