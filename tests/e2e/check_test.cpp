// Checking an analysis from a script: the exit status of --check for each cause, the record
// formats read back by real parsers, rule statistics, and the changes since the last run.
// Every case runs build/ravek on its own files in a temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/harness.h"

extern char** environ;

namespace ravek {
namespace {

const std::string kRavek = std::string(RAVEK_BINARY_DIR) + "/ravek";

struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs ravek with the arguments in dir, no standard input; output kept apart in another
// folder so that the program never sees it.
Outcome RunRavek(const testing::TempDir& dir, const std::string& args) {
  testing::TempDir io;
  const std::string out = (io.path() / "out").string();
  const std::string err = (io.path() / "err").string();
  const std::string line = "cd '" + dir.path().string() + "' && timeout 60 " + kRavek + " " + args +
                           " </dev/null >'" + out + "' 2>'" + err + "'";
  Outcome r;
  const int st = std::system(line.c_str());
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.out = io.ReadFile("out");
  r.err = io.ReadFile("err");
  return r;
}

// Runs a shell command (a parser) in dir; its standard output and status.
Outcome RunTool(const testing::TempDir& dir, const std::string& command) {
  Outcome r;
  FILE* p = popen(("cd '" + dir.path().string() + "' && " + command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

bool HaveTool(const std::string& probe) {
  return std::system((probe + " >/dev/null 2>&1").c_str()) == 0;
}

// Lines joined with CR LF, as batch files are written.
std::string Dos(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Two rules and a rule that never applies; without a matrix the rules work on letters.
const std::vector<std::string> kRules = {"k --> g / a __", "a --> e / __ #", "z --> s",
                                         "// residue check"};

std::string ResidueFile(const std::vector<std::string>& pairs) {
  std::vector<std::string> lines = kRules;
  lines.insert(lines.end(), pairs.begin(), pairs.end());
  return Dos(lines);
}

const std::string kPassing = ResidueFile({"<<#aka#", "=?#age#", "<<#ko#", "=?#ko#"});
const std::string kFailing = ResidueFile({"<<#aka#", "=?#aka#", "<<#ko#", "=?#ko#"});

TEST(Check, ExitStatusForEachCause) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;
    std::string args;
    int status;
    std::string err;  // a text the reason on standard error must hold ("" for none)
  } cases[] = {
      {"every pair right", {{"T.RVB", kPassing}}, "--check T.RVB", 0, ""},
      {"residue", {{"T.RVB", kFailing}}, "--check T.RVB", 1, "T.RVB: Total Residue: 1 in 2"},
      {"options after the file", {{"T.RVB", kFailing}}, "T.RVB --check", 1, "Total Residue"},
      {"file not found", {}, "--check NONE.RVB", 2, "NONE.RVB: file not found"},
      {"file named in the batch file not found",
       {{"T.RVB",
         Dos({"L/MISSING.MAX", "k --> g / a __", "// residue check", "<<#aka#", "=?#aga#"})}},
       "--check T.RVB",
       2,
       "MISSING.MAX not found"},
      {"expected line missing",
       {{"T.RVB", ResidueFile({"<<#aka#", "<<#ko#", "=?#ko#"})}},
       "--check T.RVB",
       2,
       "unpaired"},
      {"\"=?\" without residue checking",
       {{"T.RVB", Dos({"k --> g / a __", "<<#aka#", "=?#aga#"})}},
       "--check T.RVB",
       2,
       "unpaired"},
      {"exit inside the residue file",
       {{"T.RVB", ResidueFile({"<<#aka#", "=?#age#", "X", "<<#ko#", "=?#ko#"})}},
       "--check T.RVB",
       2,
       "ended before the end of the file"},
      {"loop limit",
       {{"T.RVB", Dos({"[>", "a --> a a", "<]", "// residue check", "<<#a#", "=?#a#"})}},
       "--check T.RVB",
       2,
       "limit"},
      {"report cannot be written",
       {{"T.RVB", kPassing}, {"T.RES/x", ""}},
       "--check T.RVB",
       2,
       "could not be written"},
      {"statistics cannot be written",
       {{"T.RVB", kPassing}, {"T.STA/x", ""}},
       "--check T.RVB",
       2,
       "cannot write T.STA"},
      {"worst of several: residue",
       {{"A.RVB", kPassing}, {"B.RVB", kFailing}},
       "--check A.RVB B.RVB",
       1,
       "B.RVB: Total Residue"},
      {"worst of several: missing",
       {{"B.RVB", kFailing}},
       "--check B.RVB NONE.RVB",
       2,
       "NONE.RVB: file not found"},
      {"ordinary run keeps status 0", {{"T.RVB", kFailing}}, "L/T.RVB X", 0, ""},
      {"unknown option", {}, "--frobnicate L/T.RVB", 2, "unknown option --frobnicate"},
      {"unknown format",
       {{"T.RVB", kPassing}},
       "--check --format xml T.RVB",
       2,
       "unknown format \"xml\""},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    for (const auto& [name, bytes] : c.files) {
      std::filesystem::create_directories((dir.path() / name).parent_path());
      if (!name.ends_with("/x")) dir.WriteFile(name, bytes);
    }
    Outcome r = RunRavek(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err << r.out;
    if (c.err.empty())
      EXPECT_EQ(r.err, "") << c.name;
    else
      EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << "\n" << r.err;
  }
}

TEST(Check, TextFormatIsTheScreenOnStandardOutput) {
  testing::TempDir dir;
  dir.WriteFile("T.RVB", kFailing);
  Outcome r = RunRavek(dir, "--check T.RVB");
  EXPECT_NE(r.out.find("Type ? for help"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Res: * #age#"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Res: Total Residue: 1 in 2"), std::string::npos) << r.out;
  // The report keeps its form: no statistics and no changes in it.
  const std::string res = dir.ReadFile("T.RES");
  EXPECT_NE(res.find("Total Residue: 1 in 2"), std::string::npos) << res;
  EXPECT_EQ(res.find("statistics"), std::string::npos) << res;
}

TEST(Check, InterruptEndsTheRunWithStatusTwo) {
  testing::TempDir dir;
  std::vector<std::string> pairs;
  for (int k = 0; k < 200000; ++k) {
    pairs.push_back("<<#aka#");
    pairs.push_back("=?#age#");
  }
  dir.WriteFile("BIG.RVB", ResidueFile(pairs));
  testing::TempDir io;
  const std::string out = (io.path() / "out").string();
  const std::string err = (io.path() / "err").string();
  // The records are written as the pairs are checked: once the first is there, the run is
  // under way and far from its end.
  const std::string line = "cd '" + dir.path().string() + "' && exec " + kRavek +
                           " --check --format json BIG.RVB </dev/null >'" + out + "' 2>'" + err +
                           "'";
  const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  bool started = false;
  for (int k = 0; k < 2000 && !started; ++k) {
    started = io.ReadFile("out").find("\"pair\"") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(started);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 2);
  EXPECT_NE(io.ReadFile("err").find("BIG.RVB: interrupted"), std::string::npos)
      << io.ReadFile("err").substr(0, 2000);
  EXPECT_EQ(io.ReadFile("out").find("\"total\""), std::string::npos);
  // The forms written so far were for a next run that the interrupt called off.
  EXPECT_FALSE(dir.Has("BIG.PR$"));
  EXPECT_FALSE(dir.Has("BIG.PRV"));
}

// Reads every line of the named file as JSON (one object per line) or the whole file as
// TSV and prints each record with its fields' Python values, so that types show too.
constexpr const char* kReader = R"(import csv, json, sys
kind, name = sys.argv[1], sys.argv[2]
if kind == "json":
    for line in open(name, encoding="utf-8"):
        obj = json.loads(line)
        assert isinstance(obj, dict)
        print(obj.pop("record"), " ".join(f"{k}={obj[k]!r}" for k in sorted(obj)))
else:
    for row in csv.reader(open(name, encoding="utf-8", newline=""), delimiter="\t", quoting=csv.QUOTE_NONE):
        print(row)
)";

// The records as the reader prints them; a failure when they do not parse.
std::string ReadBack(const testing::TempDir& dir, const std::string& kind,
                     const std::string& records) {
  dir.WriteFile("reader.py", kReader);
  dir.WriteFile("records", records);
  Outcome parsed = RunTool(dir, "python3 reader.py " + kind + " records");
  EXPECT_EQ(parsed.status, 0) << parsed.out << records;
  return parsed.out;
}

TEST(Check, JsonAndTsvRecordsParseBack) {
  if (!HaveTool("python3 --version")) GTEST_SKIP() << "python3 is not installed";
  testing::TempDir dir;
  // "ä" is byte 132 in the batch file and must come out as UTF-8; quote and backslash are
  // escaped.
  dir.WriteFile("T.RVB", ResidueFile({"<<#aka\x84#", "=?#aga\x84#", "<<#aka#", "=?#aka#",
                                      "<<#\"a\\k#", "=?#\"a\\k#"}));
  Outcome json = RunRavek(dir, "--format json --check T.RVB");
  EXPECT_EQ(json.status, 1);
  // Standard output holds the records alone; the screen went to standard error.
  EXPECT_NE(json.err.find("Type ? for help"), std::string::npos);
  EXPECT_EQ(ReadBack(dir, "json", json.out),
            "pair base='#akaä#' derived='#agaä#' expected='#agaä#' file='T.RVB' line=5 "
            "pass=True\n"
            "pair base='#aka#' derived='#age#' expected='#aka#' file='T.RVB' line=7 pass=False\n"
            "pair base='#\"a\\\\k#' derived='#\"a\\\\k#' expected='#\"a\\\\k#' file='T.RVB' "
            "line=9 pass=True\n"
            "total file='T.RVB' forms=3 residue=1\n"
            "rule applications=2 file='T.RVB' forms=2 number=1 text='k --> g / a __'\n"
            "rule applications=1 file='T.RVB' forms=1 number=2 text='a --> e / __ #'\n"
            "unused applications=0 file='T.RVB' forms=0 number=3 text='z --> s'\n");

  Outcome tsv = RunRavek(dir, "--format tsv --check T.RVB");
  EXPECT_EQ(tsv.status, 1);
  EXPECT_EQ(ReadBack(dir, "tsv", tsv.out),
            "['pair', 'T.RVB', '5', '#akaä#', '#agaä#', '#agaä#', 'pass']\n"
            "['pair', 'T.RVB', '7', '#aka#', '#aka#', '#age#', 'fail']\n"
            "['pair', 'T.RVB', '9', '#\"a\\\\\\\\k#', '#\"a\\\\\\\\k#', '#\"a\\\\\\\\k#', 'pass']\n"
            "['total', 'T.RVB', '1', '3']\n"
            "['rule', 'T.RVB', '1', '2', '2', 'k --> g / a __']\n"
            "['rule', 'T.RVB', '2', '1', '1', 'a --> e / __ #']\n"
            "['unused', 'T.RVB', '3', '0', '0', 'z --> s']\n");
}

TEST(Check, JsonDerivationsOutsideResidueChecking) {
  if (!HaveTool("python3 --version")) GTEST_SKIP() << "python3 is not installed";
  testing::TempDir dir;
  // A rule with a continuation line: its text holds both lines.
  dir.WriteFile(
      "R.RVB", Dos({"[>", "k --> g / a __", "<]", "o --> u / __ {| k |}", "             {| t |}"}));
  Outcome r = RunRavek(dir, "--format json L/R.RVB \"<<akaka\" \"<<o\" \"<<ot\" X");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBack(dir, "json", r.out),
            "derivation base='akaka' completed=True rules=[{'number': 2, 'text': 'k --> g / a "
            "__', 'form': 'agaka'}, {'number': 2, 'text': 'k --> g / a __', 'form': 'agaga'}] "
            "surface='agaga'\n"
            "derivation base='o' completed=True rules=[] surface='o'\n"
            "derivation base='ot' completed=True rules=[{'number': 4, 'text': 'o --> u / __ {| k "
            "|}\\n             {| t |}', 'form': 'ut'}] surface='ut'\n");
}

TEST(Check, TapIsReadByProve) {
  if (!HaveTool("prove --version")) GTEST_SKIP() << "prove is not installed";
  testing::TempDir dir;
  dir.WriteFile("P.RVB", kPassing);
  dir.WriteFile("F.RVB", kFailing);
  Outcome pass = RunRavek(dir, "--check --format tap P.RVB");
  Outcome fail = RunRavek(dir, "--check F.RVB P.RVB --format=tap");
  EXPECT_EQ(pass.status, 0);
  EXPECT_EQ(fail.status, 1);
  dir.WriteFile("pass.tap", pass.out);
  dir.WriteFile("fail.tap", fail.out);
  Outcome good = RunTool(dir, "prove -e cat pass.tap");
  EXPECT_EQ(good.status, 0) << good.out << pass.out;
  Outcome bad = RunTool(dir, "prove -e cat fail.tap");
  EXPECT_NE(bad.status, 0) << bad.out;
  // One numbered test per pair over both files, the first pair of F.RVB failing.
  EXPECT_NE(bad.out.find("Failed 1/4 subtests"), std::string::npos) << bad.out << fail.out;
  EXPECT_NE(bad.out.find("Failed test:  1\n"), std::string::npos) << bad.out;
}

TEST(Check, RuleStatisticsCountedByHand) {
  testing::TempDir dir;
  // The loop applies rule 2 twice to #akaka# (agaka, then agaga); rule 4 applies to the
  // final a of two forms; rule 5 never applies. Statements 1 and 3 are the loop's bounds.
  dir.WriteFile("S.RVB",
                Dos({"[>", "k --> g / a __", "<]", "a --> e / __ #", "z --> s", "// residue check",
                     "<<#akaka#", "=?#agage#", "<<#ka#", "=?#ke#", "<<#tok#", "=?#tok#"}));
  Outcome r = RunRavek(dir, "--check S.RVB --stats");
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  const std::string expected =
      "Rule statistics: S.RVB, 3 forms\r\n"
      "  2: applied 2 times in 1 form: k --> g / a __\r\n"
      "  4: applied 2 times in 2 forms: a --> e / __ #\r\n"
      "Never applied:\r\n"
      "  5: z --> s\r\n";
  EXPECT_EQ(dir.ReadFile("S.STA"), expected);
  // On the screen after the totals, under --stats only.
  const size_t total = r.out.find("Res: Total Residue: 0 in 3");
  const size_t stats = r.out.find("Res:   2: applied 2 times in 1 form: k --> g / a __");
  ASSERT_NE(total, std::string::npos) << r.out;
  EXPECT_NE(stats, std::string::npos) << r.out;
  EXPECT_GT(stats, total);
  EXPECT_NE(r.out.find("Res:   5: z --> s"), std::string::npos) << r.out;
  Outcome plain = RunRavek(dir, "--check S.RVB");
  EXPECT_EQ(plain.out.find("applied 2 times"), std::string::npos) << plain.out;
}

TEST(Check, KeptFormsAreUtf8AndEarlierCodePageOnesStillCompare) {
  testing::TempDir dir;
  dir.WriteFile("U.RVB", Dos({"a --> \x84 / k __", "// residue check", "<<#ka#", "=?#k\x84#"}));
  Outcome first = RunRavek(dir, "--check U.RVB");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(dir.ReadFile("U.PRV"), Dos({"<<#ka#", "=?#k\xC3\xA4#"}));
  // A file the last version wrote in code page 437 means the same forms: no change...
  dir.WriteFile("U.PRV", Dos({"<<#ka#", "=?#k\x84#"}));
  Outcome same = RunRavek(dir, "--check U.RVB");
  EXPECT_EQ(same.out.find("Changed"), std::string::npos) << same.out;
  // ...while another form there is one.
  dir.WriteFile("U.PRV", Dos({"<<#ka#", "=?#ka#"}));
  Outcome changed = RunRavek(dir, "--check U.RVB");
  EXPECT_NE(changed.out.find("Res: Changed <<#ka#"), std::string::npos) << changed.out;
}

// The forms of a run go to a temporary file that takes NAME.PRV's place at the end; when
// it cannot, the run fails, and neither the temporary file nor a half-written one is left.
TEST(Check, FormsForTheNextRunThatCannotBeWrittenFailTheRun) {
  testing::TempDir dir;
  dir.WriteFile("C.RVB", Dos({"k --> g / a __", "// residue check", "<<#aka#", "=?#aga#"}));
  std::filesystem::create_directory(dir.path() / "C.PRV");
  const Outcome r = RunRavek(dir, "--check C.RVB");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("cannot write C.PRV"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "C.PRV"));
  EXPECT_FALSE(dir.Has("C.PR$"));
  std::filesystem::remove(dir.path() / "C.PRV");
  EXPECT_EQ(RunRavek(dir, "--check C.RVB").status, 0);
  EXPECT_EQ(dir.ReadFile("C.PRV"), Dos({"<<#aka#", "=?#aga#"}));
  EXPECT_FALSE(dir.Has("C.PR$"));
}

TEST(Check, ChangesSinceTheLastRun) {
  testing::TempDir dir;
  auto write = [&](const std::string& rule) {
    dir.WriteFile("C.RVB", Dos({rule, "// residue check", "<<#aka#", "=?#aga#", "<<#ako#",
                                "=?#ago#", "<<#oko#", "=?#oko#"}));
  };
  write("k --> g / a __");
  Outcome first = RunRavek(dir, "--check C.RVB");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out.find("Changed"), std::string::npos) << first.out;
  EXPECT_EQ(dir.ReadFile("C.PRV"),
            Dos({"<<#aka#", "=?#aga#", "<<#ako#", "=?#ago#", "<<#oko#", "=?#oko#"}));

  // The rule now needs an a after the k: #ako# is no longer voiced.
  write("k --> g / a __ a");
  Outcome second = RunRavek(dir, "--check C.RVB");
  EXPECT_EQ(second.status, 1);
  const size_t change =
      second.out.find("Res: Changed <<#ako#\nRes:   #ago# -> #ako# (right to wrong)\n");
  const size_t total = second.out.find("Res: Total Residue: 1 in 3");
  ASSERT_NE(change, std::string::npos) << second.out;
  ASSERT_NE(total, std::string::npos) << second.out;
  EXPECT_LT(change, total);
  EXPECT_EQ(second.out.find("Changed <<#aka#"), std::string::npos) << second.out;
  EXPECT_EQ(dir.ReadFile("C.RES").find("Changed"), std::string::npos);

  // Back again, in a machine format: the pair went from wrong to right.
  write("k --> g / a __");
  Outcome third = RunRavek(dir, "--check --format tsv C.RVB");
  EXPECT_EQ(third.status, 0);
  EXPECT_NE(third.out.find("change\tC.RVB\t5\t#ako#\t#ako#\t#ago#\twrong to right\n"),
            std::string::npos)
      << third.out;
  // Unchanged since then: nothing to report.
  Outcome fourth = RunRavek(dir, "--check --format tsv C.RVB");
  EXPECT_EQ(fourth.out.find("change\t"), std::string::npos) << fourth.out;
}

// Distinct base forms that neither rule of the runs below touches (no k, no final a).
std::string PlainBase(int n) {
  const std::string consonants = "bdfmnprst";
  std::string w = "#";
  for (int k = 0; k < 4; ++k, n /= 9) {
    w += consonants[n % 9];
    w += 'o';
  }
  return w + "#";
}

// A residue file of the pairs (base, expected) under one rule.
std::string PairsFile(const std::string& rule,
                      const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::vector<std::string> lines = {rule, "a --> e / __ #", "// residue check"};
  for (const auto& [base, expected] : pairs) {
    lines.push_back("<<" + base);
    lines.push_back("=?" + expected);
  }
  return Dos(lines);
}

// The changes shown on the screen: each "Changed" line with the line after it.
std::vector<std::string> ShownChanges(const std::string& screen) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < screen.size()) {
    size_t end = screen.find('\n', pos);
    if (end == std::string::npos) end = screen.size();
    std::string line = screen.substr(pos, end - pos);
    pos = end + 1;
    // The count of forms checked is overwritten on the same row.
    const size_t cr = line.rfind('\r');
    if (cr != std::string::npos) line.erase(0, cr + 1);
    lines.push_back(line);
  }
  std::vector<std::string> shown;
  for (size_t k = 0; k + 1 < lines.size(); ++k)
    if (lines[k].starts_with("Res: Changed ")) {
      shown.push_back(lines[k]);
      shown.push_back(lines[k + 1]);
    }
  return shown;
}

// Between the runs the rule changes so that #aka# (and it alone) derives another form; the
// pairs are edited around it. Each pair is compared with its own form of the last run
// wherever it now stands, unless it moved further than the comparison looks.
TEST(Check, ChangesFollowThePairsAcrossInsertionsRemovalsAndMoves) {
  const std::pair<std::string, std::string> aka = {"#aka#", "#age#"};
  std::vector<std::pair<std::string, std::string>> plain;
  for (int n = 0; n < 1100; ++n) plain.push_back({PlainBase(n), PlainBase(n)});
  // The plain pairs with #aka# at position at.
  auto with_aka = [&](std::vector<std::pair<std::string, std::string>> pairs, size_t at) {
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(at), aka);
    return pairs;
  };
  auto inserted = plain;
  inserted.insert(inserted.begin() + 10, {"#tutu#", "#tutu#"});
  auto removed = plain;
  removed.erase(removed.begin() + 10);
  const std::vector<std::string> changed = {"Res: Changed <<#aka#",
                                            "Res:   #age# -> #axe# (right to wrong)"};
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> first, second;
    std::vector<std::string> shown;
  } cases[] = {
      {"only the derivation changed", with_aka(plain, 500), with_aka(plain, 500), changed},
      {"a pair inserted before it", with_aka(plain, 500), with_aka(inserted, 501), changed},
      {"a pair removed before it", with_aka(plain, 500), with_aka(removed, 499), changed},
      {"the pair moved a little", with_aka(plain, 0), with_aka(plain, 600), changed},
      {"the pair moved back a little", with_aka(plain, 600), with_aka(plain, 0), changed},
      {"the pair moved beyond the window: new", with_aka(plain, 0), with_aka(plain, 1100), {}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.WriteFile("C.RVB", PairsFile("k --> g / a __", c.first));
    const Outcome first = RunRavek(dir, "--check C.RVB");
    EXPECT_EQ(first.status, 0) << c.name << first.err;
    // #aka# now gives #axe#: residue, and a change wherever it is found.
    dir.WriteFile("C.RVB", PairsFile("k --> x / a __", c.second));
    const Outcome r = RunRavek(dir, "--check C.RVB");
    EXPECT_EQ(r.status, 1) << c.name << r.err;
    EXPECT_NE(r.out.find("Res: Total Residue: 1 in " + std::to_string(c.second.size())),
              std::string::npos)
        << c.name;
    EXPECT_EQ(ShownChanges(r.out), c.shown) << c.name;
  }
}

