// Rule-set text (".RVK": one statement text per line, CR LF line ends) to and from the rule
// store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/diagnostics.h"
#include "engine/text_encoding.h"

namespace ravek {

struct Workbench;

// The byte that ends the text of a rule-set file.
constexpr char kRuleTextEnd = 26;

// The next line of a rule-set file: CR LF, CR or LF ends it, ^Z ends the text, and a line
// keeps its first capacity bytes (kInputLineCapacity: for a UTF-8 file, whose lines are cut
// to that many characters once decoded, more). src gives Peek() and Read(): a byte, or -1 at
// the end (of the bytes, or at ^Z).
template <class Source>
std::optional<std::string> NextRuleFileLine(
    Source& src, size_t capacity = static_cast<size_t>(kInputLineCapacity)) {
  if (src.Peek() < 0) return std::nullopt;
  std::string line;
  for (int c; (c = src.Peek()) >= 0 && c != '\r' && c != '\n'; src.Read())
    if (line.size() < capacity) line.push_back(static_cast<char>(c));
  if (src.Peek() == '\r') src.Read();
  if (src.Peek() == '\n') src.Read();
  return line;
}

// The lines of a rule-set file as a load reads them (a load streams the file through the
// same splitting): a line ends at CR (a LF after it is
// skipped) or at a LF alone; only its first capacity bytes count (245 characters of code
// page 437); the file ends at its physical end or at the first byte 26.
std::vector<std::string> SplitRuleFile(std::string_view bytes,
                                       size_t capacity = static_cast<size_t>(kInputLineCapacity));

// The longest line taken from a UTF-8 rule-set file before it is decoded.
constexpr size_t kUtf8RuleLineBytes = 4096;
// A line as split from a file of that encoding, in the program's text and cut to
// kInputLineCapacity characters.
Text DecodeRuleFileLine(std::string_view raw, TextEncoding encoding);

// The lines of a rule-set file in the program's text, whichever encoding the file is in
// (text_encoding.h).
std::vector<Text> DecodeRuleFile(std::string_view bytes, TextEncoding& encoding);
// The file's text for the statements of the store (CR LF after each statement).
Text RuleFileText(const Workbench& wb);

// Empties the store and enters each line of bytes as a statement, until the end or until a
// message clears LineOk. A refused statement is reported and left out.
void LoadRuleText(Workbench& wb, std::string_view bytes);

}  // namespace ravek
