// Iterative loops of one direct rule, run as one tight loop of searches and applications,
// against the statement pass that goes through the loop's statements one by one: random rule
// sets of loops in several shapes (one rule alone, remarks around it, a condition after it,
// two rules, nested loops, blocks, index rules, patterns of the general search, display and
// stepping directives, skipping of plain segments on and off, all of it in a cyclic loop)
// derive random forms with the tight loop on and off. Everything a caller can see must be the same:
// the surface form, the statements that took effect, the messages and the screen, every observer
// call with the form it shows, and every call of the derivation's listener, with and without rule
// detail. Both count the work limit alike, so this holds at small limits too.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/derivation.h"
#include "engine/derive.h"
#include "engine/segment_encoding.h"
#include "engine/workbench.h"
#include "random_rules.h"
#include "support/cp437_text.h"

namespace ravek::testing {
namespace {

class LoopSetGenerator : public RandomPieces {
 public:
  using RandomPieces::RandomPieces;

  // A rule the direct matcher takes: most change features in place, some insert or delete.
  std::string DirectRule() {
    static const char* const kInPlace[] = {"{+hi}", "{-voc}", "{+voi -cont}", "{+nas}", "{-hi}",
                                           "{+bk}", "e",      "{+voc}"};
    static const char* const kResizing[] = {"", "a m", "e e", "p"};
    const bool insertion = Pick(8) == 0;
    std::string r = (insertion ? "" : Sequence(1 + Pick(2))) + " --> " +
                    (insertion || Pick(6) == 0 ? kResizing[Pick(4)] : kInPlace[Pick(8)]);
    int left = Pick(3);
    int right = Pick(3);
    if (insertion && left + right == 0) left = 1;
    if (left + right > 0) r += " / " + Sequence(left) + " __ " + Sequence(right);
    return r;
  }

  // A loop in one of the shapes, pushed onto rules.
  void Loop(std::vector<std::string>& rules) {
    rules.push_back("[>");
    switch (Pick(12)) {
      case 0:  // remarks around the rule
        if (Pick(2)) rules.push_back("[] before");
        rules.push_back(DirectRule());
        rules.push_back("[] after");
        if (Pick(2)) rules.push_back("[] after that");
        break;
      case 1:  // a condition that can take the application back
        rules.push_back(DirectRule());
        rules.push_back("-o* " + Sequence(1 + Pick(2)));
        break;
      case 2:  // two rules
        rules.push_back(DirectRule());
        rules.push_back(DirectRule());
        break;
      case 3:  // nested: the inner loop alone has the shape, or both
        rules.push_back("[>");
        rules.push_back(DirectRule());
        rules.push_back("<]");
        if (Pick(2)) rules.push_back(DirectRule());
        break;
      case 4:  // a pattern of the general search
        rules.push_back(Element() + " --> " + "{+hi}" + " / __ ... " + Element());
        break;
      case 5:  // an index rule
        rules.push_back(Sequence(2) + " ==> 2,1");
        break;
      case 6:  // a variable condition after a rule with a numbered ellipsis
        rules.push_back(Element() + " --> {-hi} / " + Element() + " ...1 __");
        rules.push_back(std::string(Pick(2) ? "+v*1 " : "-v*1 ") + Sequence(1));
        break;
      default:
        rules.push_back(DirectRule());
        break;
    }
    rules.push_back("<]");
  }

