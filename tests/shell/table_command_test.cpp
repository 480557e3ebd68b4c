// The W command: the table of the session's derivations written into a file, residue pairs
// marked, a restart starting a new table, and every refusal leaving the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/rule_store.h"
#include "engine/table_recorder.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Session;

// Statements 1-3: a remark names rule 2; rule 3 is labelled by its text.
const std::vector<std::string> kRules = {"[] devoicing", "d --> t / __ #", "a --> e / __ t"};

void Enter(Session& s, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) s.Line(l);
}

TEST(TableCommand, WritesTheDerivationsSinceTheStart) {
  Session s;
  s.Start();
  Enter(s, kRules);
  EXPECT_FALSE(s.Line("W/md early.md"));
  EXPECT_GT(s.FindRow("No derivations to write"), 0) << s.ScreenText();
  EXPECT_FALSE(s.dir.Has("EARLY.MD"));
  Enter(s, {"<<#pad#", "<<#kit#"});
  EXPECT_TRUE(s.Line("W/csv hand.csv")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("HAND.CSV"),
            "Underlying form,#pad#,#kit#\r\n"
            "2: devoicing,#pat#,\xe2\x80\x94\r\n"
            "3: a --> e / __ t,#pet#,\xe2\x80\x94\r\n"
            "Surface form,#pet#,#kit#\r\n");
  EXPECT_GT(s.FindRow("Table of 2 Forms Written to HAND.CSV."), 0) << s.ScreenText();
  // A format name in capitals; the file is replaced as a whole.
  EXPECT_TRUE(s.Line("W/MD hand.csv"));
  EXPECT_EQ(s.dir.ReadFile("HAND.CSV").substr(0, 2), "| ");
}

TEST(TableCommand, ResiduePairsAreMarkedAndARestartStartsAfresh) {
  Session s({"L/PAIRS.RVB"});
  std::string batch;
  for (const std::string& l : kRules) batch += l + "\r\n";
  batch += "//residue check\r\n<<#pad#\r\n=?#pad#\r\n<<#ta#\r\n=?#ta#\r\n";
  s.dir.WriteFile("PAIRS.RVB", batch);
  for (const char* typed : {"W/csv out.csv", "///", "W/csv again.csv"}) s.keys.TypeLine(typed);
  s.Run();
  EXPECT_EQ(s.dir.ReadFile("OUT.CSV"),
            "Underlying form,#pad#,#ta#\r\n"
            "2: devoicing,#pat#,\xe2\x80\x94\r\n"
            "3: a --> e / __ t,#pet#,\xe2\x80\x94\r\n"
            "Surface form,*#pet# (expected #pad#),#ta#\r\n");
  // The restart reads the arguments again: the new table holds the second reading alone.
  EXPECT_EQ(s.dir.ReadFile("AGAIN.CSV"), s.dir.ReadFile("OUT.CSV"));
}

TEST(TableCommand, RefusalsChangeNothing) {
  struct Case {
    const char* line;
    const char* shown;  // the reason on the row after "Bad Parameters"
  };
  const Case cases[] = {
      {"W/rtf out.rtf", "Unknown table format \"rtf\": use md, tex, csv or html"},
      {"W/md", "W/md needs the name of the file to write"},
      {"W", "Unknown table format \"\""},
      {"W/md rules.rvk", "A table is not written over a rule set, matrix or batch file"},
      {"W/html check.rvb", "A table is not written over a rule set, matrix or batch file"},
      {"W/tex phon.max", "A table is not written over a rule set, matrix or batch file"},
  };
  for (const Case& c : cases) {
    Session s;
    s.dir.WriteFile("RULES.RVK", "kept\r\n");
    s.Start();
    Enter(s, kRules);
    s.Line("<<#pad#");
    const auto before = s.dir.Files();
    EXPECT_FALSE(s.Line(c.line)) << c.line;
    EXPECT_GT(s.FindRow("Bad Parameters"), 0) << c.line << "\n" << s.ScreenText();
    EXPECT_GT(s.FindRow(c.shown), 0) << c.line << "\n" << s.ScreenText();
    EXPECT_EQ(s.dir.Files(), before) << c.line;
  }
}