// Base forms each of which the rule voices (under "k --> g") or not (under "k --> x").
std::vector<std::pair<std::string, std::string>> VoicedPairs(int count) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int n = 0; n < count; ++n) {
    const std::string stem = PlainBase(n).substr(0, 9);
    pairs.push_back({stem + "aka#", stem + "age#"});
  }
  return pairs;
}

// More changes than are held in memory: the rest go to a temporary file as they are found
// (or, when it cannot be made, are held after all). Every one is shown and recorded, in
// order, and no temporary file stays behind.
TEST(Check, ManyChangesAreAllReportedInOrder) {
  const auto pairs = VoicedPairs(600);
  std::vector<std::string> shown, records;
  for (size_t n = 0; n < pairs.size(); ++n) {
    const auto& [base, voiced] = pairs[n];
    const std::string plain = base.substr(0, 10) + "xe#";
    shown.push_back("Res: Changed <<" + base);
    shown.push_back("Res:   " + voiced + " -> " + plain + " (right to wrong)");
    records.push_back("change\tC.RVB\t" + std::to_string(4 + 2 * n) + "\t" + base + "\t" + voiced +
                      "\t" + plain + "\tright to wrong");
  }
  for (const bool obstacle : {false, true}) {
    testing::TempDir dir;
    dir.WriteFile("C.RVB", PairsFile("k --> g / a __", pairs));
    EXPECT_EQ(RunRavek(dir, "--check C.RVB").status, 0);
    if (obstacle) std::filesystem::create_directory(dir.path() / "C.CH$");
    dir.WriteFile("C.RVB", PairsFile("k --> x / a __", pairs));
    const Outcome r = RunRavek(dir, "--check --format tsv C.RVB");
    EXPECT_EQ(r.status, 1) << obstacle << r.err;
    EXPECT_EQ(ShownChanges(r.err), shown) << obstacle;
    std::vector<std::string> got;
    for (size_t pos = 0; (pos = r.out.find("change\t", pos)) != std::string::npos;) {
      const size_t end = r.out.find('\n', pos);
      got.push_back(r.out.substr(pos, end - pos));
      pos = end;
    }
    EXPECT_EQ(got, records) << obstacle;
    EXPECT_EQ(std::filesystem::is_directory(dir.path() / "C.CH$"), obstacle);
    EXPECT_FALSE(dir.Has("C.PR$"));
    if (!obstacle) {
      EXPECT_FALSE(dir.Has("C.CH$"));
    }
  }
}

