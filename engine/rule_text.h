// Rule-set text (".RVK": one statement text per line, CR LF line ends) to and from the rule
// store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnostics.h"

namespace ravek {

struct Workbench;

// The byte that ends the text of a rule-set file.
constexpr char kRuleTextEnd = 26;

// The next line of a rule-set file: CR LF, CR or LF ends it, ^Z ends the text, and a line
// keeps its first kInputLineCapacity bytes. src gives Peek() and Read(): a byte, or -1 at
// the end (of the bytes, or at ^Z).
template <class Source>
std::optional<std::string> NextRuleFileLine(Source& src) {
  if (src.Peek() < 0) return std::nullopt;
  std::string line;
  for (int c; (c = src.Peek()) >= 0 && c != '\r' && c != '\n'; src.Read())
    if (line.size() < static_cast<size_t>(kInputLineCapacity)) line.push_back(static_cast<char>(c));
  if (src.Peek() == '\r') src.Read();
  if (src.Peek() == '\n') src.Read();
  return line;
}

// The lines of a rule-set file as a load reads them (a load streams the file through the
// same splitting): a line ends at CR (a LF after it is
// skipped) or at a LF alone; only its first 245 characters count; the file ends at its
// physical end or at the first byte 26.
std::vector<std::string> SplitRuleFile(std::string_view bytes);
// The file's bytes for the statements of the store.
std::string RuleFileBytes(const Workbench& wb);

// Empties the store and enters each line of bytes as a statement, until the end or until a
// message clears LineOk. A refused statement is reported and left out.
void LoadRuleText(Workbench& wb, std::string_view bytes);

}  // namespace ravek
