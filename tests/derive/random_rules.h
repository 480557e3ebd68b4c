// Random pieces of rule sets and forms for the tests that derive the same forms two ways and
// compare: elements of structural descriptions, sequences of them and base forms, and a
// fixture that enters a generated rule set and names it in failure messages.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "derive_fixture.h"

namespace ravek::testing {

class RandomPieces {
 public:
  explicit RandomPieces(unsigned seed) : gen_(seed) {}

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen_); }

  // A bundle, a symbol or the "_" literal.
  std::string Element() {
    static const char* const kFeatures[] = {"voc", "hi", "bk", "nas", "voi", "cont"};
    static const char* const kSymbols[] = {"a", "e", "i", "u", "p", "b", "m", "s", "th", "#"};
    switch (Pick(4)) {
      case 0:
        return kSymbols[Pick(10)];
      case 1:
        return "_";
      default: {
        std::string b = "{";
        int n = 1 + Pick(2);
        for (int k = 0; k < n; ++k) {
          if (k > 0) b += ' ';
          b += Pick(2) ? '+' : '-';
          b += kFeatures[Pick(6)];
        }
        return b + "}";
      }
    }
  }

  std::string Sequence(int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += (k ? " " : "") + Element();
    return s;
  }

  // A base form of 1 to longest symbols, boundaries among them.
  std::string Form(int longest = 14) {
    static const char* const kSymbols[] = {"a", "e", "i", "u",  "p", "b",
                                           "m", "s", "z", "th", "#", "+"};
    std::string f;
    int n = 1 + Pick(longest);
    for (int k = 0; k < n; ++k) f += kSymbols[Pick(12)];
    return f;
  }

 private:
  std::mt19937 gen_;
};

class RandomRulesTest : public DeriveTest {
 protected:
  // The rule set in a failure message.
  static std::string Label(const std::vector<std::string>& rules) {
    std::string label;
    for (const std::string& r : rules) label += "[" + r + "] ";
    return label;
  }

  // Enters the lines the statement processor takes; the generators make a few it refuses.
  int Enter(const std::vector<std::string>& lines) {
    ClearRuleStore(s.in);
    for (const std::string& line : lines) {
      s.in.state.InputLine = T(line);
      s.in.state.LineOk = s.in.state.RuleOk = true;
      ProcessStatement(s.in);
    }
    return s.in.rules.Count();
  }
};

}  // namespace ravek::testing
