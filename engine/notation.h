// The tokens of the rule notation, numbered 18 to 45 (the number of a statement prefix is
// also the kind a statement with that prefix is stored under), the brace markers, and the
// three blank and case operations that tidy a line before it is read.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Workbench;

// The character that stands for "{|" after the braces of a line are marked, and the one for
// "|}". Each is followed by one identifier byte.
constexpr Char kOpenBraceMarker = 30;
constexpr Char kCloseBraceMarker = 31;
// The character that starts an encoded atom; the atom's number follows.
constexpr Char kAtomCode = 1;

enum NotationNumber : uint8_t {
  TokAbbreviationSign = 18,  // "=="
  TokAtomSign = 19,          // "=#"
  TokRemark = 20,            // "[]"
  TokDeclaration = 21,       // "]["
  TokDirective = 22,         // "/["
  TokBlockStart = 23,        // "{["
  TokBlockEnd = 24,          // "]}"
  TokLoopStart = 25,         // "[>"
  TokIterativeLoop = 26,     // "[>"
  TokCyclicLoop = 27,        // "[>"
  TokLoopEnd = 28,           // "<]"
  TokStop = 29,              // "**"
  TokNegativeInput = 30,     // "-i*"
  TokPositiveInput = 31,     // "+i*"
  TokNegativeOutput = 32,    // "-o*"
  TokPositiveVariable = 33,  // "+v*"
  TokNegativeVariable = 34,  // "-v*"
  TokCyclicLabel = 35,       // "]["
  TokIndexArrow = 36,        // "==>"
  TokBraceMarker = 37,       // the one character of code 30
  TokArrow = 38,             // "-->"
  TokSlash = 39,             // "/"
  TokBar = 40,               // "__"
  TokEllipsis = 41,          // "..."
  TokOpenParen = 42,         // "("
  TokCloseParen = 43,        // ")"
  TokOpenBrace = 44,         // "{|"
  TokCloseBrace = 45,        // "|}"
};

constexpr int kFirstNotation = 18;
constexpr int kLastNotation = 45;

// Entries 18..45 hold the tokens; entries below 18 are empty.
struct NotationTable {
  std::array<TextView, kLastNotation + 1> Tokens{};
  TextView operator[](int k) const {
    return (k >= kFirstNotation && k <= kLastNotation) ? Tokens[k] : TextView();
  }
};

// The filled table (a constant: it never changes during a run).
const NotationTable& Notation();

// Start-up of the rule language: the notation table is ready; nothing else to obtain
// (the rule store and inventory are fixed tables of the workbench).
void InitialiseRuleLanguage(Workbench& wb);

// In place: leading and trailing blanks removed, inner runs of blanks shortened to one.
void NormaliseBlanks(Text& text);
void NormaliseBlanks(std::string& text);
// In place: every blank deleted.
void RemoveBlanks(Text& text);
void RemoveBlanks(std::string& text);
// In place: "a".."z" to "A".."Z"; every other byte unchanged.
void UpperCaseText(Text& text);
void UpperCaseText(std::string& text);
// A number in decimal digits, as messages and displays write it.
std::string IntToText(int32_t value);

}  // namespace ravek
