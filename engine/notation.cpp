// The notation table and the blank and case operations on lines.
#include "engine/notation.h"

namespace ravek {
namespace {

constexpr NotationTable MakeNotationTable() {
  NotationTable t{};
  t.Tokens[18] = U"==";
  t.Tokens[19] = U"=#";
  t.Tokens[20] = U"[]";
  t.Tokens[21] = U"][";
  t.Tokens[22] = U"/[";
  t.Tokens[23] = U"{[";
  t.Tokens[24] = U"]}";
  t.Tokens[25] = U"[>";
  t.Tokens[26] = U"[>";
  t.Tokens[27] = U"[>";
  t.Tokens[28] = U"<]";
  t.Tokens[29] = U"**";
  t.Tokens[30] = U"-i*";
  t.Tokens[31] = U"+i*";
  t.Tokens[32] = U"-o*";
  t.Tokens[33] = U"+v*";
  t.Tokens[34] = U"-v*";
  t.Tokens[35] = U"][";
  t.Tokens[36] = U"==>";
  t.Tokens[37] = TextView(U"\x1e", 1);
  t.Tokens[38] = U"-->";
  t.Tokens[39] = U"/";
  t.Tokens[40] = U"__";
  t.Tokens[41] = U"...";
  t.Tokens[42] = U"(";
  t.Tokens[43] = U")";
  t.Tokens[44] = U"{|";
  t.Tokens[45] = U"|}";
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

namespace {

template <typename String>
void NormaliseBlanksIn(String& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == String::npos) {
    text.clear();
    return;
  }
  size_t last = text.find_last_not_of(' ');
  size_t out = 0;
  for (size_t i = first; i <= last; ++i) {
    const auto c = text[i];
    if (c == ' ' && out > 0 && text[out - 1] == ' ') continue;
    text[out++] = c;
  }
  text.resize(out);
}

template <typename String>
void UpperCaseIn(String& text) {
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<typename String::value_type>(c - 'a' + 'A');
}

}  // namespace

void NormaliseBlanks(Text& text) {
  NormaliseBlanksIn(text);
}

void NormaliseBlanks(std::string& text) {
  NormaliseBlanksIn(text);
}

void RemoveBlanks(Text& text) {
  std::erase(text, ' ');
}

void RemoveBlanks(std::string& text) {
  std::erase(text, ' ');
}

void UpperCaseText(Text& text) {
  UpperCaseIn(text);
}

void UpperCaseText(std::string& text) {
  UpperCaseIn(text);
}

std::string IntToText(int32_t value) {
  return std::to_string(value);
}

}  // namespace ravek
