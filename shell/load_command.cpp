// The L command: a matrix, a feature chart, a batch file or a rule set, chosen by the file
// name's type; NAME* or NAME.* loads the matrix and the rule set of one base name; no name
// lists the files.
#include <algorithm>

#include "console/text_output.h"
#include "engine/notation.h"
#include "shell/batch.h"
#include "shell/chart_file.h"
#include "shell/commands.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/listing.h"
#include "shell/matrix_file.h"
#include "shell/messages.h"
#include "shell/rule_files.h"

namespace ravek {
namespace {

// Loads the rule set named by CurrentFileName, quietly, and reports how it went. Rules not
// yet saved are offered for saving first; a save that fails keeps them and loads nothing.
void LoadRuleSet(Interpreter& in) {
  ShellState& st = in.state;
  if (st.RulesUnsaved && in.rules.Count() > 0) {
    const std::string name = st.CurrentFileName;
    const Text line = st.InputLine;
    const bool saved = OfferToSaveRules(in);
    st.CurrentFileName = name;
    st.InputLine = line;
    if (!saved) return;
    st.LineOk = true;
  }
  ShowMessage(in, 77);
  st.LoadingQuiet = true;
  // A file that could not be read leaves the rules in memory, and whether they were saved.
  if (ReadRuleSetFile(in)) st.RulesUnsaved = false;
  st.LoadingQuiet = false;
  ScreenLineEnd(in);
  if (!st.LineOk) {
    ShowMessage(in, 59);  // the statements read before the refused line stay
    return;
  }
  st.RuleSetFileName = st.CurrentFileName;
  // The whole store was compiled just now, against the present matrix and definitions.
  st.DefinitionsChanged = false;
  ShowMessage(in, 78);
  if (st.SuppressedCount > 0) ShowMessage(in, 81);
}

}  // namespace

bool OfferToSaveRules(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.RulesUnsaved) return true;
  ShowMessage(in, 25);  // the answer is left in RulesUnsaved
  if (!st.RulesUnsaved) return true;
  st.InputLine = U"s";
  st.LineOk = true;
  SaveRules(in);
  return st.LineOk && !st.RulesUnsaved;
}

void LoadCommand(Interpreter& in) {
  ShellState& st = in.state;
  const std::optional<std::string> typed =
      FileNameBytes(in, TextView(st.InputLine).substr(std::min<size_t>(2, st.InputLine.size())));
  if (!typed) return;
  std::string argument = *typed;
  RemoveBlanks(argument);

  if (argument.size() > 2 && argument.back() == '*') {
    std::string base = argument.substr(0, argument.size() - 1);
    if (base.back() == '.') base.pop_back();
    st.CurrentFileName = (base + ".MAX").substr(0, kFileNameCapacity);
    PrepareFileName(in, false);
    if (st.LineOk) LoadMatrix(in);
    if (!st.LineOk) return;
    st.CurrentFileName = (base + ".RVK").substr(0, kFileNameCapacity);
    PrepareFileName(in, false);
    if (st.LineOk) LoadRuleSet(in);
    return;
  }

  if (argument.empty()) {
    ListFiles(in, 'l');
    return;
  }

  st.CurrentFileName = argument.substr(0, kFileNameCapacity);
  const FileKind kind = PrepareFileName(in, false);
  if (!st.LineOk) return;
  switch (kind) {
    case FileKind::MatrixFile:
      LoadMatrix(in);
      break;
    case FileKind::BatchFile:
      st.BatchActive = true;
      StartBatch(in);
      break;
    case FileKind::RuleSetFile:
      LoadRuleSet(in);
      break;
    case FileKind::ChartFile:
      LoadChart(in);
      break;
    case FileKind::None:
      break;
  }
}

}  // namespace ravek
