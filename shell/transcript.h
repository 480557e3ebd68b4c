// The transcript: a text file that results are appended to (T command, residue checking).
#pragma once

#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Interpreter;

// The T command (also used with InputLine "t" by the residue option).
void TranscriptCommand(Interpreter& in);
// Opens TranscriptFileName for appending (steps 3 and 4 of the T command). A line from a
// batch file may not open one outside the current folder unless trusted_name (the caller
// has checked the name).
void OpenTranscript(Interpreter& in, bool trusted_name);
// Appends text (or code page bytes) to the open transcript, in UTF-8.
void TranscriptWrite(Interpreter& in, TextView text);
void TranscriptWrite(Interpreter& in, std::string_view cp437);
// A line end, then closes the transcript (fresh start and exit); TranscriptOpen := false.
void CloseTranscript(Interpreter& in);
// The stamp line: date, time and the files in use.
void WriteStampLine(Interpreter& in);

}  // namespace ravek
