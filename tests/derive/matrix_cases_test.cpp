// Derivations that each need a matrix of their own: the domain kept by a condition before
// any application, places in loops reached across a boundary, conditions that would retry
// without end, and the item table when an optional part or an alternative is retried.
#include <gtest/gtest.h>

#include "derive_fixture.h"

namespace ravek::testing {
namespace {

struct MatrixCase {
  std::vector<std::string> features;
  std::vector<PhonemeSpec> phonemes;
  std::vector<std::string> rules;
  std::string form;
  std::string surface;
};

class MatrixCaseTest : public DeriveTest {
 protected:
  void CheckCases(const std::vector<MatrixCase>& cases) {
    for (const MatrixCase& c : cases) {
      SetUpMatrix(s.in.inventory, c.features, c.phonemes);
      ClearRuleStore(s.in);
      Rules(c.rules);
      std::string label = c.form + " with";
      for (const std::string& r : c.rules) label += " [" + r + "]";
      EXPECT_EQ(Derive(c.form).surface, c.surface) << label;
      EXPECT_FALSE(ScreenHas("Rule Too Conflated")) << label;
    }
  }
};

const std::vector<std::string> kF123 = {"f1", "f2", "f3"};
const std::vector<PhonemeSpec> kAbxy = {{"a", "+--"}, {"b", "-+-"}, {"x", "---"}, {"y", "--+"}};
const std::vector<PhonemeSpec> kOl = {{"o", "-"}, {"l", "+"}};

TEST_F(MatrixCaseTest, OutputConditionBeforeAnyApplicationKeepsTheDomain) {
  CheckCases({
      {{"high"}, {{"z", "-"}}, {"-o*", "z --> y"}, "z", "y"},
      {{"high"}, {{"z", "-"}}, {"-o*", "z --> y / z __"}, "zz", "zy"},
  });
}

TEST_F(MatrixCaseTest, LoopAppliesOnceToATargetReachedAcrossBoundaries) {
  const std::vector<std::string> loop = {"[>", "x --> x y / a ... __", "<]"};
  CheckCases({
      {kF123, kAbxy, loop, "ax", "axy"},
      {kF123, kAbxy, loop, "a+x", "a+xy"},
      {kF123, kAbxy, loop, "a++x", "a++xy"},
      {kF123, kAbxy, loop, "a+bx", "a+bxy"},
      // Two targets stay two places.
      {kF123, kAbxy, loop, "a+x+x", "a+xy+xy"},
  });
}

TEST_F(MatrixCaseTest, VariableConditionThatNeverPassesLeavesTheRuleUndone) {
  const std::vector<std::string> grow = {
      "{     } -->       / __ ...1 {|             |}",
      "                            {|       |}",
      "+v*1 g",
  };
  CheckCases({
      {{"dor"}, kOl, grow, "lo", "lo"},
      // "-v*" takes the application back and the resumed rule finds nothing new; the
      // condition, reached again after the loop start, passes over.
      {{"dor"}, kOl, {"l --> o / __ ...1 l", "[>", "-v*1 o", "<]"}, "lol", "lol"},
      // A later match that the condition lets stand still applies.
      {{"dor"}, kOl, {"l --> o / __ ...1 l", "-v*1 o"}, "lolll", "looll"},
  });
  EXPECT_FALSE(ScreenHas("Loops Nested Too Deep")) << s.ScreenText();
}

TEST_F(MatrixCaseTest, RetriedOptionalPartStartsItsItemAgain) {
  CheckCases({
      {{"f"}, {{"r", "-"}, {"i", "+"}}, {"{ } ( { } ) { } ==> 3,2,1"}, "ri##", "ir##"},
  });
}

}  // namespace
}  // namespace ravek::testing
