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

std::vector<std::string> SplitRuleFile(std::string_view bytes, size_t capacity) {
  std::vector<std::string> lines;
  ByteSource src{bytes};
  while (std::optional<std::string> line = NextRuleFileLine(src, capacity))
    lines.push_back(std::move(*line));
  return lines;
}

Text DecodeRuleFileLine(std::string_view raw, TextEncoding encoding) {
  // A UTF-8 line is cut to its first 245 characters only once it is decoded.
  Text text = DecodeText(raw, encoding);
  if (text.size() > static_cast<size_t>(kInputLineCapacity)) text.resize(kInputLineCapacity);
  return text;
}

std::vector<Text> DecodeRuleFile(std::string_view bytes, TextEncoding& encoding) {
  encoding = DetectTextEncoding(bytes);
  const bool utf8 = encoding == TextEncoding::kUtf8;
  ByteSource src{utf8 ? SkipByteOrderMark(bytes) : bytes};
  std::vector<Text> lines;
  while (std::optional<std::string> raw =
             NextRuleFileLine(src, utf8 ? kUtf8RuleLineBytes : kInputLineCapacity))
    lines.push_back(DecodeRuleFileLine(*raw, encoding));
  return lines;
}

Text RuleFileText(const Workbench& wb) {
  Text out;
  for (int i = 1; i <= wb.rules.Count(); ++i) {
    out += wb.rules.Text(i);
    out += U"\r\n";
  }
  return out;
}

void LoadRuleText(Workbench& wb, std::string_view bytes) {
  EngineState& st = wb.State();
  ClearRuleStore(wb);
  TextEncoding encoding;
  for (Text& line : DecodeRuleFile(bytes, encoding)) {
    if (!st.LineOk) break;
    EnterStatement(wb, line);
  }
}

}  // namespace ravek
