// Rule-set text: the lines of a ".RVK" file, the file's bytes for a rule store, and a rule
// set entered from bytes.
#include "engine/rule_text.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/statements.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

// The bytes of a rule-set file, read one at a time.
struct ByteSource {
  std::string_view bytes;
  size_t pos = 0;
  int Peek() const {
    return pos < bytes.size() && bytes[pos] != kRuleTextEnd ? static_cast<unsigned char>(bytes[pos])
                                                            : -1;
  }
  void Read() { ++pos; }
};

}  // namespace

std::vector<std::string> SplitRuleFile(std::string_view bytes) {
  std::vector<std::string> lines;
  ByteSource src{bytes};
  while (std::optional<std::string> line = NextRuleFileLine(src)) lines.push_back(std::move(*line));
  return lines;
}

std::string RuleFileBytes(const Workbench& wb) {
  std::string out;
  for (int i = 1; i <= wb.rules.Count(); ++i) {
    out += wb.rules.Text(i);
    out += "\r\n";
  }
  return out;
}

void LoadRuleText(Workbench& wb, std::string_view bytes) {
  EngineState& st = wb.State();
  ClearRuleStore(wb);
  for (std::string& line : SplitRuleFile(bytes)) {
    if (!st.LineOk) break;
    EnterStatement(wb, line);
  }
}

}  // namespace ravek
