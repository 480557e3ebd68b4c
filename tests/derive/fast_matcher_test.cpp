// The direct matcher for fixed-length patterns against the general search: random rule sets
// (fixed-length rules, conditions, loops, index rules, skipping of plain segments switched
// on and off, and patterns only the general search takes, side by side) derive random forms
// with the direct matcher on and off, and every derivation must come out the same: the
// surface form, the statements that took effect and the last message. The derivation object
// kept from one form to the next must give what a new object gives.
#include "engine/fast_matcher.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/derivation.h"
#include "random_rules.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

class RuleGenerator : public RandomPieces {
 public:
  using RandomPieces::RandomPieces;

  std::string Output() {
    static const char* const kOutputs[] = {"e", "b",   "{+hi}", "{-voc}", "{+voi -cont}",
                                           "",  "a m", "{+nas}"};
    return kOutputs[Pick(8)];
  }

  std::string Rule() {
    switch (Pick(10)) {
      case 0:
        return Sequence(2) + " ==> 2,1";
      case 1:
        return "-i* " + Sequence(1 + Pick(2));
      case 2:
        return "-o* " + Sequence(1 + Pick(2));
      case 3:  // only the general search takes these
        return Element() + " --> " + Output() + " / __ ... " + Element();
      case 4:
        return "{+voc} --> {A bk} / {+voc A bk} " + Sequence(Pick(2)) + " __";
      default: {
        std::string r = Sequence(Pick(3) == 0 ? 0 : 1 + Pick(2)) + " --> " + Output();
        int left = Pick(3);
        int right = Pick(3);
        if (left + right > 0) r += " / " + Sequence(left) + " __ " + Sequence(right);
        return r;
      }
    }
  }

  std::vector<std::string> RuleSet() {
    std::vector<std::string> rules;
    if (Pick(4) == 0) rules.push_back("][ skp-");
    int n = 2 + Pick(8);
    bool loop = false;
    for (int k = 0; k < n; ++k) {
      if (!loop && Pick(4) == 0) {
        rules.push_back("[>");
        loop = true;
      }
      rules.push_back(Rule());
      if (loop && Pick(3) == 0) {
        rules.push_back("<]");
        loop = false;
      }
    }
    if (loop) rules.push_back("<]");
    return rules;
  }

  // Loops of fixed-length rules, where one rule applies again and again to one form: most
  // change features in place, some insert or delete, and loops may nest or hold several rules.
  std::vector<std::string> LoopRuleSet() {
    static const char* const kInPlace[] = {"{+hi}", "{-voc}", "{+voi -cont}", "{+nas}", "{-hi}",
                                           "{+bk}", "e",      "{+voc}"};
    static const char* const kResizing[] = {"", "a m", "e e"};
    std::vector<std::string> rules;
    if (Pick(3) == 0) rules.push_back("][ skp-");
    const int loops = 1 + Pick(3);
    for (int l = 0; l < loops; ++l) {
      const bool nested = Pick(5) == 0;
      rules.push_back("[>");
      if (nested) rules.push_back("[>");
      const int n = 1 + Pick(3);
      for (int k = 0; k < n; ++k) {
        std::string r = Sequence(1 + Pick(2)) + " --> " +
                        (Pick(6) == 0 ? kResizing[Pick(3)] : kInPlace[Pick(8)]);
        const int left = Pick(3);
        const int right = Pick(3);
        if (left + right > 0) r += " / " + Sequence(left) + " __ " + Sequence(right);
        rules.push_back(r);
        // Now and then a rule whose numbered ellipsis a variable condition then searches:
        // the condition's search runs in that stretch alone.
        if (Pick(4) == 0) {
          rules.push_back(Element() + " --> " + kInPlace[Pick(8)] + " / " + Element() + " ...1 __");
          rules.push_back(std::string(Pick(2) ? "+v*1 " : "-v*1 ") + Sequence(1));
        }
      }
      if (nested) rules.push_back("<]");
      rules.push_back("<]");
      if (Pick(2) == 0) rules.push_back(Rule());
    }
    return rules;
  }
};

class FastMatcherTest : public RandomRulesTest {
 protected:
  struct Outcome {
    std::string text;
    std::vector<int> applied;
    int message;
    bool operator==(const Outcome&) const = default;
  };

  Outcome DeriveWith(const std::string& form, bool direct, bool resume = true) {
    s.in.derive.DirectMatcher = direct;
    s.in.derive.ResumeInLoops = resume;
    s.in.state.MessageHistory = {0, 0, 0};
    Derived d = Derive(form);
    return {S(s.in.derive.DerivedText), d.applied, LastMessage()};
  }

