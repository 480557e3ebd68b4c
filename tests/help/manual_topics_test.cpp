// The built manual: every topic that ravek asks the help index for by its key is there (the
// start page "?", "distribution" named on the title screen, and every section "?!" sends a
// message to), and each names existing help files.
#include <gtest/gtest.h>

#include <filesystem>

#include "help/help_viewer.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;

TEST(ManualTopics, EveryKeyTheProgramAsksForIsInTheIndex) {
  const fs::path built = fs::path(RAVEK_BINARY_DIR) / "rvkhelp";
  if (!fs::exists(built / "RH-99999")) GTEST_SKIP() << "help files not built";
  testing::Session s;
  fs::copy(built, s.dir.path() / "rvkhelp", fs::copy_options::recursive);
  FreshStart(s.in);
  s.in.help.OtherDirectories.clear();
  LoadHelpIndex(s.in);
  ASSERT_TRUE(s.in.help.IndexLoaded) << s.ScreenText();

  std::vector<std::string> keys = {"?", "distribution"};
  for (int n = 1; n <= 92; ++n)
    for (std::string_view section : MessageSections(n)) keys.emplace_back(section);
  for (const std::string& key : keys) {
    bool found = false;
    for (int i = 2; i < s.in.help.IndexCount; ++i) {
      const HelpIndexRecord& r = s.in.help.Index[i];
      if (r.Key() != NormaliseHelpKey(key)) continue;
      found = true;
      ASSERT_GE(r.File(1), 1) << key;
      for (int j = 1; j <= kHelpFileSlots && r.File(j) != 0; ++j) {
        ASSERT_LE(r.File(j), s.in.help.TocCount) << key;
        std::string name(s.in.help.Toc[r.File(j)].Name());
        EXPECT_TRUE(fs::exists(s.dir.path() / "rvkhelp" / name)) << key << " -> " << name;
      }
    }
    EXPECT_TRUE(found) << "no index entry for \"" << key << "\"";
  }
}

}  // namespace
}  // namespace ravek
