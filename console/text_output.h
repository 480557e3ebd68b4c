// Text categories and the small screen-output helpers every part uses: switching colours,
// prompts, text mirrored into the open transcript, filling a row, numbers as text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "engine/notation.h"

namespace ravek {

class Console;

// The default colours of the categories (fresh start and "//c").
void ResetCategoryColours(ConsoleState& state);
// The attribute byte for a category: foreground in bits 0..3, background in bits 4..6.
uint8_t CategoryAttribute(const ConsoleState& state, TextCategory category);
void SetCategory(Console& in, TextCategory category);
// By letter p, n, i, d, r, h; any other letter changes nothing.
void SetCategory(Console& in, char letter);
// The Prompt colours, the text without a line end, then the Normal colours.
// Each writer takes program text, or code page 437 bytes (the program's own texts).
void WritePrompt(Console& in, TextView text);
void WritePrompt(Console& in, std::string_view text);
// Text on the screen and, when the transcript is open, in the transcript.
void WriteMirrored(Console& in, TextView text);
void WriteMirrored(Console& in, std::string_view text);
void WriteLineMirrored(Console& in, TextView text);
void WriteLineMirrored(Console& in, std::string_view text);
// Screen only.
void WriteScreen(Console& in, TextView text);
void WriteScreen(Console& in, std::string_view text);
void WriteScreenLine(Console& in, TextView text);
void WriteScreenLine(Console& in, std::string_view text);
void ScreenLineEnd(Console& in);
// A running count: the prompt as WritePrompt writes it, the number in the Normal colours and
// the cursor back at column 1, drawn only when it can be seen (TextScreen::WriteCountInPlace).
void WriteCountInPlace(Console& in, TextView prompt, int64_t count);
// From the cursor's column up to and including column 79: ch; then a line end if asked.
void FillToLineEnd(Console& in, char ch, bool newline);
// Text written only to the transcript (nothing happens when it is closed).
void WriteTranscript(Console& in, TextView text);
void WriteTranscript(Console& in, std::string_view text);
void WriteTranscriptLine(Console& in, TextView text);
void WriteTranscriptLine(Console& in, std::string_view text);
bool IsMonochrome(const Console& in);

}  // namespace ravek
