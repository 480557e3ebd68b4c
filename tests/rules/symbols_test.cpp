// Atom and abbreviation definitions, their size refusals, symbol encoding of texts, atom
// identity across later definitions, and brace marking with identifier bytes.
#include "engine/symbols.h"

#include <gtest/gtest.h>

#include "engine/compiler.h"
#include "engine/notation.h"
#include "rules_fixture.h"

namespace ravek::testing {
namespace {

class SymbolsTest : public RulesTest {
 protected:
  SymbolsTest() { WithMatrix(); }
  const SymbolTable& Symbols() const { return s.in.inventory.Symbols; }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (int i = 1; i <= Symbols().Count; ++i) n.push_back(S(Symbols().Entries[i].Name));
    return n;
  }
  std::string Encoded(const std::string& cp437) {
    Text text = T(cp437);
    EncodeSymbols(s.in.inventory, text);
    return S(text);
  }
};

TEST_F(SymbolsTest, AtomDefinitions) {
  struct Case {
    const char* line;
    bool stored;
    std::vector<std::string> names;  // the symbol table afterwards
    const char* screen;              // a text that must be on the screen, or nullptr
  } cases[] = {
      {"][ ts dz =#", true, {"dz"}, nullptr},  // "ts" is a phoneme
      {"][ dz kp =# whatever", true, {"dz", "kp"}, nullptr},
      {"][ dz x =#", false, {"dz"}, "Wrong Size Atom: 1>1>15"},
      {"][ dz x=#", true, {"dz"}, nullptr},
      {"][ abcdefghijklmnopqrst =#", false, {}, "Wrong Size Atom: 1>20>15"},
      {"][ abcdefghijklmno =#", true, {"abcdefghijklmno"}, nullptr},
      {"][ kp kp =#", true, {"kp"}, "Ignoring Redefinition of Atom: kp"},
      {"][ th =#", true, {}, "Ignoring Redefinition of Phoneme: th"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    s.in.screen.ClearScreen();
    EXPECT_EQ(Enter(c.line), c.stored);
    EXPECT_EQ(Names(), c.names);
    if (c.stored) {
      EXPECT_EQ(Last().Kind, KindAtoms);
      EXPECT_TRUE(Store().SymbolsDefined);
      EXPECT_EQ(LastText(), c.line);
    }
    if (c.screen) {
      EXPECT_TRUE(ScreenHas(c.screen)) << s.ScreenText();
    }
  }
}

TEST_F(SymbolsTest, AbbreviationDefinitions) {
  ASSERT_TRUE(Enter("][ V == {+voc}"));
  EXPECT_EQ(Last().Kind, KindAbbreviation);
  EXPECT_EQ(Names(), std::vector<std::string>{"V"});
  EXPECT_EQ(Symbols().Entries[1].ExpansionNumber, 1);
  EXPECT_EQ(S(s.in.inventory.Expansions.Texts[1]), "{+voc}");
  // A later expansion is stored with the earlier name replaced.
  ASSERT_TRUE(Enter("][ Vn == V {+nas}"));
  EXPECT_EQ(S(s.in.inventory.Expansions.Texts[2]), "{+voc} {+nas}");
  // Rules see the expansion.
  ASSERT_TRUE(Enter("Vn --> a"));
  EXPECT_EQ(LastElements(), "2:{800000/800000} 2:{080000/080000} 4:/a/");
  EXPECT_EQ(LastText(), "Vn --> a");
}

TEST_F(SymbolsTest, AbbreviationRefusals) {
  struct Case {
    const char* line;
    bool stored;
    const char* screen;
    int expansions;  // expansion count afterwards
  } cases[] = {
      {"][ == a", false, "Wrong Size Abbreviation: 0>0>15", 1},
      {"][ abcdefghijklmnop == a", false, "Wrong Size Abbreviation: 0>16>15", 1},
      {"][ abcdefghijklmno == a", true, nullptr, 1},
      {"][ E ==", true, nullptr, 1},
      {"][ th == a", true, "Ignoring Redefinition of Phoneme: th", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ClearRuleStore(s.in);
    s.in.screen.ClearScreen();
    EXPECT_EQ(Enter(c.line), c.stored);
    EXPECT_EQ(s.in.inventory.Expansions.Count, c.expansions);
    if (c.screen) {
      EXPECT_TRUE(ScreenHas(c.screen)) << s.ScreenText();
    }
  }
}

TEST_F(SymbolsTest, ExpansionThatGrowsTooLong) {
  ASSERT_TRUE(Enter("][ W == " + std::string(60, 'x')));
  ClearMessages();
  EXPECT_FALSE(Enter("][ Z == W W"));
  EXPECT_EQ(LastMessage(), 45);
  EXPECT_TRUE(ScreenHas("Wrong Size Expansion: 0=>121>100"));
  EXPECT_EQ(s.in.inventory.Expansions.Count, 1);
  // A typed expansion of more than 100 characters is refused the same way.
  EXPECT_FALSE(Enter("][ Y == " + std::string(101, 'y')));
  EXPECT_TRUE(ScreenHas("Wrong Size Expansion: 0=>101>100"));
  EXPECT_TRUE(Enter("][ Y == " + std::string(100, 'y')));
}

TEST_F(SymbolsTest, ExpansionNumbersStayTaken) {
  // A name refused as a redefinition still uses up its expansion number.
  ASSERT_TRUE(Enter("][ V == {+voc}"));
  ASSERT_TRUE(Enter("][ V == {-voc}"));
  EXPECT_TRUE(ScreenHas("Ignoring Redefinition of Abbrev.: V"));
  EXPECT_EQ(s.in.inventory.Expansions.Count, 2);
  for (int i = 3; i <= 45; ++i) ASSERT_TRUE(Enter("][ A" + std::to_string(i) + " == a")) << i;
  ClearMessages();
  EXPECT_FALSE(Enter("][ Z == a"));
  EXPECT_EQ(LastMessage(), 8);
  EXPECT_EQ(Symbols().Count, 44);
}

TEST_F(SymbolsTest, SymbolTableCapacity) {
  for (int i = 0; i < 100; ++i) {
    std::string name = "q" + std::to_string(100 + i);
    ASSERT_TRUE(Enter("][ " + name + " =#")) << name;
  }
  EXPECT_EQ(Symbols().Count, 100);
  SymbolTable before = Symbols();
  ClearMessages();
  EXPECT_FALSE(Enter("][ zz =#"));
  EXPECT_EQ(LastMessage(), 7);
  EXPECT_EQ(Symbols().Count, 100);
  EXPECT_EQ(Names(), [&] {
    std::vector<std::string> n;
    for (int i = 1; i <= before.Count; ++i) n.push_back(S(before.Entries[i].Name));
    return n;
  }());
  EXPECT_EQ(Symbols().Letters, before.Letters);
}

TEST_F(SymbolsTest, SymbolLetterIndex) {
  ASSERT_TRUE(Enter("][ kw gb kp gw =#"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"gb", "gw", "kp", "kw"}));
  EXPECT_EQ(S(Symbols().Letters), "gk");
  EXPECT_EQ(Symbols().First[1], 1);
  EXPECT_EQ(Symbols().Last[1], 2);
  EXPECT_EQ(Symbols().First[2], 3);
  EXPECT_EQ(Symbols().Last[2], 4);
}

TEST_F(SymbolsTest, EncodeSymbols) {
  ASSERT_TRUE(Enter("][ kp kpw =#"));
  ASSERT_TRUE(Enter("][ N == {+nas}"));
  ASSERT_TRUE(Enter("][ Nk == N kp"));
  const std::string kp = std::string{kAtomCode, 1};
  const std::string kpw = std::string{kAtomCode, 2};
  struct Case {
    std::string text;
    std::string encoded;
  } cases[] = {
      {"kpwa", kpw + "a"},  // longest name first
      {"akpa", "a" + kp + "a"}, {"N", "{+nas}"},
      {"Nk", "{+nas} " + kp},  // the expansion was encoded when defined
      {"NN", "{+nas}{+nas}"},   {"", ""},
      {"xyz", "xyz"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encoded(c.text), c.encoded) << c.text;
  // The result is cut to a line.
  EXPECT_EQ(Encoded(std::string(100, 'N')).size(), 245u);
}

TEST_F(SymbolsTest, ExpansionsAreNotSearchedAgain) {
  ASSERT_TRUE(Enter("][ X == Y"));
  ASSERT_TRUE(Enter("][ Y == z"));
  EXPECT_EQ(Encoded("X"), "Y");
  EXPECT_EQ(Encoded("Y"), "z");
}

TEST_F(SymbolsTest, AtomsKeepTheirIdentityWhenTheTableGrows) {
  ASSERT_TRUE(Enter("][ kh =#"));
  ASSERT_TRUE(Enter("kh --> a"));
  const std::string before = LastElements();
  ASSERT_EQ(before, "2:@1 4:/a/");
  // "ch" sorts before "kh" and takes table position 1; the rule still means "kh".
  ASSERT_TRUE(Enter("][ ch =#"));
  ASSERT_EQ(Names(), (std::vector<std::string>{"ch", "kh"}));
  const CompiledElement& e = Store().Elements(2)[0];
  ASSERT_EQ(e.Text().size(), 2u);
  EXPECT_EQ(S(AtomName(s.in.inventory, static_cast<uint8_t>(e.Text()[1]))), "kh");
  EXPECT_EQ(Encoded("kh"), S(e.Text()));
  EXPECT_EQ(Encoded("ch"), (std::string{kAtomCode, 2}));
  ASSERT_TRUE(Enter("kh --> a"));
  EXPECT_EQ(LastElements(), before);
  EXPECT_EQ(S(AtomName(s.in.inventory, 3)), "");
}

TEST_F(SymbolsTest, FindPhonemeAtStart) {
  struct Case {
    const char* text;
    const char* found;  // name, or "" for none
    const char* left;   // text afterwards
  } cases[] = {
      {"thus", "th", "thus"}, {"tx", "t", "tx"},  {"tsa", "ts", "tsa"},
      {"x", "", "x"},         {" ta", "t", "ta"}, {"", "", ""},
  };
  for (const Case& c : cases) {
    Text text = T(c.text);
    int p = FindPhonemeAtStart(s.in, text);
    EXPECT_EQ(p ? S(s.in.inventory.Phonemes[p].Name) : std::string(), c.found) << c.text;
    EXPECT_EQ(S(text), c.left) << c.text;
  }
}

TEST_F(SymbolsTest, MarkBraces) {
  struct Case {
    std::string line;
    std::string marked;
  } cases[] = {
      {"{|a|}",
       "\x1e\x01"
       "a\x1f\x04"},
      {"{|}", "\x1e\x01}"},
      {"{||}", "\x1e\x01\x1f\x03"},
      {"a{{||}}", "a{\x1e\x03\x1f\x05}"},
      {"x", "x"},
  };
  for (const Case& c : cases) {
    Text line = T(c.line);
    MarkBraces(line);
    EXPECT_EQ(S(line), c.marked) << c.line;
  }
}

TEST_F(SymbolsTest, MarkBracesIdentifierBytesFormNoTokens) {
  // "{|" typed at column 123 gets the identifier "{" (123); with a "|" typed behind it the
  // two bytes must not become another "{|". At column 124 the identifier is "|" (124), which
  // with a typed "}" behind it must not become a "|}".
  for (size_t column : {123u, 124u}) {
    Text line = T(std::string(column - 1, 'x') + "{|" + (column == 123 ? "|" : "}"));
    MarkBraces(line);
    int markers = 0;
    for (Char c : line) markers += (c == kOpenBraceMarker || c == kCloseBraceMarker);
    EXPECT_EQ(markers, 1) << column;
    EXPECT_EQ(static_cast<uint8_t>(line[column]), column);
  }
}

TEST_F(SymbolsTest, IdentifierBytesAreNoNotation) {
  // A group typed at column 95 has the identifier "_" (95); with an underscore typed behind
  // it the two bytes must not be taken for the focus bar.
  std::string rule = "a --> b /" + std::string(85, ' ') + "{|_ c |} __ d";
  ASSERT_EQ(rule.find("{|"), 94u);
  ASSERT_TRUE(Enter(rule));
  EXPECT_EQ(LastElements(), "1:{|95+3i1 1:'_' 1:'c' 1:|}95 2:/a/ 3:/d/ 4:/b/");
  // At column 91 the identifier is "[" (91); a "]" typed behind it makes no remark.
  std::string cont = std::string(90, ' ') + "{|] d |}";
  ASSERT_TRUE(Enter(cont));
  EXPECT_EQ(Last().Kind, KindContinuation);
  EXPECT_EQ(LastElements(), "3:{|91+3i1 3:']' 3:/d/ 3:|}91");
}

}  // namespace
}  // namespace ravek::testing