// A run cut off part way (with enough changes that both temporary files are in use) leaves
// neither temporary file, and the forms of the last finished run stay as they were.
TEST(Check, RunCutOffLeavesNoTemporaryFilesAndTheLastFormsIntact) {
  const auto pairs = VoicedPairs(300);
  const struct Case {
    std::string name;
    std::vector<std::string> tail;  // after the pairs
  } cases[] = {
      {"exit inside the residue file", {"X", "<<#bo#", "=?#bo#"}},
      {"unpaired line", {"<<#bo#", "<<#do#", "=?#do#"}},
      {"file named inside it missing", {"L/MISSING.MAX", "<<#bo#", "=?#bo#"}},
      {"restart inside it", {"///", "<<#bo#", "=?#bo#"}},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.WriteFile("C.RVB", PairsFile("k --> g / a __", pairs));
    EXPECT_EQ(RunRavek(dir, "--check C.RVB").status, 0) << c.name;
    const std::string kept = dir.ReadFile("C.PRV");
    std::string second = PairsFile("k --> x / a __", pairs);
    for (const std::string& line : c.tail) second += line + "\r\n";
    dir.WriteFile("C.RVB", second);
    const Outcome r = RunRavek(dir, "--check C.RVB");
    EXPECT_EQ(r.status, 2) << c.name << r.err;
    EXPECT_EQ(dir.ReadFile("C.PRV"), kept) << c.name;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : dir.Files()) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"C.PRV", "C.RES", "C.RVB", "C.STA"})) << c.name;
  }
}

