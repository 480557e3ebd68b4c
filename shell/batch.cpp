// Batch files: input lines from a file, the interrupt between lines, and residue checking
// (each "<<" base form followed by its expected "=?" form).
#include "shell/batch.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "console/text_output.h"
#include "platform/memory.h"
#include "shell/interpreter.h"
#include "shell/messages.h"
#include "shell/read_ahead.h"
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
  // A reading ahead still going on has the batch file.
  FinishReadAhead(in);
  in.batch.reading.reset();
  in.batch.reader.Close();
  in.batch.ahead.Clear();
  in.batch.pairs_ahead = 0;
  in.batch.ahead_open = true;
  in.batch.trace = nullptr;
  in.batch.trace_window.reset();
  in.batch.workers.reset();
  in.batch.workers_current = false;
  in.batch.startup = false;
}

void EndResidueMode(Interpreter& in) {
  ShellState& st = in.state;
  st.SteppingOff = false;
  st.IgnoreShow = false;
  st.ResidueMode = false;
  if (in.report) in.report->ResidueRunEnded(in);
  if (st.TranscriptOpen) {
    // Closed as the T command closes it; the line being worked on is kept, so that the
    // main loop does not take the "t" for a command of its own.
    Text line = st.InputLine;
    st.InputLine = U"t";
    TranscriptCommand(in);
    st.InputLine = line;
  }
  st.TranscriptFileName = st.DefaultTranscriptName;
}

static void WriteResidueLine(Interpreter& in, const Text& text) {
  WritePrompt(in, U"Res: ");
  WriteScreenLine(in, text);
  WriteTranscriptLine(in, text);
}

void FinishResidueCheck(Interpreter& in) {
  ShellState& st = in.state;
  if (in.report) in.report->ResidueRunFinishing(in);
  WriteResidueLine(
      in, U"Total Residue: " + NumberText(st.ResidueCount) + U" in " + NumberText(st.ResidueForms));
  if (in.report) in.report->ResidueRunFinished(in);
  EndResidueMode(in);
}

namespace {

// Pairs one worker derives ahead in one reading. What is read ahead is held in memory: few
// enough that the windows a run needs are all made in its first thousands of pairs and then
// used again, so that memory does not grow with the number of pairs.
constexpr size_t kPairsPerWorker = 64;
// Pairs in a window while the listener wants rule texts and forms: those traces are large.
constexpr size_t kDetailedPairs = 128;

// The next pairs are read and started while those before are being used up.
void ReadOnAhead(Interpreter& in) {
  const ShellState& st = in.state;
  BatchStream& batch = in.batch;
  if (batch.ahead.Empty()) batch.ahead_open = true;
  if (!batch.ahead_open || !st.ResidueMode || st.DefinitionsChanged || st.MatrixChanged) return;
  const int workers = ResidueWorkerCount(in);
  if (workers <= 1) return;
  size_t window = kPairsPerWorker * static_cast<size_t>(workers);
  // Enough ahead however small the window the listener allows (told below).
  if (batch.pairs_ahead > window) return;
  if (in.derive.Events && in.derive.Events->DetailedDerivations() > 0)
    window = std::min(window, kDetailedPairs);
  if (batch.pairs_ahead <= window) ReadAhead(in, window);
}

// A pair's derivation done ahead that the residue step can take as it is: replayed without
// a message, completed, and its line not stopped; nor is there anything to recompile first.
bool ReplaysAsItIs(const Interpreter& in, const DerivationTrace& trace) {
  const ShellState& st = in.state;
  if (!st.ResidueMode || st.DefinitionsChanged || st.MatrixChanged || !trace.completed ||
      !trace.line_ok || !CanReplay(in, trace, trace.base))
    return false;
  for (const DerivationTrace::Item& item : trace.items)
    if (item.kind == DerivationTrace::Kind::Message) return false;
  return true;
}

// The front line ahead is the "<<" line of a pair whose derivation replays as it is: the
// whole pair is taken here, as the line loop would take it (deriving the line, then the
// residue step with the "=?" line), and the input line is left empty, so that the line loop
// has nothing more to do with it.
void TakeReplayedPair(Interpreter& in, const DerivationTrace& trace) {
  ShellState& st = in.state;
  BatchStream& batch = in.batch;
  // Set for the line by the line loop once the line is read; the same for each line of a
  // batch file.
  st.LineFromStartupInput = batch.startup;
  ++batch.line;
  --batch.pairs_ahead;
  // The lines ahead hold the window until its last line is taken: only for its last pair is
  // it held here as well, while the pair is worked on.
  std::shared_ptr<DerivationsAhead> last;
  if (batch.ahead.FrontPair() + 1 == batch.ahead.Front().window->Size())
    last = batch.ahead.Front().window;
  batch.ahead.PopFront();
  ReplayDerivation(in, trace);
  Text& base = batch.base_form;
  base.assign(trace.base);
  const PairUtf8 utf8 = PairUtf8Of(trace);
  ResidueStep(in, base, in.derive.DerivedText, &utf8);
  st.InputLine.clear();
}

}  // namespace

