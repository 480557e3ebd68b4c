// The W command over the session's derivation table (engine/table_recorder.h).
#include "shell/table_command.h"

#include <string>

#include "console/text_output.h"
#include "engine/derivation_table.h"
#include "engine/notation.h"
#include "shell/file_names.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// "Bad Parameters" (the line stops, as for any other command) and why.
void Refuse(Interpreter& in, const std::string& reason) {
  ShowMessage(in, 28);
  WriteScreenLine(in, "     " + reason);
}

}  // namespace

void WriteTableCommand(Interpreter& in) {
  const Text& line = in.state.InputLine;
  const std::optional<std::string> typed =
      FileNameBytes(in, line.size() > 2 ? TextView(line).substr(2) : TextView());
  if (!typed) return;
  std::string rest = *typed;
  NormaliseBlanks(rest);
  if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  const size_t blank = rest.find(' ');
  const std::string format = rest.substr(0, blank);
  std::string name = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  UpperCaseText(name);

  if (!TableFormatByName(format)) {
    Refuse(in, DerivationTable().Write(format).message);
    return;
  }
  if (name.empty() || name.size() > static_cast<size_t>(kFileNameCapacity)) {
    Refuse(in, "W/" + format + " needs the name of the file to write");
    return;
  }
  // Rule sets, matrices and batch files are the program's own: a table never replaces one.
  // (A ".CSV" name is a table's as much as a feature chart's.)
  const FileKind kind = FileKindOf(name);
  if (kind != FileKind::None && kind != FileKind::ChartFile) {
    Refuse(in, "A table is not written over a rule set, matrix or batch file");
    return;
  }
  if (RefusedFromBatch(in, name)) return;
  const TableOutput out = in.table.Table().Write(format);
  if (!out.Ok()) {
    Refuse(in, out.message);
    return;
  }
  if (!WriteWholeFile(in, name, out.text)) return;
  const size_t forms = in.table.Table().Forms();
  WriteScreenLine(in, "     Table of " + std::to_string(forms) + (forms == 1 ? " Form" : " Forms") +
                          " Written to " + name + ".");
  if (in.table.Table().FormsLeftOut() > 0)
    WriteScreenLine(in, "     The table holds only the first " + std::to_string(forms) + " forms.");
}

}  // namespace ravek
