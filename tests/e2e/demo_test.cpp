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

TEST(Demo, MatrixIsWhatOurWriterMakesOfTheTable) {
  std::string bytes = DemoMatrixBytes();
  if (std::getenv("RAVEK_WRITE_DEMO")) {
    std::ofstream(kExamples / "DEMO.MAX", std::ios::binary) << bytes;
  }
  EXPECT_EQ(ReadFile(kExamples / "DEMO.MAX"), bytes);
}

// A copy of examples/ in a temporary directory, so that runs write nothing into the tree.
struct DemoCopy {
  testing::TempDir dir;
  DemoCopy() {
    for (const auto& e : fs::directory_iterator(kExamples))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir.path() / e.path().filename());
  }
};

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

}  // namespace
}  // namespace ravek
