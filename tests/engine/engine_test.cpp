// The engine without a screen: derivations from tables of rules and forms, messages
// collected as data with the status they set, stepping answered by a test observer, rule
// text and matrix bytes, and copies of a workbench deriving on threads of their own.
#include <chrono>
#include <thread>

#include "engine/matrix_format.h"
#include "engine/residue.h"
#include "engine/rule_text.h"
#include "engine_fixture.h"

namespace ravek::testing {
namespace {

// Most tests enter rules, derive a form and compare surface strings, observer events or collected
// messages with values written out by hand. The later ones do without such values: they derive a
// long list of forms serially first and take that as the standard for copies of the workbench, for
// the residue check and for the workers on several threads. Each test gets a new fixture, but rows
// within a test share its workbench, so the loops reset whatever a row could inherit.
TEST_F(EngineTest, DerivesTablesOfRulesAndForms) {
  struct Row {
    std::vector<std::string> rules;
    std::string form;
    std::string surface;
  };
  // Rules run in the order entered, so in the second row "pa" becomes "pe" and then "pi". In the
  // fifth the rule feeds itself: every application puts one more a before the b, and the 26
  // expected fix how often the block repeats. The last row has no u to match and must return its
  // form unchanged.
  const std::vector<Row> rows = {
      {{"a --> e"}, "pap", "pep"},
      {{"a --> e", "e --> i"}, "pa", "pi"},
      {{"{+voc} --> {+hi} / __ m"}, "pam", "pum"},
      {{"p --> b / a __ a"}, "apap", "abap"},
      {{"[>", "b --> a b", "<]"}, "b", std::string(26, 'a') + "b"},
      {{"[> syn cyc", "a --> i", "<]"}, "[a[a][a]]", "[i[i][i]]"},
      {{"u --> e"}, "pap", "pap"},
  };
  for (const Row& r : rows) {
    // Without this the first row's a --> e would still be stored and turn "pam" into "pem" before
    // the third row's own rule ran.
    ClearRuleStore(wb);
    ASSERT_TRUE(Rules(r.rules)) << r.form;
    EXPECT_EQ(Surface(r.form), r.surface) << r.form;
  }
}

TEST_F(EngineTest, ObserverSeesEachEventInOrder) {
  ASSERT_TRUE(Rules({"a --> e", "u --> i", "e --> i / __ p"}));
  RecordingObserver observer(wb);
  EXPECT_EQ(Surface("ap", &observer), "ip");
  // A rule that matches gives three events: shown, applied, form. Rule 2 finds no u in "ep" and
  // leaves no trace, but it still counts, so the next rule is number 3.
  const std::vector<std::string> expected = {
      "base ap",      "shown 1 a --> e", "applied 1 ep", "form ep", "shown 3 e --> i / __ p",
      "applied 3 ip", "form ip",
  };
  EXPECT_EQ(observer.events, expected);
}

TEST_F(EngineTest, HideTurnsTheDisplayOffButRulesStillReportTheirEffect) {
  ASSERT_TRUE(Rules({"/[ hide", "a --> e"}));
  RecordingObserver observer(wb);
  EXPECT_EQ(Surface("a", &observer), "e");
  // The hide statement takes number 1, so the rule reports itself as 2; its shown and form events
  // are missing.
  EXPECT_EQ(observer.events, (std::vector<std::string>{"base a", "applied 2 e"}));
}

TEST_F(EngineTest, StepAnswersDecideHowThePassGoesOn) {
  struct Row {
    std::vector<StepAnswer> answers;
    std::string surface;
    std::vector<std::string> steps;
  };
  using A = StepAnswer;
  // The step statement is number 1, so the rules are 2 to 4 and take a to e, i and u. The question
  // comes before the change: Quit at step 2 leaves "a", and Step followed by Quit leaves the "e"
  // of rule 2. Leap asks nothing more but still runs the remaining rules.
  const std::vector<Row> rows = {
      {{}, "u", {"step 2", "step 3", "step 4"}},
      {{A::Leap}, "u", {"step 2"}},
      {{A::Quit}, "a", {"step 2"}},
      {{A::Step, A::Quit}, "e", {"step 2", "step 3"}},
      // Hop: asked again once the next rule has matched, then stepping goes on.
      {{A::Hop}, "u", {"step 2", "step 2", "step 3", "step 4"}},
      {{A::Hop, A::Quit}, "a", {"step 2", "step 2"}},
  };
  ASSERT_TRUE(Rules({"/[ step", "a --> e", "e --> i", "i --> u"}));
  for (const Row& r : rows) {
    RecordingObserver observer(wb, r.answers);
    EXPECT_EQ(Surface("a", &observer), r.surface);
    std::vector<std::string> steps;
    for (const std::string& e : observer.events)
      if (e.rfind("step", 0) == 0) steps.push_back(e);
    EXPECT_EQ(steps, r.steps);
  }
}

TEST_F(EngineTest, AQuietDerivationNeitherStepsNorShows) {
  ASSERT_TRUE(Rules({"/[ step", "/[ show 'x", "a --> e"}));
  EXPECT_EQ(Surface("a"), "e");
  // With an observer the same rules do stop at the step point, which shows that the quiet result
  // above was not due to a step statement without effect.
  RecordingObserver observer(wb, {StepAnswer::Quit});
  EXPECT_EQ(Surface("a", &observer), "a");
}

TEST_F(EngineTest, MessagesArriveAsDataWithTheirStatus) {
  struct Row {
    std::string statement;
    Message message;
    bool rule_ok;
  };
  // Message 39 carries the rest of the bundle from the unknown name on, closing brace included.
  // Message 28 clears LineOk but leaves RuleOk alone.
  const std::vector<Row> rows = {
      {"a b", {29, ""}, false},
      {"a --> b / {+vox} __", {39, "vox}"}, false},
      {"/[ gen x", {28, ""}, true},
  };
  for (const Row& r : rows) {
    sink.messages.clear();
    // The flags must be true again before each row, or the last row would find RuleOk still false
    // from the row before.
    wb.State().LineOk = wb.State().RuleOk = true;
    Text line = T(r.statement);
    EnterStatement(wb, line);
    ASSERT_EQ(sink.messages.size(), 1u) << r.statement;
    EXPECT_EQ(sink.messages[0], r.message) << r.statement;
    EXPECT_FALSE(wb.State().LineOk) << r.statement;
    EXPECT_EQ(wb.State().RuleOk, r.rule_ok) << r.statement;
    // The history has the newest message at index 0: the second row finds its 39 there, not the 29
    // of the first.
    EXPECT_EQ(wb.State().MessageHistory[0], r.message.number) << r.statement;
  }
}

TEST_F(EngineTest, MessagesWhileLoadingAreLoggedNotShown) {
  wb.State().LoadingQuiet = true;
  ReportWith(wb, 57, "V");
  EXPECT_TRUE(sink.messages.empty());
  ASSERT_EQ(wb.State().SuppressedCount, 1);
  // The log is filled from index 1, so its only entry is not at 0.
  EXPECT_EQ(wb.State().SuppressedLog[1].message, 57);
  EXPECT_EQ(S(wb.State().SuppressedLog[1].argument), "V");
  // Attention messages are shown all the same.
  ReportWith(wb, 29, "");
  EXPECT_EQ(sink.messages, (std::vector<Message>{{29, ""}}));
}

TEST_F(EngineTest, WithoutASinkMessagesStillSetTheStatus) {
  wb.sink = nullptr;
  Report(wb, 39);
  EXPECT_FALSE(wb.State().LineOk);
  EXPECT_FALSE(wb.State().RuleOk);
  EXPECT_EQ(S(wb.State().MessageArgument), "");
}

TEST(MessageText, FixedAndComposedTexts) {
  EXPECT_EQ(MessageText(29), "Not Identifiable as Rule!");
  EXPECT_EQ(MessageText(39), "Unidentified Feature: ");
  EXPECT_EQ(MessageText(64), "No Surface Form -- continuing...");
  // Numbers without a text, below or beyond the table, give an empty string.
  EXPECT_EQ(MessageText(0), "");
  EXPECT_EQ(MessageText(500), "");
}

TEST_F(EngineTest, RuleTextRoundTrip) {
  ASSERT_TRUE(Rules({"a --> e", "[] a remark", "e --> i / __ p"}));
  const std::string bytes = S(RuleFileText(wb));
  EXPECT_EQ(bytes, "a --> e\r\n[] a remark\r\ne --> i / __ p\r\n");
  Workbench other;
  // Features and phonemes are looked up as statements are entered, so the matrix has to be there
  // before the rules.
  LoadDeriveMatrix(other.inventory);
  LoadRuleText(other, bytes + "\x1a" + "u --> a\r\n");
  EXPECT_EQ(other.rules.Count(), 3);  // the end-of-file byte ends the text
  EXPECT_EQ(S(RuleFileText(other)), bytes);
}

TEST_F(EngineTest, RuleTextStopsAtARefusedStatement) {
  LoadRuleText(wb, "a --> e\r\na b\r\ne --> i\r\n");
  // The first rule stays and the third line is never entered, hence one rule and not two.
  EXPECT_EQ(wb.rules.Count(), 1);
  EXPECT_EQ(sink.messages, (std::vector<Message>{{29, ""}}));
}

TEST_F(EngineTest, MatrixBytesLoadOrReportMessage10) {
  const std::string bytes =
      MatrixBytes(wb.inventory, wb.inventory.FeatureCount, wb.inventory.PhonemeCount);
  Workbench other;
  CollectingSink other_sink;
  other.sink = &other_sink;
  ASSERT_TRUE(LoadMatrixBytes(other, bytes));
  EXPECT_TRUE(other.inventory.MatrixLoaded);
  EXPECT_EQ(
      MatrixBytes(other.inventory, other.inventory.FeatureCount, other.inventory.PhonemeCount),
      bytes);
  // A failed load does not keep the old matrix: the inventory that was just filled is empty
  // afterwards. The checks of the good load therefore come first.
  EXPECT_FALSE(LoadMatrixBytes(other, "\x01"));
  EXPECT_EQ(other_sink.messages, (std::vector<Message>{{10, ""}}));
  EXPECT_EQ(other.inventory.PhonemeCount, 0);
  EXPECT_FALSE(other.inventory.MatrixLoaded);
}

// A workbench keeps what its derivations found of the phonemes: assigned another workbench
// whose matrix differs at the same matrix version, it must derive with the new matrix.
TEST_F(EngineTest, AssignedWorkbenchDerivesWithTheMatrixItWasGiven) {
  ASSERT_TRUE(Rules({"e --> {+hi}"}));
  Workbench other = wb;
  // In this matrix e with +hi has exactly the signs of y, so the same rule now gives "y" where the
  // fixture's matrix gives "i".
  SetUpMatrix(other.inventory, {"voc", "hi", "bk", "nas", "voi", "cont"},
              {{"e", "+---+-"}, {"y", "++--+-"}});
  // Equal version numbers keep the version from giving the change away.
  wb.inventory.MatrixVersion = other.inventory.MatrixVersion;
  // This derivation must come before the assignment, so that wb already holds findings made with
  // the old matrix.
  EXPECT_EQ(Surface("e"), "i");
  wb = other;
  EXPECT_EQ(Surface("e"), "y");
}

// Forms for the parallel tests: enough of them that both threads work at once.
std::vector<ResiduePair> ManyPairs() {
  const std::vector<std::string> bases = {"pap", "ampem", "apap", "pu", "[a[a]]", "mimi"};
  std::vector<ResiduePair> pairs;
  for (int k = 0; k < 600; ++k) {
    const std::string& b = bases[static_cast<size_t>(k) % bases.size()];
    // Every seventh pair, 86 of the 600, expects a text that no rule here produces. As there are
    // six bases, these pairs fall on each base in turn.
    pairs.push_back({T(b), T(k % 7 == 0 ? "wrong" : b)});
  }
  return pairs;
}

TEST_F(EngineTest, CopiesDeriveOnTwoThreadsAndAgree) {
  ASSERT_TRUE(Rules({"[>", "p --> b / a __ a", "<]", "{+voc} --> {+hi} / __ m", "a --> e"}));
  const std::vector<ResiduePair> pairs = ManyPairs();
  std::vector<std::string> serial;
  for (const ResiduePair& p : pairs) serial.push_back(Surface(S(p.base)));

  std::vector<std::vector<std::string>> results(2);
  std::vector<Workbench> copies(2, wb);
  // The copies report nowhere until their own sink is installed.
  EXPECT_EQ(copies[0].sink, nullptr);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 2; ++t)
    threads.emplace_back([&, t] {
      // Each thread touches only its own workbench and result list, and the shared pairs are only
      // read, so no lock is needed. The index t is captured by value because the loop goes on
      // changing it.
      for (const ResiduePair& p : pairs) {
        Derive(copies[t], p.base, nullptr);
        results[t].push_back(S(copies[t].derive.DerivedText.substr(2)));
      }
    });
  // The results may be read only after both threads have been joined.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(results[0], serial);
  EXPECT_EQ(results[1], serial);
}

TEST_F(EngineTest, ResidueCheckIsTheSameOnAnyNumberOfThreads) {
  ASSERT_TRUE(Rules({"a --> e"}));
  // With a --> e the first and third pairs agree. The second derives "pep" against "pap" and the
  // fourth "e" against "i", so the mismatches carry the indices 1 and 3.
  const std::vector<ResiduePair> pairs = {
      {U"pap", U"pep"}, {U"pap", U"pap"}, {U"m", U"m"}, {U"a", U"i"}};
  const std::vector<ResidueMismatch> one = CheckResidue(wb, pairs, 1);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].index, 1u);
  EXPECT_EQ(S(one[0].derived), "pep");
  EXPECT_EQ(one[1].index, 3u);
  EXPECT_EQ(S(one[1].expected), "i");
  EXPECT_EQ(S(one[1].derived), "e");
  const std::vector<ResiduePair> many = ManyPairs();
  const std::vector<ResidueMismatch> serial = CheckResidue(wb, many, 1);
  EXPECT_FALSE(serial.empty());
  for (int threads : {2, 3, 8}) {
    const std::vector<ResidueMismatch> parallel = CheckResidue(wb, many, threads);
    // Mismatches must come in the order of the pairs, whichever thread found them; equal sizes are
    // asserted first because the loop indexes both lists.
    ASSERT_EQ(parallel.size(), serial.size()) << threads;
    for (size_t k = 0; k < serial.size(); ++k) {
      EXPECT_EQ(parallel[k].index, serial[k].index);
      EXPECT_EQ(parallel[k].derived, serial[k].derived);
    }
  }
  EXPECT_TRUE(CheckResidue(wb, {}, 4).empty());
  // The workbench checked is left as it was.
  EXPECT_FALSE(wb.State().ResidueMode);
}