TEST(TableCommand, AFileThatCannotBeWrittenShowsItsMessage) {
  Session s;
  std::filesystem::create_directory(s.dir.path() / "OUT.MD");
  s.Start();
  Enter(s, kRules);
  s.Line("<<#pad#");
  EXPECT_FALSE(s.Line("W/md out.md"));
  EXPECT_GT(s.FindRow("Transcription Error"), 0) << s.ScreenText();
  EXPECT_TRUE(std::filesystem::is_directory(s.dir.path() / "OUT.MD"));
  // The table is kept: written to another name, it is whole.
  EXPECT_TRUE(s.Line("W/md other.md"));
  EXPECT_NE(s.dir.ReadFile("OTHER.MD").find("#pet#"), std::string::npos);
}

// A session keeps the first 1000 derivations: W writes those and says so.
TEST(TableCommand, ASessionTableHoldsTheFirstThousandForms) {
  Session s({"L/LONG.RVB"});
  std::string batch;
  for (const std::string& l : kRules) batch += l + "\r\n";
  batch += "//residue check\r\n";
  for (int i = 0; i < 1002; ++i)
    batch += "<<#p" + std::to_string(i) + "d#\r\n=?#p" + std::to_string(i) + "t#\r\n";
  s.dir.WriteFile("LONG.RVB", batch);
  s.keys.TypeLine("W/csv long.csv");
  s.Run();
  const std::string csv = s.dir.ReadFile("LONG.CSV");
  const std::string header = csv.substr(0, csv.find("\r\n"));
  EXPECT_NE(header.find(",#p999d#"), std::string::npos) << header.substr(0, 80);
  EXPECT_EQ(header.find(",#p1000d#"), std::string::npos);
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 1000);
  EXPECT_GT(s.FindRow("Table of 1000 Forms Written to LONG.CSV."), 0) << s.ScreenText();
  EXPECT_GT(s.FindRow("The table holds only the first 1000 forms."), 0) << s.ScreenText();
}

// A listener after the table, to see what the recorder hands on.
struct Listener : DerivationEvents {
  bool detail = false;
  std::vector<std::string> forms;  // the form after each rule, as handed on
  void BaseFormRead(TextView) override {}
  void RuleApplied(int, TextView, TextView form) override { forms.push_back(Utf8FromText(form)); }
  bool WantsRuleDetail() const override { return detail; }
  void SurfaceForm(TextView, bool) override {}
};

// Rule texts and forms are asked for only while the table keeps its forms or the next
// listener wants them; the kept columns are the same either way.
TEST(TableCommand, RuleDetailIsAskedForOnlyWhileItIsKept) {
  for (bool next_detail : {false, true}) {
    Session s;
    s.Start();
    Enter(s, kRules);
    Listener next;
    next.detail = next_detail;
    TableRecorder recorder(s.in, &next, 2);
    s.in.derive.Events = &recorder;
    std::vector<bool> asked;
    for (const char* form : {"<<#pad#", "<<#kad#", "<<#sad#"}) {
      asked.push_back(recorder.WantsRuleDetail());
      s.Line(form);
    }
    s.in.derive.Events = nullptr;
    EXPECT_EQ(asked, (std::vector<bool>{true, true, next_detail})) << next_detail;
    EXPECT_EQ(recorder.WantsRuleDetail(), next_detail);
    EXPECT_EQ(recorder.Table().Write("csv").text,
              "Underlying form,#pad#,#kad#\r\n"
              "2: devoicing,#pat#,#kat#\r\n"
              "3: a --> e / __ t,#pet#,#ket#\r\n"
              "Surface form,#pet#,#ket#\r\n");
    // The next listener gets the forms it asked for, for the left-out form too.
    if (next_detail)
      EXPECT_EQ(next.forms,
                (std::vector<std::string>{"#pat#", "#pet#", "#kat#", "#ket#", "#sat#", "#set#"}));
    else
      EXPECT_EQ(next.forms, std::vector<std::string>(6));
  }
}

