// Pairing a run's pairs with the last run's kept forms: each pair gets the nearest unused
// record of its base form within reach of where it is expected, read from the file as the
// pairs come.
#include "shell/previous_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/harness.h"

namespace ravek {
namespace {

struct Kept {
  std::string base, form;
};

// What each base form of the run is given ("" for nothing) from a file of the kept records.
std::vector<std::string> Matches(const std::string& file, const std::vector<std::string>& run) {
  testing::TempDir dir;
  dir.WriteFile("R.PRV", file);
  DosFiles files(dir.path().string());
  PreviousForms previous;
  EXPECT_TRUE(previous.Open(files, "R.PRV"));
  std::vector<std::string> got;
  for (const std::string& base : run) {
    const std::optional<std::string_view> form = previous.Match(base);
    got.push_back(form ? std::string(*form) : "");
  }
  return got;
}

std::string KeptFile(const std::vector<Kept>& records) {
  std::string text;
  for (const Kept& k : records) text += "<<" + k.base + "\r\n=?" + k.form + "\r\n";
  return text;
}

TEST(PreviousForms, EachPairFindsItsOwnRecord) {
  const std::vector<Kept> abc = {{"#a#", "#1#"}, {"#b#", "#2#"}, {"#c#", "#3#"}};
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::string> run, want;
  } cases[] = {
      {"same order", KeptFile(abc), {"#a#", "#b#", "#c#"}, {"=?#1#", "=?#2#", "=?#3#"}},
      {"one inserted",
       KeptFile(abc),
       {"#a#", "#n#", "#b#", "#c#"},
       {"=?#1#", "", "=?#2#", "=?#3#"}},
      {"one removed", KeptFile(abc), {"#a#", "#c#"}, {"=?#1#", "=?#3#"}},
      {"two swapped", KeptFile(abc), {"#b#", "#a#", "#c#"}, {"=?#2#", "=?#1#", "=?#3#"}},
      {"each record given once", KeptFile(abc), {"#a#", "#a#"}, {"=?#1#", ""}},
      // Of two records of a base form, the one at the pair's place: the first was removed.
      {"repeated base form, the first one removed",
       KeptFile({{"#a#", "#1#"}, {"#b#", "#2#"}, {"#a#", "#3#"}}),
       {"#b#", "#a#"},
       {"=?#2#", "=?#3#"}},
      {"repeated base form in order",
       KeptFile({{"#a#", "#1#"}, {"#a#", "#2#"}}),
       {"#a#", "#a#", "#a#"},
       {"=?#1#", "=?#2#", ""}},
      {"LF line ends, stray lines and an =? line without its base",
       "=?#0#\n<<#a#\nremark\n=?#1#\n<<#b#\n=?#2#\n",
       {"#a#", "#b#"},
       {"=?#1#", "=?#2#"}},
      {"a base line without its =? line counts for nothing",
       "<<#a#\n<<#b#\n=?#2#\n",
       {"#a#", "#b#"},
       {"", "=?#2#"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Matches(c.file, c.run), c.want) << c.name;
}

// A record is found from as far as kReach records away, and not one further.
TEST(PreviousForms, ReachesExactlyAsFarAsTheWindow) {
  for (const int64_t distance : {PreviousForms::kReach, PreviousForms::kReach + 1}) {
    // #m# first in the file, last in the run: the others move up by one.
    std::vector<Kept> records = {{"#m#", "#moved#"}};
    std::vector<std::string> run;
    for (int64_t k = 1; k < distance; ++k) {
      records.push_back({"#" + std::to_string(k) + "#", "#" + std::to_string(k) + "#"});
      run.push_back(records.back().base);
    }
    for (int k = 0; k < 5; ++k) records.push_back({"#tail#", "#tail#"});
    run.push_back("#m#");
    const std::vector<std::string> got = Matches(KeptFile(records), run);
    EXPECT_EQ(got.back(), distance <= PreviousForms::kReach ? "=?#moved#" : "") << distance;
    // Every other pair found its record.
    for (size_t k = 0; k + 1 < run.size(); ++k)
      ASSERT_EQ(got[k], "=?" + run[k]) << distance << " " << k;
  }
}

TEST(PreviousForms, NoFileNothingToPairWith) {
  testing::TempDir dir;
  DosFiles files(dir.path().string());
  PreviousForms previous;
  EXPECT_FALSE(previous.Open(files, "NONE.PRV"));
  EXPECT_EQ(previous.Match("#a#"), std::nullopt);
}

}  // namespace
}  // namespace ravek