  // The general search in a new derivation object, as every derivation once had.
  Outcome DeriveFresh(const std::string& form) {
    s.in.derive.DirectMatcher = false;
    s.in.state.MessageHistory = {0, 0, 0};
    s.in.state.InputLine = T(form);
    s.in.state.LineOk = s.in.state.RuleOk = true;
    DisplayObserver display(s.in);
    Derivation fresh(s.in, &display);
    fresh.Run(s.in.state.InputLine);
    const std::vector<int> applied(s.in.derive.Applied.begin(), s.in.derive.Applied.end());
    return {S(s.in.derive.DerivedText), applied, LastMessage()};
  }
};

TEST_F(FastMatcherTest, AgreesWithTheGeneralSearchOnRandomRuleSets) {
  RuleGenerator g(21);
  int changed = 0;
  for (int set = 0; set < 300; ++set) {
    std::vector<std::string> rules = g.RuleSet();
    if (Enter(rules) == 0) continue;
    const std::string label = Label(rules);
    for (int f = 0; f < 20; ++f) {
      const std::string form = g.Form();
      Outcome fresh = DeriveFresh(form);
      Outcome general = DeriveWith(form, false);
      Outcome direct = DeriveWith(form, true);
      ASSERT_EQ(general, fresh) << "<<" << form << " with " << label;
      ASSERT_EQ(direct, general) << "<<" << form << " with " << label
                                 << "\n general: " << general.text << "\n direct:  " << direct.text;
      if (!general.applied.empty()) ++changed;
    }
  }
  // The sets must exercise matching, not only refuse every form.
  EXPECT_GT(changed, 1000);
}

// Rules that apply again and again inside loops, over long forms: the direct matcher, which
// goes on from where the last application can have changed something, must give what the
// general search gives. The work limit is a safety net that each matcher counts its own way:
// a derivation it ends must end with its message (or with the loop's pass limit, which has
// one message with it), and every other one must come out as without a limit.
TEST_F(FastMatcherTest, AgreesInLoopsAndAtTheWorkLimit) {
  RuleGenerator g(7);
  int limited_afresh = 0;
  int limited_resumed = 0;
  int changed = 0;
  auto is_limit = [](const Outcome& o) { return o.message == 48 || o.message == 49; };
  for (int set = 0; set < 300; ++set) {
    std::vector<std::string> rules = g.LoopRuleSet();
    if (Enter(rules) == 0) continue;
    const std::string label = Label(rules);
    for (int f = 0; f < 10; ++f) {
      const std::string form = g.Form(40);
      s.in.derive.StepLimit = kDefaultDerivationSteps;
      const Outcome general = DeriveWith(form, false);
      if (general.applied.size() > 2) ++changed;
      for (int64_t limit : {kDefaultDerivationSteps, int64_t{40}, int64_t{150}, int64_t{600}}) {
        s.in.derive.StepLimit = limit;
        for (bool resume : {false, true}) {
          const Outcome direct = DeriveWith(form, true, resume);
          if (limit != kDefaultDerivationSteps && is_limit(direct)) {
            ++(resume ? limited_resumed : limited_afresh);
            continue;
          }
          ASSERT_EQ(direct, general)
              << "<<" << form << " with " << label << " limit " << limit
              << (resume ? " resumed" : " afresh") << "\n general: " << general.text
              << "\n direct:  " << direct.text;
        }
      }
      s.in.derive.StepLimit = kDefaultDerivationSteps;
    }
  }
  // Rules must have applied again and again, and the limit must have ended derivations.
  EXPECT_GT(changed, 500);
  EXPECT_GT(limited_afresh, 500);
  EXPECT_GT(limited_resumed, 500);
}

// Loops: the already-applied memory must refuse the same places in both, and a rule that
// keeps matching must still end at the loop's pass limit.
TEST_F(FastMatcherTest, LoopsAndAlreadyAppliedMemory) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"[>", "{-voc} --> {+voi} / {+voc} __", "<]"}, "apapapa"},
      {{"[>", "--> e / p __ p", "<]"}, "ppppp"},
      {{"[>", "a --> a", "<]"}, "aaaa"},
      {{"[>", "a b ==> 2,1", "<]"}, "ababab+ab"},
      {{"[>", "p --> p p", "<]"}, "p"},
      {{"[>", "[>", "a --> e", "e --> a", "<]", "<]"}, "aea"},
      // A variable condition searches the stretch of an ellipsis: going on from a change
      // before that stretch must not start the search before it.
      {{"[>", "p --> b / s ... __", "a --> e / s ...2 __", "-v*2 {-voi}", "<]"}, "sppa"},
      {{"[>", "_ --> {+hi} / __ ...2 _", "-v*2 {+nas}", "{-hi} --> e / p ...2 __", "<]"}, "mphm#"},
  };
  for (const auto& [rules, form] : cases) {
    ASSERT_EQ(Enter(rules), static_cast<int>(rules.size()));
    Outcome general = DeriveWith(form, false);
    Outcome direct = DeriveWith(form, true);
    EXPECT_EQ(direct, general) << form << " with " << rules[1];
    EXPECT_TRUE(s.in.derive.Completed);
  }
}