  std::vector<std::string> RuleSet() {
    std::vector<std::string> rules;
    if (Pick(3) == 0) rules.push_back("][ skp-");
    if (Pick(8) == 0) rules.push_back("/[ hide");
    if (Pick(10) == 0) rules.push_back("/[ step");
    const int loops = 1 + Pick(4);
    for (int l = 0; l < loops; ++l) {
      switch (Pick(10)) {
        case 0:
          rules.push_back(Pick(2) ? "][ skp+" : "][ skp-");
          break;
        case 1:
          rules.push_back("/[ show '%f");
          break;
        case 2:  // a loop inside a block of alternative rules
          rules.push_back("{[");
          rules.push_back(DirectRule());
          Loop(rules);
          rules.push_back("]}");
          continue;
        case 3:
          rules.push_back(DirectRule());
          break;
        default:
          break;
      }
      Loop(rules);
    }
    // Now and then all of it in a cyclic loop, which derives bracketed forms constituent by
    // constituent, with strict cycles or the periphery switched on.
    if (Pick(6) == 0) {
      rules.insert(rules.begin(), "[> SYN CYC");
      if (Pick(3) == 0) rules.insert(rules.begin(), Pick(2) ? "][ ssc+" : "][ mcpi+");
      rules.push_back("<]");
    }
    return rules;
  }

  static bool Cyclic(const std::vector<std::string>& rules) {
    for (const std::string& r : rules)
      if (r == "[> SYN CYC") return true;
    return false;
  }

  // A form of two nested constituents: "[" x "[" y "]" z "]".
  std::string BracketedForm(int longest) {
    return "[" + Form(longest / 3) + "[" + Form(longest / 3) + "]" + Form(longest / 3) + "]";
  }
};

// Writes down every call of the observer, with the form each one shows, and answers the
// step points from a fixed round of answers.
class RecordingObserver final : public DerivationObserver {
 public:
  RecordingObserver(Workbench& wb, std::string& log) : wb_(wb), log_(log) {}

  void BaseFormRead(const FormView& form) override { log_ += "read " + Shown(form) + "\n"; }
  void RuleApplied(int kind, int number, TextView text, const WordForm& form) override {
    WriteFormResidueText(wb_, form, buffer_);
    log_ += "applied " + std::to_string(kind) + " " + std::to_string(number) + " " + S(text) + " " +
            S(buffer_) + "\n";
  }
  void RuleShown(int kind, int number, TextView text) override {
    log_ += "shown " + std::to_string(kind) + " " + std::to_string(number) + " " + S(text) + "\n";
  }
  void FormShown(const FormView& form) override { log_ += "form " + Shown(form) + "\n"; }
  void ShowText(int statement, TextView text, const FormView& form) override {
    log_ += "text " + std::to_string(statement) + " " + S(text) + " " + Shown(form) + "\n";
  }
  StepAnswer Step(int statement) override {
    static constexpr StepAnswer kRound[] = {StepAnswer::Step, StepAnswer::Step, StepAnswer::Hop,
                                            StepAnswer::Step, StepAnswer::Leap};
    log_ += "step " + std::to_string(statement) + "\n";
    return kRound[steps_++ % 5];
  }

 private:
  std::string Shown(const FormView& form) {
    WriteFormResidueText(wb_, form.form, buffer_);
    return S(buffer_) + (form.cycling ? " cycling" : "") + (form.skip_plain ? " skipping" : "");
  }

  Workbench& wb_;
  std::string& log_;
  Text buffer_;
  int steps_ = 0;
};

class RecordingListener final : public DerivationEvents {
 public:
  RecordingListener(std::string& log, bool detail) : log_(log), detail_(detail) {}

  void BaseFormRead(TextView base_form) override { log_ += "base " + S(base_form) + "\n"; }
  void RuleApplied(int number, TextView text, TextView form_after) override {
    log_ += "rule " + std::to_string(number) + " " + S(text) + " " + S(form_after) + "\n";
  }
  void RulesApplied(std::span<const int16_t> numbers) override {
    log_ += "rules";
    for (int16_t n : numbers) log_ += " " + std::to_string(n);
    log_ += "\n";
  }
  bool WantsRuleDetail() const override { return detail_; }
  void SurfaceForm(TextView form, bool completed) override {
    log_ += "surface " + S(form) + (completed ? "" : " given up") + "\n";
  }

