// Batch files: input lines from a file, the interrupt between lines, and residue checking
// (each "<<" base form followed by its expected "=?" form).
#include "shell/batch.h"

#include "console/text_output.h"
#include "shell/interpreter.h"
#include "shell/messages.h"
#include "shell/run_report.h"
#include "shell/transcript.h"

namespace ravek {

void StartBatch(Interpreter& in) {
  in.batch.reader.Open(in.files, in.state.CurrentFileName);
  in.batch.name = in.state.CurrentFileName;
  in.batch.line = 0;
  // CONFIG.RVB, and a batch file started from it or from the arguments, are read again at
  // every restart; a "///" in them must not restart without end.
  in.batch.startup = in.state.CurrentFileName == "CONFIG.RVB" || in.state.LineFromStartupInput;
  in.batch.named_by_user = in.state.CurrentFileName != "CONFIG.RVB" && !in.state.LineFromBatch;
  ShowMessage(in, 73);
}

void CloseBatch(Interpreter& in) {
  in.batch.reader.Close();
  in.batch.startup = false;
}

void EndResidueMode(Interpreter& in) {
  ShellState& st = in.state;
  st.SteppingOff = false;
  st.IgnoreShow = false;
  st.ResidueMode = false;
  if (in.report) in.report->ResidueRunEnded();
  if (st.TranscriptOpen) {
    // Closed as the T command closes it; the line being worked on is kept, so that the
    // main loop does not take the "t" for a command of its own.
    std::string line = st.InputLine;
    st.InputLine = "t";
    TranscriptCommand(in);
    st.InputLine = line;
  }
  st.TranscriptFileName = st.DefaultTranscriptName;
}

static void WriteResidueLine(Interpreter& in, const std::string& text) {
  WritePrompt(in, "Res: ");
  WriteScreenLine(in, text);
  WriteTranscriptLine(in, text);
}

void FinishResidueCheck(Interpreter& in) {
  ShellState& st = in.state;
  if (in.report) in.report->ResidueRunFinishing(in);
  WriteResidueLine(
      in, "Total Residue: " + IntToText(st.ResidueCount) + " in " + IntToText(st.ResidueForms));
  if (in.report) in.report->ResidueRunFinished(in);
  EndResidueMode(in);
}

void ReadBatchLine(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk) {
    if (in.report) in.report->ReadingStopped(in, false);
    CloseBatch(in);
    st.BatchActive = false;
    return;
  }
  if (in.batch.reader.AtEnd()) {
    CloseBatch(in);
    ShowMessage(in, 74);
    st.BatchActive = false;
    if (st.ResidueMode) FinishResidueCheck(in);
    return;
  }
  if (in.keyboard.KeyWaiting()) {
    ShowMessage(in, 75);
    if (AskYesNo(in)) {
      if (in.report) in.report->ReadingStopped(in, true);
      CloseBatch(in);
      ShowMessage(in, 76);
      st.BatchActive = false;
      if (st.ResidueMode)
        EndResidueMode(in);
      else if (st.TranscriptOpen)
        ShowMessage(in, 71);
    } else {
      ShowMessage(in, 73);
    }
    return;
  }
  std::optional<std::string> line = in.batch.reader.ReadLine();
  if (line) {
    ++in.batch.line;
    // Taken over as it is, without another copy.
    if (line->size() > static_cast<size_t>(kInputLineCapacity)) line->resize(kInputLineCapacity);
    st.InputLine = std::move(*line);
  } else {
    st.InputLine.clear();
  }
  // A line that lost a character the program cannot hold is refused.
  if (!in.batch.reader.LineUnavailable().empty()) {
    for (char32_t cp : in.batch.reader.LineUnavailable()) in.CharacterNotAvailable(cp);
    st.InputLine.clear();
  }
}

void ResidueStep(Interpreter& in, const std::string& base_form, const std::string& derived_text) {
  ShellState& st = in.state;
  ++st.ResidueForms;
  st.InputLine.clear();
  if (st.BatchActive) ReadBatchLine(in);
  if (st.InputLine.size() < 2 || st.InputLine[0] != '=' || st.InputLine[1] != '?') {
    EndResidueMode(in);
    if (st.BatchActive) CloseBatch(in);
    st.BatchActive = false;
    ShowMessage(in, 2);
  } else {
    if (in.report) in.report->PairChecked(in, base_form, st.InputLine, derived_text);
    if (st.InputLine != derived_text) {
      WriteResidueLine(in, "<<" + base_form);
      WriteResidueLine(in, "  " + st.InputLine.substr(2));
      WriteResidueLine(in, "* " + derived_text.substr(2));
      ++st.ResidueCount;
    }
  }
  EndDerivationLine(in);
}

void EndDerivationLine(Interpreter& in) {
  if (in.state.ResidueMode) {
    WritePrompt(in, "Res: ");
    WriteScreen(in, IntToText(in.state.ResidueForms));
    in.screen.Put('\r');
  } else {
    ScreenLineEnd(in);
  }
}

}  // namespace ravek