// Temporary files that a killed program left are started afresh by the next run: none of
// their text gets into its changes or its kept forms.
TEST(Check, TemporaryFilesOfAKilledRunAreStartedAfresh) {
  const auto pairs = VoicedPairs(300);
  testing::TempDir dir;
  dir.WriteFile("C.RVB", PairsFile("k --> g / a __", pairs));
  EXPECT_EQ(RunRavek(dir, "--check C.RVB").status, 0);
  dir.WriteFile("C.PR$", Dos({"<<#junk#", "=?#junk#"}));
  dir.WriteFile("C.CH$", Dos({"3 1", "#junk#", "#junk#", "#junk#", "#old#"}));
  dir.WriteFile("C.RVB", PairsFile("k --> x / a __", pairs));
  const Outcome r = RunRavek(dir, "--check C.RVB");
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> shown, kept;
  for (const auto& [base, voiced] : pairs) {
    const std::string plain = base.substr(0, 10) + "xe#";
    shown.push_back("Res: Changed <<" + base);
    shown.push_back("Res:   " + voiced + " -> " + plain + " (right to wrong)");
    kept.push_back("<<" + base);
    kept.push_back("=?" + plain);
  }
  EXPECT_EQ(ShownChanges(r.out), shown);
  EXPECT_EQ(dir.ReadFile("C.PRV"), Dos(kept));
  EXPECT_FALSE(dir.Has("C.PR$"));
  EXPECT_FALSE(dir.Has("C.CH$"));
}

