// Rule-set text (".RVK": one statement text per line, CR LF line ends) to and from the rule
// store.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/text_encoding.h"

namespace ravek {

struct Workbench;

constexpr size_t kRuleLineCapacity = 245;

// The lines of a rule-set file as a load reads them: a line ends at CR (a LF after it is
// skipped) or at a LF alone; only its first 245 characters count; the file ends at its
// physical end or at the first byte 26.
std::vector<std::string> SplitRuleFile(std::string_view bytes,
                                       size_t line_capacity = kRuleLineCapacity);

// The lines of a rule-set file in the program's text, whichever encoding the file is in
// (text_encoding.h): each with the characters it lost because the program cannot hold them.
struct RuleFileLine {
  std::string text;
  std::vector<char32_t> unavailable;
};
std::vector<RuleFileLine> DecodeRuleFile(std::string_view bytes, TextEncoding& encoding);
// The file's bytes for the statements of the store.
std::string RuleFileBytes(const Workbench& wb);

// Empties the store and enters each line of bytes as a statement, until the end or until a
// message clears LineOk. A refused statement is reported and left out; so is a line with a
// character the program cannot hold (message 96), which ends the load as a refused one does.
void LoadRuleText(Workbench& wb, std::string_view bytes);

}  // namespace ravek
