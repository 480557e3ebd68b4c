// Rule-set text: the lines of a ".RVK" file, the file's bytes for a rule store, and a rule
// set entered from bytes.
#include "engine/rule_text.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/statements.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

constexpr char kEndOfFile = 26;

}  // namespace

std::vector<std::string> SplitRuleFile(std::string_view bytes, size_t line_capacity) {
  std::vector<std::string> lines;
  size_t pos = 0;
  const size_t end = std::min(bytes.find(kEndOfFile), bytes.size());
  while (pos < end) {
    std::string line;
    while (pos < end && bytes[pos] != '\r' && bytes[pos] != '\n') {
      if (line.size() < line_capacity) line.push_back(bytes[pos]);
      ++pos;
    }
    if (pos < end && bytes[pos] == '\r') ++pos;
    if (pos < end && bytes[pos] == '\n') ++pos;
    lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<RuleFileLine> DecodeRuleFile(std::string_view bytes, TextEncoding& encoding) {
  encoding = DetectTextEncoding(bytes);
  std::vector<RuleFileLine> lines;
  if (encoding == TextEncoding::kCp437) {
    for (std::string& line : SplitRuleFile(bytes)) lines.push_back({std::move(line), {}});
    return lines;
  }
  // A UTF-8 line is cut to its first 245 characters only once it is decoded.
  for (const std::string& raw : SplitRuleFile(SkipByteOrderMark(bytes), bytes.size())) {
    RuleFileLine line;
    line.text = DecodeText(raw, encoding, line.unavailable);
    if (line.text.size() > kRuleLineCapacity) line.text.resize(kRuleLineCapacity);
    lines.push_back(std::move(line));
  }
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
  TextEncoding encoding;
  for (RuleFileLine& line : DecodeRuleFile(bytes, encoding)) {
    if (!st.LineOk) break;
    for (char32_t cp : line.unavailable)
      ReportWith(wb, kMessageCharacterNotAvailable, CharacterArgument(cp));
    if (st.LineOk) EnterStatement(wb, line.text);
  }
}

}  // namespace ravek