// The table of a residue file: a remark names rule 2 (and brings every TeX special along),
// rule 4 is labelled by its remark too, one pair is marked. "@" stands for the long dash.
const std::string kTableBatch =
    Dos({"[] devoicing", "d --> t / __ #", "[] 50% & more_{}", "a --> e / __ t", "//residue check",
         "<<#pad#", "=?#pet#", "<<#kid#", "=?#kid#", "<<#ta#", "=?#ta#"});

std::string WithDashes(std::string text) {
  for (size_t p; (p = text.find('@')) != std::string::npos;) text.replace(p, 1, "\u2014");
  return text;
}

TEST(Table, EachFormatOnStandardOutputAlone) {
  const std::pair<const char*, std::string> cases[] = {
      {"md",
       "| Underlying form    | #pad# | #kid#                    | #ta# |\n"
       "|--------------------|-------|--------------------------|------|\n"
       "| 2: devoicing       | #pat# | #kit#                    | @    |\n"
       "| 4: 50% \\& more\\_{} | #pet# | @                        | @    |\n"
       "| Surface form       | #pet# | \\*#kit# (expected #kid#) | #ta# |\n"},
      {"tex",
       "% Derivation table (UTF-8; for XeLaTeX or LuaLaTeX)\n"
       "\\begin{tabular}{l|lll}\n"
       "Underlying form & \\#pad\\# & \\#kid\\# & \\#ta\\# \\\\\n"
       "\\hline\n"
       "2: devoicing & \\#pat\\# & \\#kit\\# & @ \\\\\n"
       "4: 50\\% \\& more\\_\\{\\} & \\#pet\\# & @ & @ \\\\\n"
       "\\hline\n"
       "Surface form & \\#pet\\# & *\\#kit\\# (expected \\#kid\\#) & \\#ta\\# \\\\\n"
       "\\end{tabular}\n"},
      {"csv",
       "Underlying form,#pad#,#kid#,#ta#\r\n"
       "2: devoicing,#pat#,#kit#,@\r\n"
       "4: 50% & more_{},#pet#,@,@\r\n"
       "Surface form,#pet#,*#kit# (expected #kid#),#ta#\r\n"},
      {"HTML",
       "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<title>Derivations</title>\n<style>\n"
       "table { border-collapse: collapse; }\n"
       "th, td { border: 1px solid; padding: 0.2em 0.6em; text-align: left; }\n"
       "</style>\n</head>\n<body>\n<table>\n<thead>\n"
       "<tr><th scope=\"col\">Underlying form</th><th scope=\"col\">#pad#</th>"
       "<th scope=\"col\">#kid#</th><th scope=\"col\">#ta#</th></tr>\n"
       "</thead>\n<tbody>\n"
       "<tr><th scope=\"row\">2: devoicing</th><td>#pat#</td><td>#kit#</td><td>@</td></tr>\n"
       "<tr><th scope=\"row\">4: 50% &amp; more_{}</th><td>#pet#</td><td>@</td><td>@</td></tr>\n"
       "</tbody>\n<tbody>\n"
       "<tr><th scope=\"row\">Surface form</th><td>#pet#</td>"
       "<td>*#kit# (expected #kid#)</td><td>#ta#</td></tr>\n"
       "</tbody>\n</table>\n</body>\n</html>\n"},
  };
  for (const auto& [format, expected] : cases) {
    testing::TempDir dir;
    dir.WriteFile("T.RVB", kTableBatch);
    const Outcome r = RunRavek(dir, std::string("--table ") + format + " T.RVB");
    // The status is the check's: one pair is residue.
    EXPECT_EQ(r.status, 1) << format << "\n" << r.err;
    EXPECT_EQ(r.out, WithDashes(expected)) << format;
    EXPECT_NE(r.err.find("Total Residue: 1 in 3"), std::string::npos) << format << r.err;
  }
}