TEST(FixedPattern, TakesOnlyBundlesLiteralsAndPhonemes) {
  auto element = [](uint8_t part, uint8_t type) {
    CompiledElement e;
    e.b[0] = part;
    e.b[1] = type;
    return e;
  };
  std::array<FixedElement, kFixedPatternCapacity + 1> p;
  std::vector<CompiledElement> fixed = {element(PartLeft, ElemBundle),
                                        element(PartInput, ElemLiteral),
                                        element(PartRight, ElemPhoneme)};
  EXPECT_TRUE(CompileFixedPattern(fixed.data(), 3, 1, p.data()));
  for (uint8_t type : {ElemEllipsis, ElemOpenParen, ElemCloseParen, ElemOpenBrace, ElemCloseBrace,
                       ElemVariables}) {
    std::vector<CompiledElement> v = fixed;
    v[1] = element(PartInput, type);
    EXPECT_FALSE(CompileFixedPattern(v.data(), 3, 1, p.data())) << int{type};
  }
  EXPECT_FALSE(CompileFixedPattern(fixed.data(), 0, 1, p.data()));
  std::vector<CompiledElement> is_long(kFixedPatternCapacity + 1, element(PartInput, ElemBundle));
  EXPECT_FALSE(CompileFixedPattern(is_long.data(), kFixedPatternCapacity + 1, 1, p.data()));
}

TEST(FixedPattern, SegmentTests) {
  Segment phoneme;
  phoneme.Kind = KindPhoneme;
  phoneme.Features = {0xA0, 0x01, 0x00};
  phoneme.SetText(U"th");
  Segment plain;
  plain.Kind = KindPlain;
  plain.SetText(U"#");
  CompiledElement bundle;
  bundle.b = {PartInput, ElemBundle, 0x80, 0x00, 0, 0xC0, 0x01, 0xFF};
  FixedElement p[1];
  // Only the first vector byte counts with one significant byte.
  ASSERT_TRUE(CompileFixedPattern(&bundle, 1, 1, p));
  EXPECT_TRUE(p[0].Fits(phoneme));
  EXPECT_FALSE(p[0].Fits(plain));
  ASSERT_TRUE(CompileFixedPattern(&bundle, 1, 2, p));
  EXPECT_FALSE(p[0].Fits(phoneme));

  CompiledElement literal;
  literal.b[0] = PartInput;
  literal.b[1] = ElemPhoneme;
  literal.SetText(U"th");
  ASSERT_TRUE(CompileFixedPattern(&literal, 1, 1, p));
  EXPECT_TRUE(p[0].Fits(phoneme));
  EXPECT_FALSE(p[0].Fits(plain));

  CompiledElement wildcard;
  wildcard.b[0] = PartInput;
  wildcard.b[1] = ElemLiteral;
  wildcard.SetText(U"_");
  ASSERT_TRUE(CompileFixedPattern(&wildcard, 1, 1, p));
  EXPECT_TRUE(p[0].Fits(plain));
  EXPECT_FALSE(p[0].Fits(phoneme));
}

// An entry is used again after a change of the rule store only while the statement's
// elements are the ones it was made from.
TEST(FixedPattern, CacheFollowsEditedElements) {
  CompiledElement e;
  e.b[0] = PartInput;
  e.b[1] = ElemLiteral;
  e.SetText(U"a");
  Segment a;
  a.Kind = KindPlain;
  a.SetText(U"a");
  FixedPatternCache cache;
  uint64_t version = 0;
  const FixedElement* first = cache.Find(3, &e, 1, 1, version);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->Fits(a));
  // The same store again, and a change that leaves this statement as it was.
  EXPECT_EQ(cache.Find(3, &e, 1, 1, version), first);
  EXPECT_EQ(cache.Find(3, &e, 1, 1, ++version), first);

  e.SetText(U"b");
  const FixedElement* edited = cache.Find(3, &e, 1, 1, ++version);
  ASSERT_NE(edited, nullptr);
  EXPECT_FALSE(edited->Fits(a));
  e.b[1] = ElemEllipsis;
  EXPECT_EQ(cache.Find(3, &e, 1, 1, ++version), nullptr);
  e.b[1] = ElemLiteral;
  EXPECT_NE(cache.Find(3, &e, 1, 1, ++version), nullptr);
  // Another number of significant vector bytes compiles the bundle again.
  CompiledElement bundle;
  bundle.b = {PartInput, ElemBundle, 0x80, 0x01, 0, 0x80, 0x01, 0xFF};
  Segment phoneme;
  phoneme.Kind = KindPhoneme;
  phoneme.Features = {0x80, 0x00, 0x00};
  const FixedElement* one = cache.Find(4, &bundle, 1, 1, version);
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(one->Fits(phoneme));
  const FixedElement* two = cache.Find(4, &bundle, 1, 2, version);
  ASSERT_NE(two, nullptr);
  EXPECT_FALSE(two->Fits(phoneme));
}

}  // namespace
}  // namespace ravek::testing
