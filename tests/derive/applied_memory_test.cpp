// The already-applied memory of the rules in loops: the memory itself against a plain list of
// targets per statement (repeated ids, first ids that share a summary bit, a full memory,
// taking back, several statements, a new derivation), and derivations whose outcome depends
// on what it remembers.
#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "derive_fixture.h"
#include "engine/derivation.h"

namespace ravek::testing {
namespace {

// The memory as a list of targets per statement, searched from the start.
class ListMemory {
 public:
  bool Seen(int statement, uint8_t id_a, uint8_t id_b) {
    std::vector<std::pair<uint8_t, uint8_t>>& held = lists_[statement];
    for (const auto& target : held)
      if (target.first == id_a && target.second == id_b) return true;
    if (held.size() < static_cast<size_t>(kWorkBlockPairs)) held.emplace_back(id_a, id_b);
    return false;
  }
  void TakeBackLast(int statement) {
    if (!lists_[statement].empty()) lists_[statement].pop_back();
  }
  void Forget() {
    for (auto& held : lists_) held.clear();
  }

 private:
  std::vector<std::vector<std::pair<uint8_t, uint8_t>>> lists_ =
      std::vector<std::vector<std::pair<uint8_t, uint8_t>>>(kStatementCapacity + 1);
};

enum class Op { Seen, TakeBack, Forget };
struct Step {
  Op op;
  int statement = 0;
  uint8_t id_a = 0;
  uint8_t id_b = 0;
  bool seen = false;  // what Seen answers
};

Step See(int statement, uint8_t a, uint8_t b, bool seen) {
  return {Op::Seen, statement, a, b, seen};
}
Step TakeBack(int statement) {
  return {Op::TakeBack, statement};
}
Step NewDerivation() {
  return {Op::Forget};
}

void RunSteps(const char* what, const std::vector<Step>& steps) {
  AppliedMemory memory;
  for (size_t n = 0; n < steps.size(); ++n) {
    const Step& step = steps[n];
    switch (step.op) {
      case Op::Seen:
        EXPECT_EQ(memory.Seen(step.statement, step.id_a, step.id_b), step.seen)
            << what << ", step " << n;
        break;
      case Op::TakeBack:
        memory.TakeBackLast(step.statement);
        break;
      case Op::Forget:
        memory.Forget();
        break;
    }
  }
}

TEST(AppliedMemory, AnswersForTargetsMetBefore) {
  // The first kWorkBlockPairs targets of statement 3 with first ids 0..24, then the 26th.
  std::vector<Step> full;
  for (int k = 0; k < kWorkBlockPairs; ++k)
    full.push_back(See(3, static_cast<uint8_t>(k), 7, false));
  const std::vector<Step> filled = full;
  full.push_back(See(3, 200, 7, false));
  full.push_back(See(3, 200, 7, false));  // not held: there was no room
  full.push_back(See(3, 0, 7, true));
  full.push_back(See(3, 24, 7, true));
  std::vector<Step> taken_back_when_full = filled;
  taken_back_when_full.push_back(See(3, 200, 7, false));
  taken_back_when_full.push_back(TakeBack(3));  // the 25th goes, not the refused 26th
  taken_back_when_full.push_back(See(3, 24, 7, false));
  taken_back_when_full.push_back(See(3, 24, 7, true));
  taken_back_when_full.push_back(See(3, 201, 7, false));

  const std::pair<const char*, std::vector<Step>> cases[] = {
      {"the same target twice",
       {See(2, 5, 5, false), See(2, 5, 5, true), See(2, 5, 5, true)}},
      {"first and last ids are told apart",
       {See(2, 5, 6, false), See(2, 6, 5, false), See(2, 5, 7, false), See(2, 7, 6, false),
        See(2, 6, 5, true), See(2, 5, 6, true), See(2, 6, 6, false)}},
      // Ids 1, 65, 129 and 193 share a summary bit.
      {"first ids that share a summary bit",
       {See(2, 1, 9, false), See(2, 65, 9, false), See(2, 129, 10, false), See(2, 193, 9, false),
        See(2, 129, 9, false), See(2, 65, 9, true), See(2, 129, 10, true), See(2, 1, 10, false)}},
      {"id 0 and id 255", {See(2, 0, 0, false), See(2, 255, 255, false), See(2, 0, 0, true)}},
      {"a full memory", full},
      {"taking back a full memory", taken_back_when_full},
      {"several statements",
       {See(2, 5, 5, false), See(3, 5, 5, false), See(2, 5, 5, true), See(4, 5, 5, false),
        See(3, 5, 5, true), See(kStatementCapacity, 5, 5, false),
        See(kStatementCapacity, 5, 5, true), See(1, 5, 5, false)}},
      {"taking back the last target",
       {See(2, 1, 1, false), See(2, 2, 2, false), TakeBack(2), See(2, 2, 2, false),
        See(2, 1, 1, true), TakeBack(2), TakeBack(2), See(2, 1, 1, false), See(2, 2, 2, false)}},
      {"taking back what was never held",
       {TakeBack(2), TakeBack(400), See(2, 1, 1, false), TakeBack(3), See(2, 1, 1, true)}},
      {"a new derivation",
       {See(2, 1, 1, false), See(3, 2, 2, false), NewDerivation(), See(2, 1, 1, false),
        See(2, 1, 1, true), TakeBack(3), See(3, 2, 2, false), NewDerivation(), TakeBack(2),
        See(2, 1, 1, false)}},
      {"a new derivation after a full memory",
       [&] {
         std::vector<Step> steps = filled;
         steps.push_back(NewDerivation());
         steps.push_back(See(3, 100, 7, false));
         steps.push_back(See(3, 100, 7, true));
         steps.push_back(See(3, 0, 7, false));
         return steps;
       }()},
  };
  for (const auto& [what, steps] : cases) RunSteps(what, steps);
}

TEST(AppliedMemory, AgreesWithAListOfTargets) {
  // Few statements and ids, so that targets come back, memories fill up and summary bits
  // are shared.
  std::mt19937 gen(11);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(gen); };
  const uint8_t ids[] = {0, 1, 2, 3, 64, 65, 66, 128, 129, 192, 255};
  for (int run = 0; run < 200; ++run) {
    AppliedMemory memory;
    ListMemory list;
    for (int n = 0; n < 400; ++n) {
      const int statement = 1 + pick(4);
      const int what = pick(40);
      if (what == 0) {
        memory.Forget();
        list.Forget();
      } else if (what < 4) {
        memory.TakeBackLast(statement);
        list.TakeBackLast(statement);
      } else {
        const uint8_t a = ids[pick(std::size(ids))];
        const uint8_t b = ids[pick(3)];
        ASSERT_EQ(memory.Seen(statement, a, b), list.Seen(statement, a, b))
            << "run " << run << ", step " << n << ": statement " << statement << " (" << int{a}
            << ", " << int{b} << ")";
      }
    }
  }
}

// Derivations whose statements took effect show what the memory refused.
TEST_F(DeriveTest, LoopsPassOverTargetsAppliedTo) {
  // Sixty-four segments between two a's: their ids, 1 and 65, share a summary bit.
  const std::string far_apart = "a" + std::string(63, 'p') + "a";
  Check({
      // Each pass applies the rule to one a it has not been applied to.
      {{"[>", "a --> a", "<]"}, "aaaa", "aaaa", {2, 2, 2, 2}},
      {{"[>", "a --> a", "<]"}, far_apart, far_apart, {2, 2}},
      // Two statements on the same segments: each has a memory of its own.
      {{"[>", "a --> a", "{+voc} --> {+voc}", "<]"}, "aa", "aa", {2, 3, 2, 3}},
      // Targets of two segments.
      {{"[>", "a p --> a p", "<]"}, "apap", "apap", {2, 2}},
      // The memory holds for the whole derivation: an inner loop entered again refuses the
      // targets of its earlier passes.
      {{"[>", "[>", "a --> a", "<]", "p --> b", "<]"}, "aap", "aab", {3, 3, 5}},
  });
  // The same forms once more, with the derivation object kept from one form to the next:
  // each derivation starts with an empty memory.
  for (int again = 0; again < 2; ++again)
    Check({
        {{"[>", "a --> a", "<]"}, "aaaa", "aaaa", {2, 2, 2, 2}},
        {{"[>", "a --> a", "<]"}, far_apart, far_apart, {2, 2}},
    });
}

}  // namespace
}  // namespace ravek::testing