// The whole table, however long: the limit of a session's table does not apply.
TEST(Table, KeepsEveryFormOfALongBatchFile) {
  std::vector<std::string> lines = {"d --> t / __ #", "//residue check"};
  for (int i = 0; i < 1005; ++i) {
    lines.push_back("<<#a" + std::to_string(i) + "d#");
    lines.push_back("=?#a" + std::to_string(i) + "t#");
  }
  testing::TempDir dir;
  dir.WriteFile("T.RVB", Dos(lines));
  const Outcome r = RunRavek(dir, "--table csv T.RVB");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string header = r.out.substr(0, r.out.find("\r\n"));
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 1005) << header.substr(0, 80);
  EXPECT_NE(header.find(",#a1004d#"), std::string::npos);
}

TEST(Table, BadInputGivesStatusTwoAndNothingOnStandardOutput) {
  struct Case {
    const char* args;
    const char* batch;  // T.RVB, nullptr for none
    const char* err;
  };
  const std::string no_forms = Dos({"a --> e / __ t"});
  const Case cases[] = {
      {"--table rtf T.RVB", kTableBatch.c_str(), "unknown table format \"rtf\""},
      {"--table", kTableBatch.c_str(), "--table needs a value"},
      {"--table md", nullptr, "--table needs one batch file"},
      {"--table md T.RVB --format json", kTableBatch.c_str(), "takes no --format"},
      {"--table csv T.RVB", no_forms.c_str(), "No derivations to write"},
      {"--table md NONE.RVB", nullptr, "No derivations to write"},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    if (c.batch) dir.WriteFile("T.RVB", c.batch);
    const Outcome r = RunRavek(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
  }
  // A table that cannot be written.
  testing::TempDir dir;
  dir.WriteFile("T.RVB", kTableBatch);
  // Standard error comes back through the pipe; the screen goes with it.
  const Outcome full = RunTool(dir, "{ " + kRavek + " --table md T.RVB >/dev/full; }");
  EXPECT_EQ(full.status, 2);
  EXPECT_NE(full.out.find("cannot write the table to standard output"), std::string::npos);
}

// Records that cannot be written make the run fail, whichever way it was started.
TEST(Check, RecordsThatCannotBeWrittenFailTheRun) {
  struct Case {
    const char* args;
    int status;
  };
  const Case cases[] = {
      {"--format json --check T.RVB", 2},
      {"--format tap --check T.RVB", 2},
      {"--format tsv L/T.RVB X", 1},
      {"--format json \"<<#pad#\" X", 1},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    dir.WriteFile("T.RVB", kTableBatch);
    const Outcome r = RunTool(dir, "{ " + kRavek + " " + c.args + " </dev/null >/dev/full; }");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("cannot write the records to standard output"), std::string::npos)
        << c.args << "\n"
        << r.out;
  }
}

