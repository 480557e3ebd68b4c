// Saving at exit: a save that was asked for and failed keeps the session (back to the
// prompt, nothing lost), the old file stays whole, and a session that ends without the save
// done again reports it in its exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/segment_inventory.h"
#include "shell/main_loop.h"
#include "shell/matrix_file.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Session;

const std::string kOldRules = "[] first\r\n";

struct ExitCase {
  const char* what;
  std::function<void(Session&)> break_save;  // makes the exit's save fail
  std::vector<std::string> lines;            // typed after the program starts
  int status;
  const char* saved_to;  // the file that holds the edit at the end, or nullptr
};

TEST(ExitSave, AFailedSaveAtExitKeepsTheSession) {
  auto blocked_backup = [](Session& s) {
    std::filesystem::create_directory(s.dir.path() / "R.RV1");
  };
  auto failed_write = [](Session& s) { s.files.FailOperation(1); };
  const ExitCase cases[] = {
      // The end of input after the failure answers the second question "no".
      {"backup blocked, then the input ends", blocked_backup, {"X", "y"}, 1, nullptr},
      {"first write fails, then the input ends", failed_write, {"X", "y"}, 1, nullptr},
      {"save refused, then saved under another name",
       blocked_backup,
       {"X", "y", "S/OTHER.RVK", "X"},
       0,
       "OTHER.RVK"},
      {"write fails, then the exit saves again", failed_write, {"X", "y", "X", "y"}, 0, "R.RVK"},
      {"save refused, then the user declines", blocked_backup, {"X", "y", "X", "n"}, 1, nullptr},
  };
  for (const ExitCase& c : cases) {
    Session s({"L/R.RVK", "[] precious edit"});
    s.dir.WriteFile("R.RVK", kOldRules);
    c.break_save(s);
    for (const std::string& l : c.lines) s.keys.TypeLine(l);
    EXPECT_EQ(s.Run(), c.status) << c.what << "\n" << s.ScreenText();
    ASSERT_EQ(s.in.rules.Count(), 2) << c.what;
    EXPECT_EQ(S(s.in.rules.Text(2)), "[] precious edit") << c.what;
    if (c.saved_to) {
      EXPECT_EQ(s.dir.ReadFile(c.saved_to), kOldRules + "[] precious edit\r\n") << c.what;
    } else {
      EXPECT_EQ(s.dir.ReadFile("R.RVK"), kOldRules) << c.what;
    }
    EXPECT_NE(s.FindRow("** Transcription Error **"), 0) << c.what;
    // The closing picture comes once, at the real end of the session.
    EXPECT_NE(s.FindRow("# # # # # # # #     # # # # # # # #"), 0) << c.what;
  }
}

TEST(ExitSave, AFailedMatrixSaveAtExitGoesBackAndCanBeDoneAgain) {
  Session s;
  SetUpMatrix(s.in.inventory, {"voc", "cons"}, {{"a", "+-"}, {"p", "-+"}});
  const std::string edited = MatrixBytes(s.in.inventory, 2, 2);
  s.dir.WriteFile("M.MAX", "old matrix");
  s.in.inventory.MatrixLoaded = true;
  s.in.state.MatrixFileName = "M.MAX";
  s.in.state.MatrixUnsaved = true;

  s.files.InjectFailures(true);
  s.keys.Type("yy");  // Matrix Edited But Not Saved. Save? Save as M.MAX?
  EXPECT_FALSE(ExitSequence(s.in));
  EXPECT_NE(s.FindRow("** Transcription Error **"), 0) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("M.MAX"), "old matrix");
  EXPECT_TRUE(s.in.state.MatrixUnsaved);
  EXPECT_TRUE(s.in.state.MatrixSaveFailed);
  EXPECT_EQ(s.in.inventory.PhonemeCount, 2);

  s.files.InjectFailures(false);
  s.keys.Type("yy");
  EXPECT_TRUE(ExitSequence(s.in));
  EXPECT_EQ(s.dir.ReadFile("M.MAX"), edited);
  EXPECT_FALSE(s.in.state.MatrixSaveFailed);
}

}  // namespace
}  // namespace ravek
