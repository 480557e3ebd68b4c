// The real program, run as a user or a script runs it: arguments, plain mode over pipes, and
// the end of input.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/harness.h"

namespace ravek {
namespace {

struct Result {
  int status = -1;
  std::string out;
};

// Runs a shell command line in dir (with a time limit, so a hang fails the test).
Result RunIn(const std::filesystem::path& dir, const std::string& command) {
  std::string line = "cd '" + dir.string() + "' && timeout 20 " + command + " 2>&1";
  Result r;
  FILE* p = popen(line.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

const std::string kRavek = std::string(RAVEK_BINARY_DIR) + "/ravek";

TEST(Program, HelpAndVersionExitZero) {
  testing::TempDir dir;
  Result help = RunIn(dir.path(), kRavek + " --help </dev/null");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: ravek"), std::string::npos) << help.out;
  Result version = RunIn(dir.path(), kRavek + " --version </dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("ravek ", 0), 0u) << version.out;
}

TEST(Program, PlainModeEndsAtXOrAtTheEndOfInput) {
  testing::TempDir dir;
  for (const std::string& cmd : {"printf 'X\\n' | " + kRavek, kRavek + " X </dev/null",
                                 "printf 'q\\n//DFI40\\n' | " + kRavek}) {
    Result r = RunIn(dir.path(), cmd);
    EXPECT_EQ(r.status, 0) << cmd << "\n" << r.out;
    EXPECT_NE(r.out.find("# # # # # # # #"), std::string::npos) << cmd << "\n" << r.out;
    EXPECT_NE(r.out.find("Type ? for help"), std::string::npos) << cmd;
  }
}

TEST(Program, PipedChartSelectionKeepsTheChartsSpelling) {
  // The selection line comes through standard input in UTF-8: esh names its row of the
  // chart and is echoed as itself.
  testing::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(RAVEK_SOURCE_DIR) / "examples" / "IPABASES.CSV",
                             dir.path() / "IPABASES.CSV");
  dir.WriteFile("IN.TXT", "\xca\x83=S a\r\n");
  Result r = RunIn(dir.path(), kRavek + " L/IPABASES.CSV S/OUT.TSV <IN.TXT");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Seg: \xca\x83=S a"), std::string::npos) << r.out;
  const std::string tsv = dir.ReadFile("OUT.TSV");
  EXPECT_NE(tsv.find("\r\nS\t-\t-\t+\t+\t"), std::string::npos) << tsv;
  EXPECT_NE(tsv.find("\r\na\t+\t+\t-\t+\t"), std::string::npos) << tsv;
}

TEST(Program, Utf8SessionTypesDerivesSavesAndReloads) {
  // Typed in UTF-8, ä once decomposed (a + U+0308) and once composed; the rule set is saved
  // in UTF-8 and read back. IPA in an argument and typed is held as itself.
  testing::TempDir dir;
  dir.WriteFile(
      "IN.TXT",
      "a\xCC\x88 --> e\n<<k\xC3\xA4\nS/UTF\nL/UTF\n<<k\xC3\xA4\xCA\xB0\n<<k\xC3\xA4\nX\n");
  Result r = RunIn(dir.path(), kRavek + " \"$(printf '<<\\312\\203a')\" <IN.TXT");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("Character Not Available"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Base Form:                        \xCA\x83"
                       "a\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  1: \xC3\xA4 --> e                      ke\xCA\xB0"), std::string::npos)
      << r.out;
  EXPECT_EQ(dir.ReadFile("UTF.RVK"), "\xC3\xA4 --> e\r\n");
  // Derived before the save and again after the reload.
  const std::string derived = "  1: \xC3\xA4 --> e                      ke";
  const size_t first = r.out.find(derived);
  ASSERT_NE(first, std::string::npos) << r.out;
  EXPECT_NE(r.out.find(derived, r.out.find("Loaded.")), std::string::npos) << r.out;
}

TEST(Program, IpaSessionImportsTypesDerivesSavesAndReloads) {
  // A matrix of IPA segments from the chart (a copy), rules typed in IPA, forms derived,
  // the rules saved and loaded again, and the same forms derived the same way. The first
  // base form comes as an argument, the others through standard input.
  testing::TempDir dir;
  std::filesystem::copy_file(std::filesystem::path(RAVEK_SOURCE_DIR) / "examples" / "IPABASES.CSV",
                             dir.path() / "IPABASES.CSV");
  const std::string esh = "\xCA\x83", eng = "\xC5\x8B", schwa = "\xC9\x99";
  const std::string tesh = "t\xCD\xA1\xCA\x83", script_g = "\xC9\xA1";
  dir.WriteFile("IN.TXT", esh + " " + eng + " " + schwa + " i k " + tesh + " n a " + script_g +
                              "\n"
                              "[] palatalisation\n"
                              "k --> " +
                              tesh + " / __ i\n" + eng + " --> n / __ " + schwa +
                              "\n"
                              "<<ki" +
                              eng + schwa +
                              "\n"
                              "<<gi\n"
                              "S/IPA\n"
                              "L/IPA\n"
                              "<<ki" +
                              eng + schwa +
                              "\n"
                              "<<" +
                              esh + "i" + eng + schwa +
                              "\n"
                              "X\n");
  Result r =
      RunIn(dir.path(), kRavek + " L/IPABASES.CSV '<<" + esh + "i" + eng + schwa + "' <IN.TXT");
  EXPECT_EQ(r.status, 0) << r.out;
  // The argument was read before the rules: esh, i, eng and schwa are its four segments.
  EXPECT_NE(r.out.find("Base Form:                        " + esh + "i" + eng + schwa),
            std::string::npos)
      << r.out;
  // Each rule applies where it should, before the save and after the reload.
  const std::string first = "  2: k --> " + tesh + " / __ i";
  const std::string second = "  3: " + eng + " --> n / __ " + schwa;
  const size_t loaded = r.out.find("Loaded.", r.out.find("L/IPA"));
  ASSERT_NE(loaded, std::string::npos) << r.out;
  for (const std::string& rule : {first, second}) {
    EXPECT_NE(r.out.find(rule), std::string::npos) << rule << "\n" << r.out;
    EXPECT_NE(r.out.find(rule, loaded), std::string::npos) << rule << "\n" << r.out;
  }
  EXPECT_NE(r.out.find(tesh + "in" + schwa, loaded), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(esh + "in" + schwa, loaded), std::string::npos) << r.out;
  // The ASCII g is named, with the IPA letter the matrix has.
  EXPECT_NE(r.out.find("Atn: Not a Phoneme: g U+0067, like " + script_g + " U+0261"),
            std::string::npos)
      << r.out;
  // The rules were written in UTF-8, as typed.
  EXPECT_EQ(dir.ReadFile("IPA.RVK"), "[] palatalisation\r\nk --> " + tesh + " / __ i\r\n" + eng +
                                         " --> n / __ " + schwa + "\r\n");
}

// File names hold only code page 437 characters: a command naming a file with another one
// says so, and neither reads, writes nor deletes a file of a changed name.
TEST(Program, FileNamesBeyondTheCodePageAreRefusedAloud) {
  const char* commands[] = {"L/\u0283.RVK",  "L/\u0283.RVB",   "S/\u0283.RVK", "S/\u0283.CSV",
                            "T/\u0283X.TXT", "W/MD \u0283.MD", "R/\u0283.RVK", "R/\u0283*"};
  for (const char* command : commands) {
    testing::TempDir dir;
    dir.WriteFile("?.RVK", "keep");
    const std::string input = std::string("[] rule\na --> b\n<<a\n") + command + "\nX\nn\n";
    dir.WriteFile("input", input);
    const Result r = RunIn(dir.path(), kRavek + " <input");
    EXPECT_NE(r.out.find("Character Not Available: \u0283 U+0283"), std::string::npos)
        << command << "\n"
        << r.out;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"?.RVK", "input"})) << command;
    EXPECT_EQ(dir.ReadFile("?.RVK"), "keep") << command;
  }
}

