// The built manual: every topic that ravek asks the help index for by its key is there (the
// start page "?", "distribution" named on the title screen, and every section "?!" sends a
// message to), and each names existing help files; the IPA table shows on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/compose.h"
#include "engine/unicode.h"
#include "help/help_viewer.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;

// The help files of the build, copied into the session's folder, with their index loaded;
// false when they have not been built.
bool LoadBuiltHelp(testing::Session& s) {
  const fs::path built = fs::path(RAVEK_BINARY_DIR) / "rvkhelp";
  if (!fs::exists(built / "RH-99999")) return false;
  fs::copy(built, s.dir.path() / "rvkhelp", fs::copy_options::recursive);
  FreshStart(s.in);
  s.in.help.OtherDirectories.clear();
  LoadHelpIndex(s.in);
  EXPECT_TRUE(s.in.help.IndexLoaded) << s.ScreenText();
  return true;
}

TEST(ManualTopics, EveryKeyTheProgramAsksForIsInTheIndex) {
  testing::Session s;
  if (!LoadBuiltHelp(s)) GTEST_SKIP() << "help files not built";
  ASSERT_TRUE(s.in.help.IndexLoaded);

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

// The section on composed letters, read from the built help files and shown by the viewer to
// its end (RETURN at every pause): every key of the IPA table appears with its character as
// the program holds it (so beta shows as the code page's letter 225 while the program keeps
// the two as one), a mark on its dotted circle.
TEST(ManualTopics, IpaCompositionTableShowsInTheHelpViewer) {
  testing::Session s;
  if (!LoadBuiltHelp(s)) GTEST_SKIP() << "help files not built";
  ASSERT_TRUE(s.in.help.IndexLoaded);
  int section = 0;
  for (int n = 1; n <= s.in.help.TocCount; ++n)
    if (s.in.help.Toc[n].Title().find("8.2 Composed letters") != std::string_view::npos)
      section = n;
  ASSERT_NE(section, 0);
  s.keys.Type("\r\r\r\r\r\r");
  ShowHelpFile(s.in, section);
  std::string screen;
  for (int r = 1; r <= kScreenRows; ++r) screen += s.in.screen.RowUtf8(r) + "\n";
  for (const IpaComposition& c : IpaCompositions()) {
    std::string cell(1, c.mnemonic);
    cell += ' ';
    if (IsCombiningMark(c.code_point)) AppendUtf8(cell, 0x25CC);
    AppendUtf8(cell, CodePointOfChar(CharFromCodePoint(c.code_point)));
    EXPECT_NE(screen.find(cell), std::string::npos) << cell << " not shown in\n" << screen;
  }
}

}  // namespace
}  // namespace ravek
