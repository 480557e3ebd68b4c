// Failures of the file layer, one operation at a time: for a save of the rules, a
// transcript, a residue report and a save of the matrix, every write, fsync, close, rename
// and remove is made to fail in turn. After each failure the old file is whole, the session
// still holds its work, and the user has been told.
#include <gtest/gtest.h>

#include <functional>

#include "engine/segment_inventory.h"
#include "shell/matrix_file.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;

using testing::Session;

const std::string kOldRules = "a --> b / c __\r\n";
const std::string kOldReport = "an older report\r\n";

struct FaultCase {
  const char* what;
  std::function<void(Session&)> prepare;  // files on disk and state before the operation
  std::function<void(Session&)> act;      // the work whose file operations fail in turn
  const char* file;                       // the file that must stay whole
  std::string old_bytes;                  // its bytes before
};

// The rules the sessions load, and the statement they add (their unsaved work).
const std::string kAdded = "x --> / __ x";

// A session that loads R.RVK, adds a statement, does `lines` and exits, declining the save.
std::function<void(Session&)> Run(std::vector<std::string> lines) {
  return [lines](Session& s) {
    s.in.arguments = {"L/R.RVK", kAdded};
    s.in.arguments.insert(s.in.arguments.end(), lines.begin(), lines.end());
    s.in.arguments.push_back("X");
    s.keys.Type("n");  // Rules Edited But Not Saved. Save?
    s.Run();
  };
}

bool WorkKept(Session& s) {
  if (s.in.inventory.PhonemeCount == 2) return S(s.in.inventory.Phonemes[2].Name) == "p";
  return s.in.rules.Count() == 2 && S(s.in.rules.Text(2)) == kAdded;
}

// Every row the session showed, as the plain backend would have written it.
struct ShownRows : ScreenObserver {
  std::string text;
  void RowFinished(const Cell* cells) override {
    for (int c = 0; c < kScreenColumns; ++c) text.push_back(static_cast<char>(cells[c].ch));
    text.push_back('\n');
  }
};

bool Told(const Session& s, const ShownRows& rows) {
  return rows.text.find("** Transcription Error **") != std::string::npos ||
         s.FindRow("** Transcription Error **") != 0;
}

const FaultCase kCases[] = {
    {"save of the rules", [](Session& s) { s.dir.WriteFile("R.RV1", "older rules\r\n"); },
     Run({"S"}), "R.RVK", kOldRules},
    {"transcript", [](Session& s) { s.dir.WriteFile("T.TXT", kOldReport); },
     Run({"T/T.TXT", "<<cax", "T"}), "T.TXT", kOldReport},
    {"residue report",
     [](Session& s) {
       s.dir.WriteFile("C.RES", kOldReport);
       s.dir.WriteFile("C.RVB", "// residue check\r\n<<ca\r\n=?ca\r\n<<xxa\r\n=?xa\r\n");
     },
     Run({"L/C.RVB"}), "C.RES", kOldReport},
    {"save of the matrix",
     [](Session& s) {
       s.dir.WriteFile("M.MAX", "old matrix");
       s.dir.WriteFile("M.MX1", "older matrix");
       SetUpMatrix(s.in.inventory, {"voc", "cons"}, {{"a", "+-"}, {"p", "-+"}});
       s.in.inventory.MatrixLoaded = true;
       s.in.state.MatrixFileName = "M.MAX";
       s.keys.Type("y");  // Save File as M.MAX?
     },
     [](Session& s) { SaveMatrix(s.in); }, "M.MAX", "old matrix"},
};

TEST(FileFaults, EveryFailedOperationKeepsTheOldFileAndTheWork) {
  for (const FaultCase& c : kCases) {
    // A run without failures: what the file holds then, and how many operations it took.
    Session clean;
    clean.dir.WriteFile("R.RVK", kOldRules);
    c.prepare(clean);
    clean.files.FailOperation(0);
    ShownRows clean_rows;
    clean.in.screen.SetObserver(&clean_rows);
    c.act(clean);
    const std::string written = clean.dir.ReadFile(c.file);
    const unsigned operations = clean.files.OperationsCounted();
    ASSERT_NE(written, c.old_bytes) << c.what;
    ASSERT_FALSE(Told(clean, clean_rows)) << c.what << "\n" << clean.ScreenText();
    // A transcript kept open writes its short text in one operation; the others take more.
    ASSERT_GE(operations, 1u) << c.what;

    for (unsigned n = 1; n <= operations; ++n) {
      Session s;
      s.dir.WriteFile("R.RVK", kOldRules);
      c.prepare(s);
      s.files.FailOperation(n);
      ShownRows rows;
      s.in.screen.SetObserver(&rows);
      c.act(s);
      const std::string now = s.dir.ReadFile(c.file);
      // Whole: the old bytes, or (a file that grows) the old bytes and whole appends.
      EXPECT_TRUE(now == c.old_bytes ||
                  (now.rfind(c.old_bytes, 0) == 0 && written.rfind(now, 0) == 0))
          << c.what << ", operation " << n << ": " << now;
      EXPECT_NE(now, written) << c.what << ", operation " << n;
      EXPECT_TRUE(WorkKept(s)) << c.what << ", operation " << n;
      EXPECT_TRUE(Told(s, rows)) << c.what << ", operation " << n << "\n" << s.ScreenText();
      // No temporary file is left beside it.
      for (const auto& [name, bytes] : s.dir.Files())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << c.what << ", operation " << n;
    }
  }
}

}  // namespace
}  // namespace ravek
