// The notation table and the blank and case operations on lines.
#include "engine/notation.h"

namespace ravek {
namespace {

constexpr NotationTable MakeNotationTable() {
  NotationTable t{};
  t.Tokens[18] = "==";
  t.Tokens[19] = "=#";
  t.Tokens[20] = "[]";
  t.Tokens[21] = "][";
  t.Tokens[22] = "/[";
  t.Tokens[23] = "{[";
  t.Tokens[24] = "]}";
  t.Tokens[25] = "[>";
  t.Tokens[26] = "[>";
  t.Tokens[27] = "[>";
  t.Tokens[28] = "<]";
  t.Tokens[29] = "**";
  t.Tokens[30] = "-i*";
  t.Tokens[31] = "+i*";
  t.Tokens[32] = "-o*";
  t.Tokens[33] = "+v*";
  t.Tokens[34] = "-v*";
  t.Tokens[35] = "][";
  t.Tokens[36] = "==>";
  t.Tokens[37] = std::string_view("\x1e", 1);
  t.Tokens[38] = "-->";
  t.Tokens[39] = "/";
  t.Tokens[40] = "__";
  t.Tokens[41] = "...";
  t.Tokens[42] = "(";
  t.Tokens[43] = ")";
  t.Tokens[44] = "{|";
  t.Tokens[45] = "|}";
  return t;
}

constexpr NotationTable kNotation = MakeNotationTable();

}  // namespace

const NotationTable& Notation() {
  return kNotation;
}

void InitialiseRuleLanguage(Workbench&) {
  // The notation table is a constant and the rule store and inventory are fixed members of
  // the workbench: nothing is obtained here.
}

void NormaliseBlanks(std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  size_t out = 0;
  for (size_t i = first; i <= last; ++i) {
    char c = text[i];
    if (c == ' ' && out > 0 && text[out - 1] == ' ') continue;
    text[out++] = c;
  }
  text.resize(out);
}

void RemoveBlanks(std::string& text) {
  std::erase(text, ' ');
}

void UpperCaseText(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string IntToText(int32_t value) {
  return std::to_string(value);
}

}  // namespace ravek
