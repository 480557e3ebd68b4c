// The command table, the range argument and the number reader.
#include "shell/commands.h"

#include <cctype>

#include "engine/notation.h"
#include "help/help_viewer.h"
#include "shell/chart_file.h"
#include "shell/interpreter.h"
#include "shell/inventory_display.h"
#include "shell/matrix_editor.h"
#include "shell/messages.h"
#include "shell/options.h"
#include "shell/rule_files.h"
#include "shell/table_command.h"
#include "shell/transcript.h"

namespace ravek {

// Runs the command named by the first letter of the input line, in either case, by passing control
// to the handler for it. Commands that work on rule numbers first have their argument turned into
// RangeFrom, RangeTo and RangeIsText in the shell state, where the handlers can find them. If
// LineOk is false after that step, the handler is not called. The number reader serves the range
// parser and moves a shared position along the line.
void DispatchCommand(Interpreter& in) {
  ShellState& st = in.state;
  if (st.InputLine.empty()) return;
  // Command letters are ASCII; any other first character names no command.
  const Char first = st.InputLine[0];
  char letter = first < 128 ? static_cast<char>(std::toupper(static_cast<int>(first))) : '\0';
  if (letter == 'D' || letter == 'E' || letter == 'I' || letter == 'R') {
    ParseRange(in);
    if (!st.LineOk) return;
  }
  // Uses the copied letter, since ParseRange may have cut the command letter off InputLine.
  switch (letter) {
    case '/':
      SetOption(in);
      break;
    case '?':
      HelpCommand(in);
      break;
    case 'D':
      ShowInventory(in);
      break;
    case 'E':
      EditRule(in);
      break;
    case 'I':
      InsertRules(in);
      break;
    case 'L':
      LoadCommand(in);
      break;
    case 'M':
      RunMatrixEditor(in);
      break;
    case 'R':
      RemoveRules(in);
      break;
    case 'S':
      // S/NAME.CSV and S/NAME.TSV write the matrix as a feature chart.
      if (std::string name = Cp437FromText(st.InputLine); RemoveBlanks(name), ChartFormatOf(name))
        SaveChartCommand(in);
      else
        SaveRules(in);
      break;
    case 'T':
      TranscriptCommand(in);
      break;
    case 'W':
      WriteTableCommand(in);
      break;
    case 'X':
      st.ExitRequested = true;
      break;
    default:
      break;  // a letter that names no command does nothing
  }
}

// Returns 0 for no digits, for zero and for values above 32767, so callers treat 0 as "no number
// given". pos ends after the whole run of digits even then. At most five digits enter the value,
// which keeps it within int32_t.
int16_t ReadNumber(Interpreter& in, size_t& pos) {
  const Text& line = in.state.InputLine;
  if (pos >= line.size()) return 0;
  int32_t value = 0;
  int digits = 0;
  while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
    if (digits < 5) value = value * 10 + (line[pos] - '0');
    ++digits;
    ++pos;
  }
  if (digits == 0 || value > 32767) return 0;
  return static_cast<int16_t>(value);
}

// Starts from the whole store and narrows it. With NextRuleNumber 6, "D/" gives 1 to 5, "D/3"
// gives 3 to 3 and "D/2-4" gives 2 to 4.
void ParseRange(Interpreter& in) {
  ShellState& st = in.state;
  Text& line = st.InputLine;
  const int16_t next = in.rules.NextRuleNumber;
  st.RangeFrom = 1;
  st.RangeTo = static_cast<int16_t>(next - 1);
  st.RangeIsText = false;
  size_t p = 2;  // the character after the letter and the "/"
  while (p < line.size() && line[p] == ' ') ++p;
  if (p < line.size() && line[p] >= '0' && line[p] <= '9') {
    int16_t a = ReadNumber(in, p);
    if (a > 0) {
      st.RangeFrom = a;
      st.RangeTo = a;
    }
    while (p < line.size() && !(line[p] >= '0' && line[p] <= '9')) ++p;
    // At the end of the line this yields 0, so a single number keeps both ends equal.
    int16_t b = ReadNumber(in, p);
    if (b > 0) st.RangeTo = b;
  } else if (p < line.size() && line[p] > 32) {
    // Leaves just the text in InputLine: "E/abc" becomes "abc".
    line.erase(0, p);
    st.RangeIsText = true;
  }
  if (st.RangeFrom == 1 && st.RangeTo == 0) {
    // An empty store gives 1 to 0, which would otherwise count as reversed below.
    st.RangeTo = 1;
  } else if (st.RangeFrom > st.RangeTo && !line.empty() && line[0] != 'I' && line[0] != 'i') {
    ShowMessage(in, 28);
  } else if (st.RangeTo >= next) {
    st.RangeTo = static_cast<int16_t>(next - 1);
  }
}

}  // namespace ravek
