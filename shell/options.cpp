// SetOption: the first step of the option table that fits the line decides.
#include "shell/options.h"

#include "console/text_output.h"
#include "engine/notation.h"
#include "shell/commands.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/messages.h"
#include "shell/run_report.h"
#include "shell/transcript.h"

namespace ravek {
namespace {

int CategoryIndex(char letter) {
  switch (letter) {
    case 'p':
      return static_cast<int>(TextCategory::Prompt);
    case 'n':
      return static_cast<int>(TextCategory::Normal);
    case 'i':
      return static_cast<int>(TextCategory::Italic);
    case 'd':
      return static_cast<int>(TextCategory::Deemphasized);
    case 'h':
      return static_cast<int>(TextCategory::Hidden);
    default:
      return -1;
  }
}

// The residue option: "res" starting after position 2 and "ch" after position 5 (1-based).
bool IsResidueOption(const std::string& line) {
  size_t res = line.find("res");
  size_t ch = line.find("ch");
  return res != std::string::npos && res + 1 > 2 && ch != std::string::npos && ch + 1 > 5;
}

void StartResidueChecking(Interpreter& in) {
  ShellState& st = in.state;
  size_t dot = st.CurrentFileName.find('.');
  std::string base = dot == std::string::npos ? "" : st.CurrentFileName.substr(0, dot + 1);
  const std::string report = (base + "RES").substr(0, kFileNameCapacity);
  // The report may lie beside a batch file the user named, wherever that is; a name that
  // came from a batch file (a file it loaded before this line) must stay in the current
  // folder. Inside it, a report that is a link leading out is refused either way.
  const bool users_name = in.batch.named_by_user && st.CurrentFileName == in.batch.name;
  if ((!users_name || !LeavesCurrentFolder(report)) && RefusedFromBatch(in, report)) return;
  st.ResidueMode = true;
  st.ResidueForms = 0;
  st.ResidueCount = 0;
  st.SteppingOff = true;
  st.IgnoreShow = true;
  st.InputLine = U"t";
  if (st.TranscriptOpen) TranscriptCommand(in);
  st.TranscriptFileName = report;
  OpenTranscript(in, true);
  if (st.TranscriptOpen) WriteStampLine(in);
  if (in.report) in.report->ResidueRunStarted(in);
}

}  // namespace

void SetOption(Interpreter& in) {
  ShellState& st = in.state;
  // Options are written in ASCII: they are read as code page text.
  std::string line = Cp437FromText(st.InputLine);
  if (line == "///") {
    st.ExitRequested = true;
    return;
  }
  RemoveBlanks(st.InputLine);
  RemoveBlanks(line);
  if (line == "//PP+") {
    st.PadSymbols = true;
  } else if (line == "//PP-") {
    st.PadSymbols = false;
  } else if (line == "//-step") {
    st.SteppingOff = true;
  } else if (line == "//+step") {
    st.SteppingOff = false;
  } else if (st.BatchActive && IsResidueOption(line)) {
    StartResidueChecking(in);
  } else if (line.starts_with("//TFN")) {
    if (RefusedFromBatch(in, line.substr(5, kFileNameCapacity))) return;
    st.TranscriptFileName = line.substr(5, kFileNameCapacity);
    st.DefaultTranscriptName = st.TranscriptFileName;
  } else if (line.starts_with("//BGC")) {
    if (line.size() > 5 && line[5] >= '2' && line[5] <= '9') {
      st.BackupGenerations = line[5];
      st.DefaultBackupGenerations = line[5];
    } else {
      ShowMessage(in, 28);
    }
  } else if (line.starts_with("//DFI")) {
    size_t pos = 5;
    int16_t column = ReadNumber(in, pos);
    if (column >= 1 && column <= 70)
      st.DerivedFormColumn = static_cast<uint8_t>(column);
    else
      ShowMessage(in, 28);
  } else if (line.starts_with("//DRC")) {
    st.AppliedRuleDisplay = true;
    char c = line.size() > 5 ? line[5] : '\0';
    int index = CategoryIndex(c);
    if (index >= 0)
      st.CategoryColours[static_cast<int>(TextCategory::AppliedRule)] = st.CategoryColours[index];
    else if (c == '-')
      st.AppliedRuleDisplay = false;
  } else if (line.size() > 4) {
    int index = CategoryIndex(line[2]);
    if (index < 0) return;  // another category letter does nothing
    line.erase(0, 3);
    CategoryColour& colour = st.CategoryColours[index];
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'p') {
      colour.foreground = static_cast<uint8_t>(line[0] - 'a');
      if (line.size() > 1 && line[1] >= 'a' && line[1] <= 'h') {
        colour.background = static_cast<uint8_t>(line[1] - 'a');
        return;
      }
    }
    ShowMessage(in, 28);
  } else if (line == "//c") {
    ResetCategoryColours(st);
    st.DerivedFormColumn = 35;
    st.AppliedRuleDisplay = true;
  } else {
    ShowMessage(in, 28);
  }
}

}  // namespace ravek
