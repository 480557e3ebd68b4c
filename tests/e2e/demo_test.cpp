// The bundled demo in examples/: its matrix is exactly what our own matrix writer makes of
// the table below, its residue file comes out with no residue, the file with deliberate
// mistakes reports exactly those, and the whole demo runs as a script would run it.
//
// To write examples/DEMO.MAX anew from the table: RAVEK_WRITE_DEMO=1 build/test_e2e
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/segment_inventory.h"
#include "shell/matrix_file.h"
#include "support/harness.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(RAVEK_SOURCE_DIR) / "examples";

// Twelve features; the signs below follow this order.
const std::vector<std::string> kFeatures = {"syl", "cons", "son",  "cont", "nas", "voi",
                                            "lab", "cor",  "back", "high", "low", "rnd"};

// Eight vowels (front i e \x84 \x94 y, back a o u) and sixteen consonants.
const std::vector<PhonemeSpec> kPhonemes = {
    //            sccnvlcbhlr
    //           syooaoaoaior
    //           lnnnsiborgwn
    {"i", "+-++-+---+--"},    {"e", "+-++-+------"}, {"\x84", "+-++-+----+-"},
    {"\x94", "+-++-+-----+"}, {"y", "+-++-+---+-+"}, {"a", "+-++-+--+-+-"},
    {"o", "+-++-+--+--+"},    {"u", "+-++-+--++-+"}, {"p", "-+----+-----"},
    {"b", "-+---++-----"},    {"t", "-+-----+----"}, {"d", "-+---+-+----"},
    {"k", "-+------++--"},    {"g", "-+---+--++--"}, {"f", "-+-+--+-----"},
    {"v", "-+-+-++-----"},    {"s", "-+-+---+----"}, {"z", "-+-+-+-+----"},
    {"sh", "-+-+---+-+--"},   {"m", "-++-+++-----"}, {"n", "-++-++-+----"},
    {"l", "-+++-+-+----"},    {"r", "-++--+-+----"}, {"j", "--++-+---+--"},
};

