// The short path of a rule application (one focus segment changed by one bundle) against the
// walk over the output elements: rule sets of such changes and of the shapes next to them
// (plain segments made phonemes, passed-over boundaries, vectors without a phoneme, loops,
// conditions that take an application back, variables, longer foci) derive random forms
// both ways, and every derivation must come out the same.
#include <gtest/gtest.h>

#include <random>

#include "derive_fixture.h"

namespace ravek::testing {
namespace {

struct Outcome {
  std::string text;
  std::vector<int> applied;
  int message = 0;
  bool operator==(const Outcome&) const = default;
};

class ApplicationTest : public DeriveTest {
 protected:
  Outcome DeriveWith(const std::string& form, bool short_path) {
    s.in.derive.ShortApplication = short_path;
    s.in.state.MessageHistory = {0, 0, 0};
    const Derived d = Derive(form);
    return {S(s.in.derive.DerivedText), d.applied, LastMessage()};
  }
};

TEST_F(ApplicationTest, ShortPathGivesWhatTheWalkGives) {
  const std::vector<std::vector<std::string>> sets = {
      {"{-voc} --> {+voi} / {+voc} __"},
      {"a --> {+hi}", "{+voc +hi} --> {-bk} / __ {-voc}"},
      // A plain segment becomes a phoneme of its own.
      {"_ --> {+voc}"},
      {"# --> {+voc -bk}"},
      // Boundaries passed over between the context and the focus.
      {"{+voc} --> {-bk} / {-voc} __", "{-voc} --> {+nas} / __ {+voc}"},
      // No phoneme for a vowel with +nas: message 64.
      {"{+voc} --> {+nas}"},
      {"[>", "{+voc} --> {+hi}", "{+hi} --> {-voc} / {+voc} __", "<]"},
      {"[>", "{-voc} --> {+voi}", "[>", "{+voi} --> {+cont} / __ {+voc}", "<]", "<]"},
      {"{+voc} --> {+hi}", "-o* i"},
      {"{-voc} --> {+voi} / __ ...1 {+voc}", "+v*1 a"},
      // The walk alone: variables, two focus segments, insertion and deletion.
      {"{+voc} --> {A bk} / {-voc A bk} __"},
      {"a p --> {+hi} {+voi}"},
      {"p --> {+voi} a"},
      {"{+voc} --> / # __"},
  };
  const char* const symbols[] = {"a", "e", "i", "u", "p", "b", "m", "s", "z", "th", "#", "+"};
  std::mt19937 gen(5);
  int changed = 0;
  for (const std::vector<std::string>& rules : sets) {
    ClearRuleStore(s.in);
    Rules(rules);
    std::string label;
    for (const std::string& r : rules) label += " [" + r + "]";
    for (int f = 0; f < 60; ++f) {
      std::string form;
      const int n = 1 + static_cast<int>(gen() % 12);
      for (int k = 0; k < n; ++k) form += symbols[gen() % std::size(symbols)];
      const Outcome walked = DeriveWith(form, false);
      const Outcome short_path = DeriveWith(form, true);
      ASSERT_EQ(short_path, walked)
          << "<<" << form << " with" << label << "\n walk:  " << walked.text
          << "\n short: " << short_path.text;
      if (!walked.applied.empty()) ++changed;
    }
  }
  s.in.derive.ShortApplication = true;
  // The rules must have applied, not only been refused.
  EXPECT_GT(changed, 400);
}

}  // namespace
}  // namespace ravek::testing