// The workers keep as many of themselves at work as the taker needs: windows taken at once
// (forms not yet done: more workers, or the taker derives them itself), then slowly (every
// form done: fewer), each form's trace must be its own derivation, on any number of threads.
TEST_F(EngineTest, WorkersGiveEveryFormItsDerivationWhateverThePaceOfTheTaker) {
  ASSERT_TRUE(Rules({"[>", "p --> b / a __ a", "<]", "{+voc} --> {+hi} / __ m", "a --> e"}));
  const std::vector<ResiduePair> pairs = ManyPairs();
  std::vector<std::string> serial;
  for (const ResiduePair& p : pairs) serial.push_back(Surface(S(p.base)));
  for (int threads : {1, 3, 8}) {
    SCOPED_TRACE(threads);
    // One set of workers serves all six windows, so a window also meets workers left in the state
    // of the round before.
    ResidueWorkers workers(wb, threads);
    for (int round = 0; round < 6; ++round) {
      const std::shared_ptr<DerivationsAhead> window = workers.NewWindow(false, 0);
      // All forms are added before Start, and Take later asks for them by their position in this
      // order.
      for (const ResiduePair& p : pairs) window->Add(p.base);
      workers.Start(window);
      const bool slow = round % 2 == 1;
      for (size_t k = 0; k < pairs.size(); ++k) {
        // A slow round sleeps six times, at forms 0, 100 and so on to 500, which gives the workers
        // time to get ahead.
        if (slow && k % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const DerivationTrace& trace = workers.Take(*window, k);
        ASSERT_EQ(S(trace.Surface()), serial[k]) << "round " << round << ", form " << k;
        EXPECT_TRUE(trace.completed);
      }
    }
  }
}

}  // namespace
}  // namespace ravek::testing