void ReadBatchLine(Interpreter& in) {
  ShellState& st = in.state;
  in.batch.trace = nullptr;
  in.batch.trace_window.reset();
  if (!st.LineOk) {
    if (in.report) in.report->ReadingStopped(in, false);
    CloseBatch(in);
    st.BatchActive = false;
    return;
  }
  if (in.batch.ahead.Empty()) FinishReadAhead(in);
  if (in.batch.ahead.Empty() && in.batch.reader.AtEnd()) {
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
  BatchStream& batch = in.batch;
  ReadOnAhead(in);
  if (batch.ahead.Empty()) {
    // Read into the input line's own storage.
    if (ReadBatchFileLine(in.batch.reader, st.InputLine))
      ++in.batch.line;
    else
      st.InputLine.clear();
    return;
  }
  LineAhead& next = batch.ahead.Front();
  if (next.window) {
    // A pair's line, copied into the input line's own room.
    const size_t pair = batch.ahead.FrontPair();
    if (batch.ahead.FrontExpected()) {
      st.InputLine.assign(next.window->Line(pair));
    } else {
      const DerivationTrace& trace = batch.workers->Take(*next.window, pair);
      if (ReplaysAsItIs(in, trace)) {
        TakeReplayedPair(in, trace);
        return;
      }
      static constexpr TextView kBasePrefix = U"<<";  // its length known when compiled
      st.InputLine.assign(kBasePrefix);
      st.InputLine += next.window->Base(pair);
      batch.trace = &trace;
      batch.trace_window = next.window;
      --batch.pairs_ahead;
    }
    ++in.batch.line;
  } else {
    ++in.batch.line;
    // Taken over as it is, without another copy.
    st.InputLine.swap(next.text);
  }
  batch.ahead.PopFront();
}

void ResidueStep(Interpreter& in, const Text& base_form, const Text& derived_text,
                 const PairUtf8* utf8) {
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
    const bool same = in.report
                          ? in.report->PairChecked(in, base_form, st.InputLine, derived_text, utf8)
                          : SameText(st.InputLine, derived_text);
    in.table.Expected(TextView(st.InputLine).substr(2));
    if (!same) {
      WriteResidueLine(in, U"<<" + base_form);
      WriteResidueLine(in, U"  " + st.InputLine.substr(2));
      WriteResidueLine(in, U"* " + derived_text.substr(2));
      ++st.ResidueCount;
    }
  }
  EndDerivationLine(in);
}

void EndDerivationLine(Interpreter& in) {
  if (in.state.ResidueMode) {
    static constexpr TextView kCountPrompt = U"Res: ";  // its length known when compiled
    WriteCountInPlace(in, kCountPrompt, in.state.ResidueForms);
  } else {
    ScreenLineEnd(in);
  }
}

}  // namespace ravek
