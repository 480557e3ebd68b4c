// The matcher's search order and the changes of the two rule kinds, as tables of
// (statements, base form, surface form, statements that took effect).
#include <gtest/gtest.h>

#include "derive_fixture.h"

namespace ravek::testing {
namespace {

const std::string kNoPhoneme = "\xB0";

TEST_F(DeriveTest, LeftmostMatchOncePerVisit) {
  Check({
      {{"a --> e"}, "papa", "pepa", {1}},
      {{"a --> e / p __ p"}, "apapa", "apepa", {1}},
      {{"a --> e / __ b", "{-voc} --> {+voi} / __ {+voc}"}, "pabpa", "bebpa", {1, 2}},
      {{"a --> e / __ m"}, "pap", "pap", {}},
  });
}

TEST_F(DeriveTest, EllipsisCoversAsFewAsPossibleFirst) {
  Check({
      {{"a --> e / __ ... b"}, "axxb", "exxb", {1}},
      {{"a --> e / __ ... b"}, "axx", "axx", {}},
      // The input stretch ends at the first b: a, x, then the first b change places.
      {{"a ... b ==> 3,2,1"}, "axbxb", "bxaxb", {1}},
      {{"b --> m / a ... __"}, "paxxb", "paxxm", {1}},
  });
}

TEST_F(DeriveTest, OptionalPartIsTakenFirst) {
  Check({
      {{"b (s) a ==> 1,3,2"}, "bsa", "bas", {1}},
      {{"b (s) a ==> 3,1,2"}, "ba", "ab", {1}},
      {{"a --> e / p (s) __"}, "psa", "pse", {1}},
      {{"a --> e / p (s) __"}, "pa", "pe", {1}},
  });
}

TEST_F(DeriveTest, AlternativesInlineFirstThenContinuationLinesInOrder) {
  const std::string rule = "a --> e / __ {|p|}";
  const std::string pad(13, ' ');
  Check({
      {{rule}, "ap", "ep", {1}},
      {{rule, pad + "{|m|}"}, "am", "em", {1}},
      {{rule, pad + "{|m|}", pad + "{|b|}"}, "ab", "eb", {1}},
      {{rule, pad + "{|m|}"}, "ab", "ab", {}},
      // An alternative aligned under no group of the rule is not one of its alternatives.
      {{rule, pad + " {|m|}"}, "am", "am", {}},
      // The inline alternative wins although the continuation line would also fit.
      {{"p {|a|} ==> 2,1", "  {|a b|}"}, "pab", "apb", {1}},
      {{"p {|a|} ==> 2,1", "  {|m b|}"}, "pmb", "mbp", {1}},
  });
}

TEST_F(DeriveTest, WildcardMatchesAnyPlainSegmentAndNoPhoneme) {
  Check({
      {{"a --> e / __ _"}, "a#", "e#", {1}},
      {{"a --> e / __ _"}, "a[", "e[", {1}},
      {{"a --> e / __ _"}, "ab", "ab", {}},
  });
}

TEST_F(DeriveTest, SkippedPlainSegments) {
  Check({
      {{"a --> e / __ b"}, "a+b", "e+b", {1}},
      {{"][ skp-", "a --> e / __ b"}, "a+b", "a+b", {}},
      {{"a b -->"}, "a+b", "+", {1}},
      {{"][ skp-", "a + b -->"}, "pa+bp", "pp", {2}},
      {{"a b ==> 2,1"}, "a+b", "b+a", {1}},
  });
}

TEST_F(DeriveTest, BundlesAndVariables) {
  Check({
      {{"{+voc} --> {+hi}"}, "pap", "pup", {1}},
      {{"{+voc} --> {A bk} / {+voc A bk} {-voc} __"}, "abi", "abu", {1}},
      {{"{+voc} --> {-A bk} / {+voc A bk} {-voc} __"}, "abu", "abi", {1}},
      {{"{-voc} --> s / {+voc A bk} __ {+voc A bk}"}, "abu", "asu", {1}},
      {{"{-voc} --> s / {+voc A bk} __ {+voc A bk}"}, "abi", "abi", {}},
      {{"{-voc} --> s / {+voc A bk} __ {+voc -A bk}"}, "abi", "asi", {1}},
      {{"{-voc} --> s / {+voc A bk} __ {+voc -A bk}"}, "abu", "abu", {}},
      // An unbound variable counts as "-".
      {{"{+voc} --> {A bk}"}, "u", "i", {1}},
      // A bundle never matches a plain segment.
      {{"{-voc} --> s"}, "#a", "#a", {}},
  });
}

// The variable B may be written B, as code page 437's sharp s (225), or as the Greek beta a
// Unicode keyboard types, which the program holds as a letter of its own.
TEST_F(DeriveTest, GreekVariableLettersInEitherSpelling) {
  for (const Text& b : {Text(U"B"), Text(1, Char{225}), Text(U"\u03B2")}) {
    ClearRuleStore(s.in);
    s.in.state.InputLine = U"{+voc} --> {" + b + U" bk} / {+voc " + b + U" bk} {-voc} __";
    s.in.state.LineOk = s.in.state.RuleOk = true;
    ProcessStatement(s.in);
    ASSERT_EQ(s.in.rules.NextRuleNumber, 2) << S(b);
    EXPECT_EQ(Derive("abi").surface, "abu") << S(b);
  }
  EXPECT_EQ(CharFromCodePoint(0x03B2), Char{0x03B2});
  EXPECT_EQ(CodePointOfChar(225), char32_t{0x00DF});
}

TEST_F(DeriveTest, UnrepresentableSegmentAndItsRecovery) {
  Check({
      {{"{+voc} --> {+nas}"}, "pa", "p" + kNoPhoneme, {1}},
      {{"{+voc} --> {+nas}", "{+voc +nas} --> {-nas +hi}"}, "pa", "pu", {1, 2}},
  });
  EXPECT_TRUE(ScreenHas("No Surface Form -- continuing..."));
}

TEST_F(DeriveTest, InsertionDeletionAndSurplus) {
  Check({
      {{"--> e / p __ b"}, "pb", "peb", {1}},
      {{"a b --> e"}, "pabp", "pep", {1}},
      {{"a --> e b"}, "pap", "pebp", {1}},
      {{"a -->"}, "pap", "pp", {1}},
      {{"# --> {+voc +bk +voi}"}, "p#", "pa", {1}},
      {{"--> {+voc +bk +voi} / p __"}, "pp", "pap", {1}},
  });
}

TEST_F(DeriveTest, IndexRules) {
  Check({
      {{"a b ==> 2,1"}, "pabm", "pbam", {1}},
      {{"a b ==> 1,2,1"}, "pab", "paba", {1}},
      {{"a b ==> 2,1->{+hi}"}, "pab", "pbu", {1}},
      {{"a b ==> 2,s,1"}, "pab", "pbsa", {1}},
      {{"b (s) a ==> 3,2,1"}, "ba", "ab", {1}},
      {{"b (s) a ==> 3,2,1"}, "bsa", "asb", {1}},
      // An item listed twice is there twice.
      {{"p a ==> 2,1,2", "a --> e / __ p"}, "pa", "epa", {1, 2}},
  });
}

TEST_F(DeriveTest, MarksOfAnAbandonedAttemptNeverCount) {
  // The attempt from the first a (A = "+") reaches the last b and marks it as input before it
  // fails; the match from e (A = "-") ends earlier. The index rule keeps every segment that is
  // not part of its own input, that last b included.
  Check({{{"][ skp-", "{+voc A bk} ... b ==> 3,2,1 / __ m ... {+voc A bk}"},
          "axebmbyibp",
          "axbembyibp",
          {2}}});
}

TEST_F(DeriveTest, AnEllipsisClosedEarlierIsNotClosedAgain) {
  // After m closes the ellipsis, b finds no open ellipsis: the stretch stays "s" (without
  // m), so the condition takes the rule back and the ellipsis grows to cover "s m b".
  Check({{{"a --> e / __ p ...1 m b", "+v*1 m"}, "apsmbmb", "epsmbmb", {1, 2, 1}}});
}

TEST_F(DeriveTest, SixteenthOpenConstructReusesTheLastRecord) {
  std::string rule = "a --> e / __";
  for (int k = 0; k < 16; ++k) rule += " (p)";
  Check({{{rule + " b"}, "a" + std::string(16, 'p') + "b", "e" + std::string(16, 'p') + "b", {1}}});
  EXPECT_TRUE(ScreenHas("Rule Too Conflated -- Too Many ...,(,),{|,|}"));
}

TEST_F(DeriveTest, BundleWithVariablesIsLookedUpOnce) {
  // +nas alone would give a nasal vowel, which has no phoneme; the variable then takes nas
  // back to "-": no message for the value in between.
  Check({{{"{+voc} --> {+nas A nas} / {-voc A nas} __"}, "pa", "pa", {1}}});
  EXPECT_FALSE(ScreenHas("No Surface Form"));
}

TEST_F(DeriveTest, ForgottenBindingIsUnboundAndCountsAsMinus) {
  // The inline alternative binds A to "+" (from u) and then fails; the continuation line's
  // alternative binds nothing, so A is unbound when the output reads it: a becomes -bk.
  Check({{{"{+voc} --> {A bk} / __ {|{-voc} {+voc A bk} s|}",
           std::string(23, ' ') + "{|{-voc} {+voc}|}"},
          "abu",
          "ebu",
          {1}}});
}

TEST_F(DeriveTest, IndexRuleKeepsTheWholeFormInReach) {
  Check({
      {{"p a ==> 1,2,2", "a --> e / a __"}, "pa", "pae", {1, 2}},
      {{"p a ==> 2", "a --> e / __ a"}, "pa", "a", {1}},
  });
}

TEST_F(DeriveTest, AtomsArePrintedByTheirNumber) {
  // zz is atom 1; aa, defined later, sorts before it in the table.
  Check({{{"][ zz =#", "][ aa =#", "b --> aa / zz __"}, "zzb", "zzaa", {3}}});
}

}  // namespace
}  // namespace ravek::testing