// The next listener gets the events of each form in order: the numbers of the statements
// that took effect come together, in order, between its base form and its surface form,
// whether the table keeps the form or is full, and also when some of them come as a run (as
// a derivation done ahead hands them on).
TEST(TableCommand, TheNextListenerGetsEachFormsNumbersInOrder) {
  struct Log : DerivationEvents {
    std::string events;
    void BaseFormRead(TextView base) override { events += "<<" + Utf8FromText(base); }
    void RuleApplied(int number, TextView, TextView) override {
      events += " " + std::to_string(number);
    }
    void RulesApplied(std::span<const int16_t> numbers) override {
      events += " [";
      for (const int16_t n : numbers) events += " " + std::to_string(n);
      events += " ]";
    }
    bool WantsRuleDetail() const override { return false; }
    void SurfaceForm(TextView form, bool) override { events += " =" + Utf8FromText(form) + ";"; }
  };
  for (const size_t limit : {size_t{0}, size_t{1}}) {
    Session s;
    s.Start();
    Enter(s, kRules);
    Log next;
    TableRecorder recorder(s.in, &next, limit);
    s.in.derive.Events = &recorder;
    for (const char* form : {"<<#pad#", "<<#kid#", "<<#pa#", "<<#sad#"}) s.Line(form);
    s.in.derive.Events = nullptr;
    EXPECT_EQ(next.events,
              "<<#pad# [ 2 3 ] =#pet#;<<#kid# [ 2 ] =#kit#;<<#pa# =#pa#;<<#sad# [ 2 3 ] =#set#;")
        << "limit " << limit;

    // Numbers that come as a run are handed on in their place among the others.
    next.events.clear();
    recorder.BaseFormRead(U"#x#");
    recorder.RuleApplied(2, {}, {});
    const int16_t run[] = {3, 2};
    recorder.RulesApplied(run);
    recorder.RuleApplied(3, {}, {});
    recorder.SurfaceForm(U"#y#", true);
    EXPECT_EQ(next.events,
              limit == 0 ? "<<#x# [ 2 3 2 3 ] =#y#;" : "<<#x# [ 2 ] [ 3 2 ] [ 3 ] =#y#;");
  }
}

// Derivations done ahead ask how many of those to come want rule detail: the columns the
// table still has room for, or all while the next listener wants detail.
TEST(TableCommand, DetailedDerivationsAreTheRoomLeftInTheTable) {
  struct Case {
    size_t limit;
    bool next_detail;
    std::vector<size_t> before_each;  // asked before each of three derivations, and after
  };
  const std::vector<Case> cases = {
      {2, false, {2, 1, 0, 0}},
      {5, false, {5, 4, 3, 2}},
      {2, true, {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX}},
      {0, false, {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX}},  // no limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.limit << " " << c.next_detail);
    Session s;
    s.Start();
    Enter(s, kRules);
    Listener next;
    next.detail = c.next_detail;
    TableRecorder recorder(s.in, &next, c.limit);
    s.in.derive.Events = &recorder;
    std::vector<size_t> asked;
    for (const char* form : {"<<#pad#", "<<#kad#", "<<#sad#"}) {
      asked.push_back(recorder.DetailedDerivations());
      s.Line(form);
    }
    asked.push_back(recorder.DetailedDerivations());
    s.in.derive.Events = nullptr;
    EXPECT_EQ(asked, c.before_each);
  }
}

// Each row is labelled by its statement as it stood when the rule applied, also after the
// rules have changed under the same numbers.
TEST(TableCommand, RowLabelsFollowChangedRules) {
  Session s;
  s.Start();
  TableRecorder recorder(s.in);
  s.in.derive.Events = &recorder;
  Enter(s, kRules);
  s.Line("<<#pad#");
  ClearRuleStore(s.in);
  Enter(s, {"[] final devoicing", "d --> t / __ #", "a --> o / __ t"});
  s.Line("<<#bad#");
  ClearRuleStore(s.in);
  Enter(s, {"d --> t / __ #", "[] lowering", "a --> o / __ t"});
  s.Line("<<#tad#");
  s.in.derive.Events = nullptr;
  // Statement 3 has a new text in the second derivation and a new remark before it in the
  // third.
  EXPECT_EQ(recorder.Table().Write("csv").text,
            "Underlying form,#pad#,#bad#,#tad#\r\n"
            "1: d --> t / __ #,\xe2\x80\x94,\xe2\x80\x94,#tat#\r\n"
            "2: devoicing,#pat#,\xe2\x80\x94,\xe2\x80\x94\r\n"
            "2: final devoicing,\xe2\x80\x94,#bat#,\xe2\x80\x94\r\n"
            "3: a --> e / __ t,#pet#,\xe2\x80\x94,\xe2\x80\x94\r\n"
            "3: a --> o / __ t,\xe2\x80\x94,#bot#,\xe2\x80\x94\r\n"
            "3: lowering,\xe2\x80\x94,\xe2\x80\x94,#tot#\r\n"
            "Surface form,#pet#,#bot#,#tot#\r\n");
}

}  // namespace
}  // namespace ravek