 private:
  std::string& log_;
  bool detail_;
};

class DirectLoopTest : public RandomRulesTest {
 protected:
  struct Outcome {
    std::string text;
    std::vector<int> applied;
    std::array<int, 3> messages;
    std::string screen;
    std::string log;  // observer and listener calls, in order
    bool operator==(const Outcome&) const = default;
  };

  enum class Watch { Display, Listener, DetailedListener };

  Outcome DeriveWith(const std::string& form, bool direct_loops, Watch watch) {
    s.in.derive.DirectLoops = direct_loops;
    s.in.state.MessageHistory = {0, 0, 0};
    s.in.screen.ClearScreen();
    s.in.screen.MoveCursor(1, 1);
    Outcome o;
    RecordingObserver observer(s.in, o.log);
    RecordingListener listener(o.log, watch == Watch::DetailedListener);
    s.in.derive.Events = watch == Watch::Display ? nullptr : &listener;
    ravek::Derive(s.in, T(form), &observer);
    s.in.derive.Events = nullptr;
    o.text = S(s.in.derive.DerivedText);
    o.applied.assign(s.in.derive.Applied.begin(), s.in.derive.Applied.end());
    o.messages = {s.in.state.MessageHistory[0], s.in.state.MessageHistory[1],
                  s.in.state.MessageHistory[2]};
    o.screen = s.ScreenText();
    return o;
  }
};

TEST_F(DirectLoopTest, AgreesWithTheStatementPassOnRandomLoops) {
  LoopSetGenerator g(11);
  int64_t applications = 0;
  int64_t cyclic_applications = 0;
  int limited = 0;
  int loop_messages = 0;
  const int64_t runs_before = s.in.derive.DirectLoopRuns;
  for (int set = 0; set < 400; ++set) {
    const std::vector<std::string> rules = g.RuleSet();
    if (Enter(rules) == 0) continue;
    const std::string label = Label(rules);
    for (int f = 0; f < 8; ++f) {
      const int longest = f < 4 ? 12 : 40;
      const std::string form =
          LoopSetGenerator::Cyclic(rules) ? g.BracketedForm(longest) : g.Form(longest);
      const Watch watch = static_cast<Watch>(g.Pick(3));
      for (int64_t limit : {kDefaultDerivationSteps, int64_t{30}, int64_t{120}, int64_t{500}}) {
        s.in.derive.StepLimit = limit;
        // A small display budget ends some derivations the other way.
        s.in.derive.OutputLimit = g.Pick(6) == 0 ? 150 : kDefaultDerivationOutput;
        const Outcome pass = DeriveWith(form, false, watch);
        const Outcome direct = DeriveWith(form, true, watch);
        ASSERT_EQ(direct, pass) << "<<" << form << " with " << label << " limit " << limit
                                << "\n statement pass:\n"
                                << pass.log << pass.screen << "\n tight loop:\n"
                                << direct.log << direct.screen;
        if (limit == kDefaultDerivationSteps) {
          applications += pass.applied.size();
          if (LoopSetGenerator::Cyclic(rules)) cyclic_applications += pass.applied.size();
        }
        if (pass.messages[0] == 48 || pass.messages[0] == 49) ++limited;
        // Message 49 names the loop's start and the statement where it ended.
        if (pass.screen.find(" and ") != std::string::npos) ++loop_messages;
      }
    }
  }
  s.in.derive.StepLimit = kDefaultDerivationSteps;
  s.in.derive.OutputLimit = kDefaultDerivationOutput;
  // The sets must apply rules again and again, end derivations at the limits, and take the
  // tight loop often.
  EXPECT_GT(applications, 5000);
  EXPECT_GT(cyclic_applications, 500);
  EXPECT_GT(limited, 1000);
  EXPECT_GT(loop_messages, 200);
  EXPECT_GT(s.in.derive.DirectLoopRuns - runs_before, 5000);
}

// Cases where the shape decides: the tight loop must run exactly where the loop's body is one
// direct rule (remarks around it allowed), and the outcome is that of the statement pass.
TEST_F(DirectLoopTest, TakesOnlyLoopsOfOneDirectRule) {
  struct Case {
    std::vector<std::string> rules;
    std::string form;
    int64_t direct_runs;  // loops the tight loop runs for this form
  };
  const std::vector<Case> cases = {
      {{"[>", "{-voc} --> {+voi} / {+voc} __", "<]"}, "apapapa", 1},
      {{"[>", "[] spreading", "p --> b / b __", "[] again", "<]"}, "bpppp", 1},
      {{"[>", "p --> b / b __", "-o* b b b", "<]"}, "bpppp", 0},
      {{"[>", "p --> b / b __", "b --> m / __ #", "<]"}, "bpp#", 0},
      // The inner loop's changes are its own: the outer one ends after one pass.
      {{"[>", "[>", "p --> b / b __", "<]", "<]"}, "bppp", 1},
      {{"[>", "p --> b / __ ... s", "<]"}, "ppps", 0},
      {{"[>", "p b ==> 2,1", "<]"}, "pbpb", 0},
      {{"{[", "s --> z", "[>", "p --> b / b __", "<]", "]}"}, "bpp", 0},
      {{"/[ step", "[>", "p --> b / b __", "<]"}, "bpp", 0},
      // Inside a cyclic loop, over each constituent's domain in turn.
      {{"[> SYN CYC", "[>", "p --> b / b __", "<]", "<]"}, "[bp[bpp]p]", 2},
      // A rule that keeps applying ends at the loop's pass limit.
      {{"[>", "p --> p p", "<]"}, "p", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Enter(c.rules), static_cast<int>(c.rules.size()));
    const std::string label = c.form + " with " + Label(c.rules);
    const Outcome pass = DeriveWith(c.form, false, Watch::DetailedListener);
    const int64_t before = s.in.derive.DirectLoopRuns;
    const Outcome direct = DeriveWith(c.form, true, Watch::DetailedListener);
    EXPECT_EQ(s.in.derive.DirectLoopRuns - before, c.direct_runs) << label;
    EXPECT_EQ(direct, pass) << label << "\n" << pass.log << "\n" << direct.log;
    ASSERT_FALSE(pass.applied.empty()) << label;
    // The program's own display shows the same.
    std::string shown[2];
    for (bool on : {false, true}) {
      s.in.derive.DirectLoops = on;
      s.in.screen.ClearScreen();
      s.in.screen.MoveCursor(1, 1);
      Derive(c.form);
      shown[on] = s.ScreenText();
    }
    EXPECT_EQ(shown[1], shown[0]) << label;
    EXPECT_NE(shown[1].find(c.rules[pass.applied[0] - 1]), std::string::npos) << shown[1];
  }
  // The shape follows edits of the rule store: a condition taken out of the loop leaves one
  // rule in it.
  ASSERT_EQ(Enter({"[>", "p --> b / b __", "-o* b b b", "<]"}), 4);
  const int64_t before_edit = s.in.derive.DirectLoopRuns;
  EXPECT_EQ(DeriveWith("bpppp", true, Watch::Display).text, "=?bbppp");
  EXPECT_EQ(s.in.derive.DirectLoopRuns, before_edit);
  RemoveStatements(s.in, 3, 3);
  const Outcome edited = DeriveWith("bpppp", true, Watch::Display);
  EXPECT_EQ(s.in.derive.DirectLoopRuns, before_edit + 1);
  EXPECT_EQ(edited, DeriveWith("bpppp", false, Watch::Display));
  EXPECT_EQ(edited.applied, (std::vector<int>{2, 2, 2, 2}));

  // The pass limit's message names the loop's start and end.
  ASSERT_EQ(Enter({"[] x", "[>", "p --> p p", "<]"}), 4);
  const Outcome limited = DeriveWith("p", true, Watch::Display);
  EXPECT_EQ(limited.messages[0], 49);
  EXPECT_NE(limited.screen.find("2 and 4"), std::string::npos) << limited.screen;
}

}  // namespace
}  // namespace ravek::testing