TEST(Table, CsvAndHtmlReadBackByRealParsers) {
  if (!HaveTool("python3 -c 'import csv, html.parser'")) GTEST_SKIP() << "no python3";
  testing::TempDir dir;
  dir.WriteFile("T.RVB", kTableBatch);
  for (const char* format : {"csv", "html"}) {
    const Outcome r = RunRavek(dir, std::string("--table ") + format + " T.RVB");
    dir.WriteFile(std::string("t.") + format, r.out);
  }
  const std::string script =
      "import csv, html.parser\n"
      "rows = list(csv.reader(open('t.csv', newline='', encoding='utf-8')))\n"
      "class P(html.parser.HTMLParser):\n"
      "    def __init__(self):\n"
      "        super().__init__(); self.rows = []; self.cell = None\n"
      "    def handle_starttag(self, tag, attrs):\n"
      "        if tag == 'tr': self.rows.append([])\n"
      "        if tag in ('td', 'th'): self.cell = ''\n"
      "    def handle_endtag(self, tag):\n"
      "        if tag in ('td', 'th'): self.rows[-1].append(self.cell); self.cell = None\n"
      "    def handle_data(self, data):\n"
      "        if self.cell is not None: self.cell += data\n"
      "p = P(); p.feed(open('t.html', encoding='utf-8').read())\n"
      "assert rows == p.rows, (rows, p.rows)\n"
      "print(rows[2][0], '|', rows[3][2])\n";
  dir.WriteFile("parse.py", script);
  const Outcome r = RunTool(dir, "python3 parse.py");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "4: 50% & more_{} | *#kit# (expected #kid#)\n");
}

}  // namespace
}  // namespace ravek
