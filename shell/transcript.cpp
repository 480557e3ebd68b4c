// The transcript: the T command, appending, the stamp line and closing.
#include "shell/transcript.h"

#include <algorithm>

#include "console/text_output.h"
#include "engine/notation.h"
#include "engine/text_encoding.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/listing.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// Output gathers in pending as UTF-8 and reaches the file when at least this many bytes wait, or
// at closing. The test follows the append of a whole text, so 1000 bytes waiting plus 100 more go
// out as one write of 1100.
constexpr size_t kBufferSize = 1024;

// Writes what the buffer holds; a failed write closes the transcript with message 1 rather
// than ending the program, so the session's work is not lost.
void FlushTranscript(Interpreter& in) {
  TranscriptStream& t = in.transcript;
  if (t.pending.empty()) return;
  // Transcripts and residue reports are UTF-8, whatever the files they came from.
  bool ok = t.file.Write(t.pending);
  t.pending.clear();
  if (!ok && in.state.TranscriptOpen) {
    t.file.Close();
    // Cleared before message 1 is shown, so anything the message passes to TranscriptWrite is
    // dropped instead of starting another flush.
    in.state.TranscriptOpen = false;
    in.state.TranscriptFileName = in.state.DefaultTranscriptName;
    ShowMessage(in, 1);
  }
}

}  // namespace

void TranscriptWrite(Interpreter& in, TextView text) {
  if (!in.state.TranscriptOpen) return;
  AppendUtf8FromText(in.transcript.pending, text);
  if (in.transcript.pending.size() >= kBufferSize) FlushTranscript(in);
}

void TranscriptWrite(Interpreter& in, std::string_view cp437) {
  TranscriptWrite(in, TextFromCp437(cp437));
}

void Interpreter::Transcribe(TextView text) {
  TranscriptWrite(*this, text);
}

// The final line end must be added while TranscriptOpen is still true, and flushed before the file
// closes. TranscriptFileName is kept, so a later T without a name appends to the same file.
void CloseTranscript(Interpreter& in) {
  if (!in.state.TranscriptOpen) return;
  TranscriptWrite(in, "\r\n");
  FlushTranscript(in);
  in.transcript.file.Close();
  in.state.TranscriptOpen = false;
}

void TranscriptCommand(Interpreter& in) {
  ShellState& st = in.state;
  if (st.TranscriptOpen) {
    ShowMessage(in, 72);
    CloseTranscript(in);
    ShowFreeSpace(in);
    return;
  }
  // A line of five characters or fewer goes straight to opening the name already set.
  if (st.InputLine.size() > 5) {
    const std::optional<std::string> typed = FileNameBytes(in, TextView(st.InputLine).substr(2));
    if (!typed) return;
    std::string name = *typed;
    NormaliseBlanks(name);
    UpperCaseText(name);
    // After upper-casing, a name must begin with A to Z, or with a backslash and such a letter:
    // "\DIR\X" passes, "1ABC" gets message 28.
    bool letter_start = !name.empty() && name[0] >= 'A' && name[0] <= 'Z';
    bool dir_start = name.size() > 1 && name[0] == '\\' && name[1] >= 'A' && name[1] <= 'Z';
    if (name.size() > 3 && (letter_start || dir_start)) {
      // Cut before the batch check, so the name checked is the name opened.
      name.resize(std::min<size_t>(name.size(), kFileNameCapacity));
      if (RefusedFromBatch(in, name)) return;
      st.TranscriptFileName = name;
    } else {
      ShowMessage(in, 28);
      return;
    }
  }
  OpenTranscript(in, false);
}

void OpenTranscript(Interpreter& in, bool trusted_name) {
  ShellState& st = in.state;
  // A T line without a name reaches this check with the stored name untested.
  if (!trusted_name && RefusedFromBatch(in, st.TranscriptFileName)) {
    st.TranscriptFileName = st.DefaultTranscriptName;
    return;
  }
  // Opening for appending creates the file when it does not exist.
  bool ok = !st.TranscriptFileName.empty() && !in.files.IsDirectory(st.TranscriptFileName) &&
            in.transcript.file.Open(in.files, st.TranscriptFileName);
  if (ok) {
    in.transcript.host_name = st.TranscriptFileName;
    in.transcript.pending.clear();
    ShowMessage(in, 71);
    // Set after message 71, which therefore stays out of the transcript.
    st.TranscriptOpen = true;
    ShowFreeSpace(in);
  } else {
    ShowMessage(in, 1);
    st.TranscriptFileName = st.DefaultTranscriptName;
  }
}

void WriteStampLine(Interpreter& in) {
  DateTime now = DosFiles::Now();
  const std::string box = "\xfe";
  // Numbers are not padded: five past nine, 3.07 seconds, reads 9:5:3.7.
  std::string line = "-*- Date: " + std::to_string(now.month) + "/" + std::to_string(now.day) +
                     "/" + std::to_string(now.year) + " " + box +
                     " Time: " + std::to_string(now.hour) + ":" + std::to_string(now.minute) + ":" +
                     std::to_string(now.second) + "." + std::to_string(now.hundredths) + " " + box +
                     " Files: " + in.state.RuleSetFileName + " " + in.state.MatrixFileName + " -*-";
  TranscriptWrite(in, "\r\n");
  TranscriptWrite(in, line);
  TranscriptWrite(in, "\r\n\r\n");
}

}  // namespace ravek
