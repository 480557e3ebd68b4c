// Rule-set text (".RVK": one statement text per line, CR LF line ends) to and from the rule
// store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ravek {

struct Workbench;

// The lines of a rule-set file as a load reads them: a line ends at CR (a LF after it is
// skipped) or at a LF alone; only its first 245 characters count; the file ends at its
// physical end or at the first byte 26.
std::vector<std::string> SplitRuleFile(std::string_view bytes);
// The file's bytes for the statements of the store.
std::string RuleFileBytes(const Workbench& wb);

// Empties the store and enters each line of bytes as a statement, until the end or until a
// message clears LineOk. A refused statement is reported and left out.
void LoadRuleText(Workbench& wb, std::string_view bytes);

}  // namespace ravek