TEST(Program, HostileInputNeitherCrashesNorHangs) {
  testing::TempDir dir;
  // A 10,000-byte line, control and high bytes, NUL, a lone "<<" and "?", then the end.
  std::string input(10000, 'a');
  input += "\n\x01\x1b[A\xff\xfe";
  input.push_back('\0');
  input += "x\n<<\n?\n\r\n--> / __ {|\n";
  dir.WriteFile("input.txt", input);
  Result r = RunIn(dir.path(), kRavek + " <input.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("# # # # # # # #"), std::string::npos) << r.out;
}

// Output nobody can read: a script learns it from the exit status (and, but for a reader
// that left, from standard error); a residue check stops and its report ends whole.
TEST(Program, LostOutputEndsTheSessionWithAFailureStatus) {
  testing::TempDir dir;
  const std::filesystem::path examples = std::filesystem::path(RAVEK_SOURCE_DIR) / "examples";
  for (const char* f : {"DEMO.MAX", "DEMO.RVK"})
    std::filesystem::copy_file(examples / f, dir.path() / f);
  std::string check = "// residue check\r\n";
  for (int i = 0; i < 200000; ++i) check += "<<#talo+lla#\r\n=?#talo+lla#\r\n";
  dir.WriteFile("BIG.RVB", check);

  struct Case {
    std::string command;
    const char* error;  // on standard error, or "" for none
  };
  const std::string session = kRavek + " L/DEMO.MAX L/DEMO.RVK L/BIG.RVB X </dev/null";
  const Case cases[] = {
      {"sh -c '" + session + " >/dev/full'", "No space left on device"},
      {"sh -c '" + session + " >&-'", "Bad file descriptor"},
      {"sh -c '{ " + session + "; echo $? >status; } | head -1 >/dev/null; cat status'", ""},
  };
  for (const Case& c : cases) {
    Result r = RunIn(dir.path(), c.command);
    const int status = c.error[0] ? r.status : std::atoi(r.out.c_str());
    EXPECT_EQ(status, 1) << c.command << "\n" << r.out;
    if (c.error[0]) {
      EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << r.out;
    }
  }
  // The reader left early: the check stopped after a pair and closed its report whole.
  const std::string report = dir.ReadFile("BIG.RES");
  const size_t total = report.rfind("Total Residue: 0 in ");
  ASSERT_NE(total, std::string::npos) << report;
  EXPECT_LT(std::atoi(report.c_str() + total + 20), 200000) << report;
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

}  // namespace
}  // namespace ravek
