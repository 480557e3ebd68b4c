// Reading base forms into segments and building the constituent table from the brackets.
#include "engine/word_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "derive_fixture.h"
#include "shell/messages.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

// Segments count from 1, so the loop runs through f.Count inclusive and never reads slot 0.
std::vector<std::string> Texts(const WordForm& f) {
  std::vector<std::string> out;
  for (int p = 1; p <= f.Count; ++p) out.emplace_back(S(f.Segments[p].TextOf()));
  return out;
}

class WordFormTest : public DeriveTest {
 protected:
  // Cyclic mode, the message history and RuleOk outlive a call, so each is set again here. A
  // message or a false RuleOk seen afterwards then comes from this form and not from an earlier
  // one.
  WordForm Read(const std::string& text, bool cyclic = false) {
    s.in.rules.CyclicMode = cyclic;
    s.in.state.MessageHistory = {0, 0, 0};
    s.in.state.RuleOk = true;
    WordForm f;
    ReadBaseForm(s.in, f, T(text));
    return f;
  }
};

TEST_F(WordFormTest, LongestPhonemeFirstBlanksOnlySeparate) {
  // The leading, doubled and single blanks take no segment, and "th" takes one, so the "#" lands
  // at position 5.
  WordForm f = Read("  tha  p a#");
  EXPECT_EQ(Texts(f), (std::vector<std::string>{"th", "a", "p", "a", "#"}));
  EXPECT_EQ(f.Segments[1].Kind, KindPhoneme);
  EXPECT_EQ(f.Segments[5].Kind, KindPlain);
  EXPECT_EQ(f.Segments[5].Features, (FeatureVector{0, 0, 0}));
  // Ids are serial from 1; Saved is the same form.
  for (int p = 1; p <= 5; ++p) EXPECT_EQ(f.Segments[p].Id, p);
  // NextId is one past the last Id given out, hence 6 after five segments.
  EXPECT_EQ(f.NextId, 6);
  EXPECT_EQ(f.SavedCount, 5);
  EXPECT_EQ(S(f.Saved[1].TextOf()), "th");
  EXPECT_EQ(Texts(Read("p a")), Texts(Read("pa")));
}

TEST_F(WordFormTest, IllegalCharacterStopsReading) {
  for (char c : std::string("(){}")) {
    // The segments before the bad character stay in the form, while the "ba" after it is not read.
    WordForm f = Read(std::string("pa") + c + "ba");
    EXPECT_EQ(Texts(f), (std::vector<std::string>{"p", "a"})) << c;
    EXPECT_EQ(LastMessage(), 54);
    EXPECT_TRUE(ScreenHas(std::string("* Word Contains Illegal Character: ") + c + " *"));
  }
}

TEST_F(WordFormTest, OverflowAfter119Segments) {
  WordForm exact = Read(std::string(119, 'a'));
  EXPECT_EQ(exact.Count, 119);
  EXPECT_NE(LastMessage(), 60);
  // The 120th segment is dropped with message 60; the 119 before it are kept.
  WordForm over = Read(std::string(120, 'a'));
  EXPECT_EQ(over.Count, 119);
  EXPECT_EQ(LastMessage(), 60);
  // A base form of 245 bytes of blanks and symbols stays inside the form.
  std::string mixed;
  // 122 pairs of "b" and a blank make 244 bytes, and the final x makes 245. The 122 symbols alone
  // already exceed the 119 that fit.
  for (int k = 0; k < 122; ++k) mixed += "b ";
  WordForm cut = Read(mixed + "x");
  EXPECT_EQ(cut.Count, 119);
}

TEST_F(WordFormTest, AtomsEncodeLongestNameFirst) {
  s.in.state.InputLine = T("][ kw kwa =#");
  ProcessStatement(s.in);
  ASSERT_TRUE(s.in.rules.SymbolsDefined);
  WordForm f = Read("kwaa");
  // Taking "kw" first would leave two a's and give three segments; "kwa" first leaves one a and
  // gives two.
  ASSERT_EQ(f.Count, 2);
  EXPECT_EQ(f.Segments[1].Kind, KindPlain);
  EXPECT_EQ(f.Segments[1].TextLength(), 2);
  // An atom's text is two characters: the code 1, then the atom's number, which AtomName turns
  // back into its name.
  EXPECT_EQ(f.Segments[1].Chars.At(0), 1u);
  EXPECT_EQ(S(AtomName(s.in.inventory, static_cast<uint8_t>(f.Segments[1].Chars.At(1)))), "kwa");
  EXPECT_EQ(S(f.Segments[2].TextOf()), "a");
}