std::string DemoMatrixBytes() {
  SegmentInventory inv;
  SetUpMatrix(inv, kFeatures, kPhonemes);
  return MatrixBytes(inv, static_cast<int>(kFeatures.size()), static_cast<int>(kPhonemes.size()));
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The files of the demo itself. A session in examples/ adds others (transcripts, residue
// reports, backups), which the tests must never see.
const std::vector<std::string> kDemoFiles = {"CHECK.RVB", "CONFIG.RVB", "DEMO.MAX", "DEMO.RVK",
                                             "ERRORS.RVB"};

// A copy of the demo's files in a temporary directory, so that runs neither write into the
// tree nor read what an earlier session left there.
struct DemoCopy {
  testing::TempDir dir;
  explicit DemoCopy(const fs::path& from = kExamples) {
    for (const std::string& name : kDemoFiles) fs::copy_file(from / name, dir.path() / name);
  }
};

TEST(Demo, MatrixIsWhatOurWriterMakesOfTheTable) {
  std::string bytes = DemoMatrixBytes();
  if (std::getenv("RAVEK_WRITE_DEMO")) {
    std::ofstream(kExamples / "DEMO.MAX", std::ios::binary) << bytes;
  }
  DemoCopy demo;
  EXPECT_EQ(ReadFile(demo.dir.path() / "DEMO.MAX"), bytes);
}

TEST(Demo, CopyLeavesOutWhatASessionWrote) {
  // An examples folder after a session: a transcript, residue reports, a backup.
  DemoCopy used;
  for (const char* name : {"TRANS.TXT", "CHECK.RES", "ERRORS.RES", "DEMO.RV1", "_RVLTMP.RVK"})
    used.dir.WriteFile(name, "left by a session\r\n");
  DemoCopy fresh(used.dir.path());
  std::vector<std::string> names;
  for (const auto& [name, bytes] : fresh.dir.Files()) names.push_back(name);
  EXPECT_EQ(names, kDemoFiles);
}

// Lines of a code page 437 text file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

TEST(Demo, ResidueFileHasNoResidue) {
  DemoCopy demo;
  testing::Session s({"L/CHECK.RVB"});
  fs::remove_all(s.dir.path());
  fs::copy(demo.dir.path(), s.dir.path());
  EXPECT_EQ(s.Run(), 0);
  std::vector<std::string> lines = Lines(s.dir.ReadFile("CHECK.RES"));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_NE(lines[1].find(" Files: DEMO.RVK DEMO.MAX -*-"), std::string::npos) << lines[1];
  EXPECT_EQ(lines[3], "Total Residue: 0 in 22");
  // Nothing is left unsaved: the exit asked nothing and wrote no temporary rule set.
  EXPECT_FALSE(s.dir.Has("_RVLTMP.RVK"));
  EXPECT_FALSE(s.dir.Has("TRANS.TXT"));
}

TEST(Demo, DeliberateMistakesAreReported) {
  DemoCopy demo;
  testing::Session s({"L/ERRORS.RVB"});
  fs::remove_all(s.dir.path());
  fs::copy(demo.dir.path(), s.dir.path());
  EXPECT_EQ(s.Run(), 0);
  std::vector<std::string> lines = Lines(s.dir.ReadFile("ERRORS.RES"));
  // The residue report is UTF-8 although the demo's batch file is code page 437.
  const std::vector<std::string> report = {"<<#kyl\xC3\xA4+lla#",
                                           "  #kyl\xC3\xA4+lla#",
                                           "* #kyl\xC3\xA4+ll\xC3\xA4#",
                                           "<<#pad#",
                                           "  #pad#",
                                           "* #pat#",
                                           "<<#tak+t#",
                                           "  #takt#",
                                           "* #tak+et#",
                                           "Total Residue: 3 in 5"};
  // A line end, the stamp line, an empty line, the report, and the line end of the close.
  ASSERT_EQ(lines.size(), report.size() + 4) << s.dir.ReadFile("ERRORS.RES");
  EXPECT_EQ(lines.back(), "");
  for (size_t i = 0; i < report.size(); ++i) EXPECT_EQ(lines[i + 3], report[i]) << i;
}

TEST(Demo, ScriptedRunAsAUserWouldTypeIt) {
  DemoCopy demo;
  std::string command = "cd '" + demo.dir.path().string() + "' && timeout 60 '" + RAVEK_BINARY_DIR +
                        "/ravek' L/CHECK.RVB X </dev/null >out.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string res = ReadFile(demo.dir.path() / "CHECK.RES");
  EXPECT_NE(res.find("Total Residue: 0 in 22\r\n"), std::string::npos) << res;
  std::string out = ReadFile(demo.dir.path() / "out.txt");
  EXPECT_NE(out.find("Res: Total Residue: 0 in 22"), std::string::npos) << out;
}

TEST(Demo, ArgumentsAreDecodedAsStandardInputIs) {
  DemoCopy demo;
  const std::string ravek = std::string("timeout 60 '") + RAVEK_BINARY_DIR + "/ravek'";
  const std::string form = "<<#kyl\u00e4+lla#";
  const std::string cd = "cd '" + demo.dir.path().string() + "' && ";
  ASSERT_EQ(std::system((cd + ravek + " '" + form + "' X </dev/null >args.txt 2>&1").c_str()), 0);
  ASSERT_EQ(std::system(
                (cd + "printf '%s\\nX\\n' '" + form + "' | " + ravek + " >stdin.txt 2>&1").c_str()),
            0);
  // Harmony applies: the suffix vowel becomes front.
  for (const char* name : {"args.txt", "stdin.txt"}) {
    const std::string out = ReadFile(demo.dir.path() / name);
    EXPECT_NE(out.find("Base Form:                        #kyl\u00e4+lla#"), std::string::npos)
        << name << "\n"
        << out;
    EXPECT_NE(out.find("#kyl\u00e4+ll\u00e4#"), std::string::npos) << name << "\n" << out;
  }
}

TEST(Demo, RulesTypedBeforeAMatrixLoadAreCompiledAgainstIt) {
  // Typed before the load, t and a are plain symbols; the next derivation recompiles the
  // rules, and the rule then finds the phonemes.
  testing::LineSession s({"t --> d / a __ a", "L/DEMO.MAX", "<<#ata#", "X", "n"});
  fs::copy_file(kExamples / "DEMO.MAX", s.dir.path() / "DEMO.MAX");
  EXPECT_EQ(s.Run(), 0);
  const std::string screen = s.ScreenText();
  EXPECT_NE(screen.find("Recompiled."), std::string::npos) << screen;
  EXPECT_NE(screen.find("  1: t --> d / a __ a             #ada#"), std::string::npos) << screen;
  // Loading a rule set after the matrix compiles it at once: nothing to do again.
  testing::LineSession t({"t --> d / a __ a", "L/DEMO*", "n", "<<#ata#", "X"});
  for (const char* name : {"DEMO.MAX", "DEMO.RVK"})
    fs::copy_file(kExamples / name, t.dir.path() / name);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_EQ(t.ScreenText().find("Recompil"), std::string::npos) << t.ScreenText();
  // A feature chart loaded over stored rules is a matrix load too.
  testing::LineSession c({"t --> d / a __ a", "L/ATD.CSV", "<<#ata#", "X", "n", "n"});
  std::ofstream(c.dir.path() / "ATD.CSV") << "seg,voc,voi\na,+,+\nt,-,-\nd,-,+\n#,-,-\n";
  EXPECT_EQ(c.Run(), 0);
  EXPECT_NE(c.ScreenText().find("  1: t --> d / a __ a             #ada#"), std::string::npos)
      << c.ScreenText();
}

// The command column of the README's first session, as a user would type it.
std::vector<std::string> ReadmeWalkthrough() {
  std::string readme = ReadFile(fs::path(RAVEK_SOURCE_DIR) / "README.md");
  size_t at = readme.find("At the prompt `Rvl: ` try:\n\n");
  std::vector<std::string> commands;
  if (at == std::string::npos) return commands;
  size_t p = readme.find("\n\n", at) + 2;
  while (p < readme.size() && readme.compare(p, 4, "    ") == 0) {
    size_t end = readme.find('\n', p);
    std::string line = readme.substr(p + 4, end - p - 4);
    commands.push_back(line.substr(0, line.find("  ")));
    p = end + 1;
  }
  return commands;
}

TEST(Demo, ReadmeWalkthroughDoesWhatItSays) {
  const std::vector<std::string> commands = ReadmeWalkthrough();
  ASSERT_FALSE(commands.empty());
  DemoCopy demo;
  // Plain mode: every read takes a line. D pages ("Press RETURN for More"), X asks "Save?";
  // the matrix editor and the help viewer need a terminal's keys and are left out. A last
  // D after the removal shows what is left.
  std::string input;
  std::string removal;
  for (const std::string& c : commands) {
    if (c == "M" || c == "?") continue;
    if (c[0] == 'R') removal = c;
    input += c + (c[0] == 'D' ? "\n\n" : "\n");
    if (c == removal) input += "D\n\n";
    if (c == "X") input += "n\n";
  }
  demo.dir.WriteFile("in.txt", input);
  std::string command = "cd '" + demo.dir.path().string() + "' && timeout 60 '" + RAVEK_BINARY_DIR +
                        "/ravek' <in.txt >out.txt 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  const std::string out = ReadFile(demo.dir.path() / "out.txt");
  // The derivation: harmony spreads through both suffixes.
  EXPECT_NE(out.find("#kyl\u00e4+ll\u00e4+ss\u00e4#"), std::string::npos) << out;
  // The step directive is added as the next statement, and R with its number removes it.
  ASSERT_FALSE(removal.empty());
  EXPECT_EQ(out.find("No Statement Numbered"), std::string::npos) << out;
  const size_t last_listing = out.rfind("Rvl: D");
  ASSERT_NE(last_listing, std::string::npos);
  EXPECT_EQ(out.find("/[ step", last_listing), std::string::npos) << out;
  EXPECT_TRUE(demo.dir.Has("TRANS.TXT"));
  EXPECT_NE(demo.dir.ReadFile("CHECK.RES").find("Total Residue: 0 in 22"), std::string::npos);
  EXPECT_NE(demo.dir.ReadFile("ERRORS.RES").find("Total Residue: 3 in 5"), std::string::npos);
  EXPECT_NE(out.find("Rules Edited But Not Saved. Save?"), std::string::npos) << out;
}

}  // namespace
}  // namespace ravek
