// Rule conditions: the "where N contain(s) pattern" form becomes "+v*N pattern" (or "-v*"
// when the line says "not"), and the variable index of variable conditions is read.
#include "engine/conditions.h"

#include "engine/compiler.h"
#include "engine/diagnostics.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void RewriteWhereCondition(std::string& line) {
  if (line.size() < 2 || line[0] != 'w' || line[1] != 'h') return;
  char sign = line.find("not") != std::string::npos ? '-' : '+';
  size_t w = line.find("where");
  if (w == std::string::npos) return;
  std::string prefix{sign, 'v', '*'};
  line.erase(0, std::min(line.size(), w + 6));
  // The first digit, not looking at the last character.
  size_t d = std::string::npos;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (IsDigit(line[i])) {
      d = i;
      break;
    }
  if (d == std::string::npos) return;
  for (size_t i = d; i < line.size() && IsDigit(line[i]) && prefix.size() < 5; ++i)
    prefix.push_back(line[i]);
  size_t c = line.find("contain");
  if (c == std::string::npos) return;
  size_t last = line.size() - 1;
  while (c < last && line[c] != ' ') ++c;
  if (c < last) line.erase(0, c + 1);
  line = prefix + " " + line;
}

void ReadVariableIndex(Workbench& wb, CompileState& state, std::string& line) {
  if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  char first = line.empty() ? '\0' : line[0];
  char second = line.size() > 1 ? line[1] : '\0';
  if (first >= '1' && first <= '9' && second == ' ') {
    state.Entry.ConditionVariable = static_cast<uint8_t>(first - '0');
    line.erase(0, 1);
    return;
  }
  if (first == '0' || IsDigit(second))
    Report(wb, 36);
  else
    Report(wb, 35);
}

}  // namespace ravek
