// The body of the interpreter: fresh start, the line loop and the exit.
#include "shell/main_loop.h"

#include "console/line_editor.h"
#include "console/text_output.h"
#include "engine/derive.h"
#include "engine/notation.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "help/help_viewer.h"
#include "platform/plain_io.h"
#include "shell/batch.h"
#include "shell/commands.h"
#include "shell/display.h"
#include "shell/interpreter.h"
#include "shell/matrix_editor.h"
#include "shell/matrix_file.h"
#include "shell/messages.h"
#include "shell/rule_files.h"
#include "shell/run_report.h"
#include "shell/statement_entry.h"
#include "shell/transcript.h"

namespace ravek {

void FreshStart(Interpreter& in) {
  ShellState& st = in.state;
  st.DefaultBackupGenerations = '1';
  in.rules.NextRuleNumber = 1;
  // A residue run the restart cuts off leaves no temporary files.
  if (in.report) in.report->DiscardUnfinished(in.files);
  st.ResidueMode = false;
  ResetCategoryColours(st);
  st.DerivedFormColumn = 35;
  st.AppliedRuleDisplay = true;
  ClearRuleStore(in);
  ClearInventory(in);
  st.LoadingQuiet = false;
  st.MessageArgument.clear();
  st.DefinitionsChanged = st.MatrixChanged = st.RulesUnsaved = st.MatrixUnsaved = false;
  in.inventory.ExitSave = false;
  st.NextArgument = 1;
  SetCategory(in, TextCategory::Normal);
  ShowMessage(in, 82);
  st.ExitRequested = false;
  if (st.TranscriptOpen) CloseTranscript(in);
  st.DefaultTranscriptName = "TRANS.TXT";
  st.TranscriptFileName = st.DefaultTranscriptName;
  ClearLineHistory(in);
  in.table.Table().Clear();
  in.help.IndexLoaded = false;
  st.PadSymbols = false;
  if (st.RestartFromStartupInput) {
    // A "///" among the arguments or in CONFIG.RVB: the restart it asked for happens, but
    // those sources are not taken again, or they would restart without end.
    st.NextArgument = static_cast<int>(in.arguments.size()) + 1;
    st.BatchActive = false;
    st.RestartFromStartupInput = false;
    return;
  }
  if (in.files.Exists("CONFIG.RVB")) {
    st.CurrentFileName = "CONFIG.RVB";
    st.BatchActive = true;
    StartBatch(in);
  } else {
    st.BatchActive = false;
  }
}

void DispatchLine(Interpreter& in) {
  ShellState& st = in.state;
  Text& line = st.InputLine;
  if (line.size() >= 2 && line[0] == '<' && line[1] == '<') {
    // The base form moves to the start in place (an erase of the string costs more).
    std::char_traits<Char>::move(line.data(), line.data() + 2, line.size() - 2);
    line.resize(line.size() - 2);
    RecompileBeforeDerivation(in);
    if (st.LineOk) DeriveBaseForm(in);
  } else if (line.size() == 1 || (line.size() >= 2 && line[1] == '/')) {
    DispatchCommand(in);
  } else if (line == U"?!") {
    HelpCommand(in);
  } else if (line.size() >= 2 && line[0] == '=' && line[1] == '?' && st.BatchActive) {
    EndResidueMode(in);
    CloseBatch(in);
    st.BatchActive = false;
    ShowMessage(in, 2);
  } else if (!line.empty()) {
    ProcessStatement(in);
  }
}

void RunLineLoop(Interpreter& in) {
  ShellState& st = in.state;
  while (!st.ExitRequested) {
    if (in.screen.OutputLost()) {
      // Nobody reads on: stop as at the end of input. A residue check ends at a pair's
      // end with its total, so that its report is whole.
      if (st.ResidueMode) FinishResidueCheck(in);
      st.InputLine = U"X";
      break;
    }
    st.InputLine.clear();
    st.InsertMode = false;
    st.RangeFrom = 0;
    st.LineOk = true;
    bool from_startup = false;
    st.LineFromBatch = st.BatchActive;
    if (st.BatchActive) {
      from_startup = in.batch.startup;
      ReadBatchLine(in);
    } else if (st.NextArgument <= static_cast<int>(in.arguments.size())) {
      st.InputLine =
          DecodeInputLine(in.arguments[st.NextArgument - 1]).substr(0, kInputLineCapacity);
      ++st.NextArgument;
      from_startup = true;
    } else {
      from_startup = false;
      in.screen.MoveCursor(1, 25);
      in.screen.ClearToEndOfRow();
      WritePrompt(in, "Rvl: ");
      EditLine(in);
      // At the end of input (no more keys or lines) the prompt acts as X.
      if (in.keyboard.EndOfInput() && st.InputLine.empty()) st.InputLine = U"X";
    }
    st.LineFromStartupInput = from_startup;
    DispatchLine(in);
    if (st.ExitRequested && st.InputLine == U"///" && from_startup)
      st.RestartFromStartupInput = true;
  }
  if (st.BatchActive) {
    CloseBatch(in);
    st.BatchActive = false;
  }
}

void RecompileBeforeDerivation(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.DefinitionsChanged && !st.MatrixChanged) return;
  ShowMessage(in, 79);
  Text line = st.InputLine;
  std::string rule_set = st.RuleSetFileName;
  // The reload resets the store, but the rules are the same as before: work not yet saved
  // is still unsaved after it.
  const bool unsaved = st.RulesUnsaved;
  const TextEncoding encoding = st.RuleSetEncoding;
  if (st.MatrixChanged) {
    std::string matrix = st.MatrixFileName;
    st.CurrentFileName = "_RVLTMP.MAX";
    LoadMatrix(in);
    st.MatrixFileName = matrix;
  }
  st.LoadingQuiet = true;
  st.CurrentFileName = "_RVLTMP.RVK";
  WriteRuleFile(in);
  LoadRuleFile(in);
  st.LoadingQuiet = false;
  st.InputLine = line;
  if (st.LineOk) {
    ShowMessage(in, 80);
    st.RuleSetFileName = rule_set;
  } else {
    ShowMessage(in, 15);
  }
  st.RulesUnsaved = unsaved;
  st.RuleSetEncoding = encoding;
  st.DefinitionsChanged = false;
  st.MatrixChanged = false;
}