// Open and Close are segment positions counted from 1, with the brackets themselves counted as
// segments.
struct BracketCase {
  std::string form;
  std::vector<std::pair<int, int>> constituents;  // (Open, Close) of 1..count
  int message;                                    // 0 when none
};

// Constituents are numbered in the order they open. When no single pair encloses the form,
// constituent 1 is the whole form: "a[bc]d" gives 1 to 6, then 2 to 5 for the brackets. A Close of
// 0 means no closing bracket was recorded.
TEST_F(WordFormTest, ConstituentTable) {
  const std::vector<BracketCase> cases = {
      {"a[bc]d", {{1, 6}, {2, 5}}, 0},
      {"[[a][b]]", {{1, 8}, {2, 4}, {5, 7}}, 0},
      {"[a][b", {{1, 5}, {1, 3}, {4, 0}}, 0},
      {"ab]", {}, 52},
      {"ab", {}, 53},
      {"[[ab]", {}, 51},
      {"a[b", {}, 51},
      // Ten nested constituents fit; with an eleventh opening bracket the scan reaches the
      // end of the table.
      {"[[[[[[[[[[a]]]]]]]]]]",
       {{1, 21}, {2, 20}, {3, 19}, {4, 18}, {5, 17}, {6, 16}, {7, 15}, {8, 14}, {9, 13}, {10, 12}},
       0},
      {"[[[[[[[[[[[a]]]]]]]]]]]",
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}},
       14},
  };
  for (const BracketCase& c : cases) {
    WordForm f = Read(c.form, true);
    EXPECT_EQ(f.ConstituentCount, c.constituents.size()) << c.form;
    // The current constituent starts as the last one opened, so in the ten-deep form it is number
    // 10, positions 10 to 12.
    EXPECT_EQ(f.CurrentConstituent, f.ConstituentCount) << c.form;
    for (size_t k = 0; k < c.constituents.size(); ++k) {
      EXPECT_EQ(f.Constituents[k + 1].Open, c.constituents[k].first) << c.form << " " << k + 1;
      EXPECT_EQ(f.Constituents[k + 1].Close, c.constituents[k].second) << c.form << " " << k + 1;
    }
    // The longest case fills eleven entries, so entry 12 has to stay untouched in every case.
    EXPECT_EQ(f.Constituents[12].Open, 0);
    EXPECT_EQ(c.message == 0 ? 0 : LastMessage(), c.message) << c.form;
    if (c.message == 0) {
      EXPECT_TRUE(s.in.state.RuleOk) << c.form;
    }
  }
  // Read leaves the screen alone, so the texts from all the cases are still there after the loop.
  EXPECT_TRUE(ScreenHas("Too Many Close: []]"));
  EXPECT_TRUE(ScreenHas("Too Many Open: [[]"));
  EXPECT_TRUE(ScreenHas("No Brackets in Form"));
}

// The whole form runs from 1 to Count, which for no segments is Open 1 and Close 0. Unlike "ab",
// which also has no brackets, it draws no message.
TEST_F(WordFormTest, EmptyFormInCyclicModeIsItsOwnConstituent) {
  WordForm f = Read("", true);
  EXPECT_EQ(f.Count, 0);
  EXPECT_EQ(f.ConstituentCount, 1);
  EXPECT_EQ(f.Constituents[1].Open, 1);
  EXPECT_EQ(f.Constituents[1].Close, 0);
  EXPECT_EQ(s.in.state.MessageHistory[0], 0);
  EXPECT_TRUE(s.in.state.RuleOk);
}

TEST_F(WordFormTest, BracketsIgnoredOutsideCyclicMode) {
  // The same form draws message 52 in cyclic mode; here the "]" is just the third segment.
  WordForm f = Read("ab]");
  EXPECT_EQ(f.Count, 3);
  EXPECT_EQ(f.ConstituentCount, 0);
  EXPECT_EQ(s.in.state.MessageHistory[0], 0);
}

}  // namespace
}  // namespace ravek::testing
