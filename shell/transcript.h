// The transcript: a text file that results are appended to (T command, residue checking).
#pragma once

#include <string_view>

namespace ravek {

struct Interpreter;

// The T command (also used with InputLine "t" by the residue option).
void TranscriptCommand(Interpreter& in);
// Appends bytes to the open transcript.
void TranscriptWrite(Interpreter& in, std::string_view bytes);
// A line end, then closes the transcript (fresh start and exit); TranscriptOpen := false.
void CloseTranscript(Interpreter& in);
// The stamp line: date, time and the files in use.
void WriteStampLine(Interpreter& in);

}  // namespace ravek
