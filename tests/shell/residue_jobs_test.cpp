// A residue check derived ahead on several threads shows and writes exactly what the check
// derived one form after another shows and writes: the screen line by line, every file of
// the folder (report, statistics, kept forms), the records, and the status. Each case runs
// with one job and with four, in fresh folders; with one job also with the numbers of the
// statements that took effect handed to the listeners one by one instead of once per form.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/plain_io.h"
#include "shell/main_loop.h"
#include "shell/run_report.h"
#include "support/harness.h"

namespace ravek {
namespace {

struct Outcome {
  int status = -1;
  int check_status = -1;
  std::string screen;
  std::string records;
  std::map<std::string, std::string> files;
};

struct Case {
  Case(const char* n, std::vector<std::string> b, const char* s, int r = 1, int after = -1,
       std::string k = "", bool t = false)
      : name(n),
        batch(std::move(b)),
        shows(s),
        interrupt_after(after),
        keys(std::move(k)),
        runs(r),
        table(t) {}
  const char* name;
  std::vector<std::string> batch;
  const char* shows;  // on the screen, whatever the number of jobs
  // Polls of the keyboard answered "no key" before a key is waiting (-1: never), and the
  // keys then typed.
  int interrupt_after;
  std::string keys;
  int runs;  // the batch file loaded this many times, one run after the other
  // The session's table of derivations listens first (with rule texts and forms while it
  // keeps them), and the records after it; else the records alone.
  bool table;
};

// Without the lines that differ from run to run in any case: the free space of the drive
// (the real disk's, which moves while files are written) and the time of day in a report's
// stamp line.
std::string WithoutClockLines(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line))
    if (line.find("(Drive C:") == std::string::npos && !line.starts_with("-*- Date:"))
      out += line + "\n";
  return out;
}

// Where two texts part, with a little of each from there (a whole screen or file would
// drown the failure report).
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t k = 0;
  while (k < a.size() && k < b.size() && a[k] == b[k]) ++k;
  if (k == a.size() && k == b.size()) return "";
  const size_t from = k < 40 ? 0 : k - 40;
  return "at byte " + std::to_string(k) + ":\n[" + a.substr(from, 120) + "]\n[" +
         b.substr(from, 120) + "]";
}

Outcome RunCase(const Case& c, int jobs, bool numbers_per_form = true) {
  std::vector<std::string> args;
  for (int r = 0; r < c.runs; ++r) args.push_back("L/TEST.RVB");
  testing::Session s(args);
  std::string text;
  for (const std::string& l : c.batch) text += l + "\r\n";
  s.dir.WriteFile("TEST.RVB", text);
  if (c.interrupt_after >= 0) s.keys.SetKeysWaiting(true, c.interrupt_after);
  s.keys.Type(c.keys);
  s.keys.Type("n");  // the exit's "Rules Edited But Not Saved. Save?"
  std::ostringstream screen, records;
  PlainOutput output(screen);
  RunReport report(ReportFormat::Json, &records, true, true);
  report.BeginFile();
  s.in.screen.SetObserver(&output);
  s.in.report = &report;
  if (c.table)
    s.in.table.SetNext(&report);
  else
    s.in.derive.Events = &report;
  s.in.jobs = jobs;
  s.in.derive.NumbersPerForm = numbers_per_form;
  Outcome o;
  o.status = s.Run();
  output.Finish(s.in.screen);
  s.in.screen.SetObserver(nullptr);
  report.Finish();
  o.check_status = report.WorstStatus();
  o.screen = WithoutClockLines(screen.str());
  o.records = records.str();
  o.files = s.dir.Files();
  for (auto& [name, bytes] : o.files)
    if (name.ends_with(".RES")) bytes = WithoutClockLines(bytes);
  return o;
}

// n pairs of base forms over "abcx", each expected as its base form with "ca" read "cb":
// right for many, wrong for the others.
std::vector<std::string> Pairs(int n, int seed) {
  std::vector<std::string> lines;
  unsigned x = static_cast<unsigned>(seed);
  for (int k = 0; k < n; ++k) {
    std::string base;
    const int length = 2 + k % 6;
    for (int p = 0; p < length; ++p) {
      x = x * 1103515245u + 12345u;
      base.push_back("abcx"[(x >> 16) % 4]);
    }
    std::string expected = base;
    for (size_t p = 1; p < expected.size(); ++p)
      if (expected[p] == 'a' && expected[p - 1] == 'c') expected[p] = 'b';
    lines.push_back("<<" + base);
    lines.push_back("=?" + expected);
  }
  return lines;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const std::vector<std::string> kRules = {"a --> b / c __", "x --> / __ x", "// residue check"};

// Pairs as Pairs makes them, with letters beyond ASCII: "x" written "é", "b" written
// "ʃ" (UTF-8 in the file).
std::vector<std::string> WidePairs(int n, int seed) {
  std::vector<std::string> lines = Pairs(n, seed);
  for (std::string& line : lines) {
    std::string wide;
    for (char c : line) wide += c == 'x' ? "\xc3\xa9" : c == 'b' ? "\xca\x83" : std::string(1, c);
    line = wide;
  }
  return lines;
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int k = 0; k < times; ++k) out += text;
  return out;
}