bool ExitSequence(Interpreter& in) {
  ShellState& st = in.state;
  if (st.RuleSetFileName.empty() && in.rules.NextRuleNumber > 1) st.RulesUnsaved = true;
  // A save asked for and not done keeps the session: back to the prompt, nothing lost.
  if (!OfferToSaveRules(in)) return false;
  if (st.MatrixUnsaved) ShowMessage(in, 27);
  if (st.MatrixUnsaved) {
    in.inventory.ExitSave = true;
    st.LineOk = true;
    const bool saved = SaveMatrix(in);
    in.inventory.ExitSave = false;
    if (!saved) return false;
    st.MatrixUnsaved = false;
  }
  if (st.TranscriptOpen) CloseTranscript(in);
  ShowMessage(in, 83);
  in.screen.FinishCurrentRow();
  return true;
}

int RunInterpreter(Interpreter& in) {
  // However the program ends (inside a residue run, or by an error), a run it cut off
  // leaves no temporary files.
  struct RunEnd {
    Interpreter& in;
    ~RunEnd() {
      if (in.report) in.report->DiscardUnfinished(in.files);
    }
  } run_end{in};
  InitialiseRuleLanguage(in);
  bool fresh = true;
  for (;;) {
    if (fresh) FreshStart(in);
    RunLineLoop(in);
    fresh = in.state.InputLine == U"///";
    if (fresh) continue;
    if (ExitSequence(in)) break;
    in.state.ExitRequested = false;
    in.state.InputLine.clear();
    if (in.screen.CursorColumn() != 1) in.screen.LineEnd();
  }
  return in.state.RuleSaveFailed || in.state.MatrixSaveFailed ? 1 : 0;
}

}  // namespace ravek
