// Rule conditions: the "where N contain(s) pattern" form becomes "+v*N pattern" (or "-v*"
// when the line says "not"), and the variable index of variable conditions is read.
#include "engine/conditions.h"

#include "engine/compiler.h"
#include "engine/diagnostics.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

bool IsDigit(Char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

void RewriteWhereCondition(Text& line) {
  if (line.size() < 2 || line[0] != 'w' || line[1] != 'h') return;
  Char sign = line.find(U"not") != Text::npos ? '-' : '+';
  size_t w = line.find(U"where");
  if (w == Text::npos) return;
  Text prefix{sign, 'v', '*'};
  line.erase(0, std::min(line.size(), w + 6));
  // The first digit, not looking at the last character.
  size_t d = Text::npos;
  for (size_t i = 0; i + 1 < line.size(); ++i)
    if (IsDigit(line[i])) {
      d = i;
      break;
    }
  if (d == Text::npos) return;
  for (size_t i = d; i < line.size() && IsDigit(line[i]) && prefix.size() < 5; ++i)
    prefix.push_back(line[i]);
  size_t c = line.find(U"contain");
  if (c == Text::npos) return;
  size_t last = line.size() - 1;
  while (c < last && line[c] != ' ') ++c;
  if (c < last) line.erase(0, c + 1);
  line = prefix + U" " + line;
}

void ReadVariableIndex(Workbench& wb, CompileState& state, Text& line) {
  if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  Char first = line.empty() ? '\0' : line[0];
  Char second = line.size() > 1 ? line[1] : '\0';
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