TEST(ResidueJobs, SameScreenFilesAndStatusWithOneJobAndWithFour) {
  const std::string long_base(130, 'a');
  std::vector<std::string> held_back;  // each base form too long for the word buffer
  for (int k = 0; k < 150; ++k) held_back.insert(held_back.end(), {"<<" + long_base, "=?b"});
  const std::vector<Case> cases = {
      // More pairs than one window of four workers holds, some of them wrong; the second
      // run compares with the forms the first kept.
      {"many pairs, two runs", Join({kRules, Pairs(1100, 1)}), "Changed <<", 2},
      // Windows used up and taken again for later pairs, many times over.
      {"windows used again", Join({kRules, Pairs(6000, 16)}), "Changed <<", 2},
      {"an attention message in the middle",
       Join({{"[>", "q --> a q", "<]"}, kRules, Pairs(700, 2), {"<<q", "=?q"}, Pairs(700, 3)}),
       "Loop Halted. Limit Exceeded Between"},
      {"a statement line inside the batch",
       Join({kRules, Pairs(600, 4), {"b --> d / c __"}, Pairs(600, 5)}), "Total Residue:"},
      {"interrupted and stopped", Join({kRules, Pairs(1500, 8)}), "\n (y/n) ", 1, 900, "y"},
      {"interrupted and going on", Join({kRules, Pairs(1500, 9)}), "Total Residue:", 1, 901, "n"},
      {"an unpaired expected form", Join({kRules, Pairs(500, 10), {"=?ab"}, Pairs(50, 11)}),
       "Unpaired <<,=?"},
      {"a base form without its expected form",
       Join({kRules, Pairs(500, 12), {"<<ab", "<<ab", "=?ab"}, Pairs(50, 13)}), "Unpaired <<,=?"},
      {"a base form as the last line", Join({kRules, Pairs(300, 14), {"<<ab"}}), "Unpaired <<,=?"},
      {"more messages held back than the log keeps", Join({kRules, held_back, Pairs(20, 15)}),
       "Word Buffer Overflow", 1, -1, "?/sm\r"},
      {"a cyclic rule set gives up forms with bad brackets",
       {"[> syn cyc", "a --> i", "<]", "// residue check", "<<[[a][a]]", "=?[[i][i]]", "<<[a][a]]",
        "=?[a][a]]", "<<[[a]]", "=?[[i]]"},
       "Too Many Close"},
      // Runs of pairs, each ended by an empty line: every run is read ahead anew.
      {"runs of pairs between empty lines",
       Join({kRules, Pairs(300, 18), {""}, Pairs(700, 19), {"", ""}, Pairs(40, 20), {""}}),
       "Total Residue:"},
      // Runs that fill their windows exactly: the window made for the pair after them is
      // let go unused.
      {"runs of whole windows",
       Join({kRules, Pairs(256, 22), {""}, Pairs(512, 23), {""}, Pairs(1024, 24)}),
       "Total Residue:"},
      // Pairs whose lines are longer than an input line, in ASCII and beyond (cut after so
      // many characters, not bytes), and lines whose bytes begin as a pair's but whose
      // text does not ("<" and a combining stroke make one character), or whose text does
      // but not their bytes (a byte-order mark before it): read into the windows or not
      // exactly as one line after the other (the last ends the check, unpaired).
      {"long lines and lines beyond ASCII",
       Join({kRules,
             Pairs(300, 25),
             {"<<" + std::string(300, 'a'), "=?" + std::string(300, 'a'), "<<ab",
              "=?" + Repeat("\xc3\xa9", 260), "<<" + Repeat("\xca\x83", 250), "=?ab"},
             WidePairs(300, 26),
             {"\xef\xbb\xbf<<ab", "=?ab"},
             Pairs(300, 27),
             {"<<\xcc\xb8"
              "ab",
              "=?ab"}}),
       "Unpaired <<,=?"},
      // Forms beyond ASCII: the report, the records and the kept forms in UTF-8.
      {"letters beyond ASCII",
       Join({{"a --> \xca\x83 / c __", "\xc3\xa9 --> / __ \xc3\xa9", "// residue check"},
             WidePairs(900, 21)}),
       "Total Residue:", 2},
      // The table keeps the first 1000 forms with every rule's text and form after it; the
      // forms after those go without.
      {"the session table, full after 1000 forms", Join({kRules, Pairs(1600, 17)}),
       "Table of 1000 Forms Written", 1, -1, "W/csv table.csv\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = RunCase(c, 1);
    const Outcome by_application = RunCase(c, 1, false);
    const Outcome four = RunCase(c, 4);
    for (const auto& [label, other] : {std::pair<const char*, const Outcome*>{"four jobs", &four},
                                       {"numbers one by one", &by_application}}) {
      SCOPED_TRACE(label);
      EXPECT_EQ(one.status, other->status);
      EXPECT_EQ(one.check_status, other->check_status);
      EXPECT_EQ(FirstDifference(one.screen, other->screen), "");
      EXPECT_EQ(FirstDifference(one.records, other->records), "");
      ASSERT_EQ(one.files.size(), other->files.size());
      for (const auto& [name, bytes] : one.files) {
        ASSERT_TRUE(other->files.contains(name)) << name;
        EXPECT_EQ(FirstDifference(bytes, other->files.at(name)), "") << name;
      }
    }
    // The case did what it is named for: a check ran, wrote its report and showed the text
    // that tells so.
    EXPECT_TRUE(one.files.contains("TEST.RES")) << one.screen;
    EXPECT_NE(one.screen.find(c.shows), std::string::npos) << c.shows << "\n" << one.screen;
  }
}

}  // namespace
}  // namespace ravek
