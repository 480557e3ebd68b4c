// File names: the type check, the refusals, the not-found, wrong-type and overwrite
// dialogues (answered from the keyboard, also while a batch file is read), the backups, and
// the exact-name existence test.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "console/text_output.h"
#include "shell/file_names.h"
#include "shell/streams.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::LineSession;
using testing::Session;

struct Prepared {
  FileKind kind;
  bool ok;
  std::string name;
};

Prepared Prepare(Session& s, const std::string& name, FileNameRequest request = {}) {
  s.in.state.CurrentFileName = name;
  s.in.state.LineOk = true;
  FileKind kind = PrepareFileName(s.in, request);
  return {kind, s.in.state.LineOk, s.in.state.CurrentFileName};
}

TEST(FileNames, TypeCheckCompletesAndClassifiesNames) {
  struct Case {
    std::string typed;
    std::string on_disk;
    std::string settled;
    FileKind kind;
  } cases[] = {
      {"test", "test.rvk", "TEST.RVK", FileKind::RuleSetFile},
      {"test.max", "TEST.MAX", "TEST.MAX", FileKind::MatrixFile},
      {"a.maxx", "A.MAXX", "A.MAXX", FileKind::MatrixFile},
      {"Test.Rv2", "test.rv2", "TEST.RV2", FileKind::RuleSetFile},
      {"t.mx1", "T.MX1", "T.MX1", FileKind::MatrixFile},
      {"go.rvb", "Go.Rvb", "GO.RVB", FileKind::BatchFile},  // ".RVB" is tested first
      {"c:x.rvk", "x.rvk", "C:X.RVK", FileKind::RuleSetFile},
  };
  for (const Case& c : cases) {
    Session s;
    s.dir.WriteFile(c.on_disk, "x");
    Prepared p = Prepare(s, c.typed);
    EXPECT_TRUE(p.ok) << c.typed;
    EXPECT_EQ(p.name, c.settled);
    EXPECT_EQ(p.kind, c.kind) << c.typed;
    EXPECT_EQ(s.in.state.MessageHistory[0], 0) << c.typed << " asked a question";
  }
}

TEST(FileNames, RefusedNamesGiveNoMessageAndReadNoKey) {
  for (std::string name : {"", "1ABC.RVK", "\\X.RVK", ".RVK", "_RVLTMP.RVK"}) {
    Session s;
    s.keys.TypeLine("ANSWER");
    std::string before = s.ScreenText();
    Prepared p = Prepare(s, name, {.for_writing = true});
    EXPECT_FALSE(p.ok) << name;
    EXPECT_EQ(p.kind, FileKind::None);
    EXPECT_EQ(s.ScreenText(), before) << name;
    EXPECT_EQ(s.keys.Remaining(), 7u) << name;
  }
  // A batch file cannot start another one.
  Session s;
  s.dir.WriteFile("B.RVB", "");
  s.in.state.BatchActive = true;
  EXPECT_FALSE(Prepare(s, "b.rvb").ok);
}

TEST(FileNames, ProgramsOwnNameNeedNotBeginWithALetter) {
  Session s;
  Prepared p = Prepare(s, "_RVLTMP.RVK", {.for_writing = true, .own_name = true});
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.kind, FileKind::RuleSetFile);
}

TEST(FileNames, UnknownTypeAsksUntilAKnownTypeOrReturn) {
  Session s;
  s.dir.WriteFile("GOOD.MAX", "x");
  s.keys.TypeLine("other.txt");
  s.keys.TypeLine("nodot");  // not completed in the dialogue: asked again
  s.keys.TypeLine("good.max");
  Prepared p = Prepare(s, "TEST.TXT");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.name, "GOOD.MAX");
  EXPECT_EQ(p.kind, FileKind::MatrixFile);
  EXPECT_NE(s.FindRow("Atn: Expected File Types: .RVK, .RV?, .MAX, .MX?, .RVB, .CSV or .TSV"), 0)
      << s.ScreenText();
  EXPECT_NE(s.FindRow("     Enter New File Name or RETURN to Quit: nodot"), 0) << s.ScreenText();

  Session quit;
  quit.keys.TypeLine("");
  p = Prepare(quit, "TEST.TXT");
  EXPECT_FALSE(p.ok);
  EXPECT_EQ(p.kind, FileKind::None);
}

TEST(FileNames, MissingFileAsksForAnotherName) {
  Session s;
  s.dir.WriteFile("there.rvk", "x");
  s.keys.TypeLine("elsewhere");
  s.keys.TypeLine("there");
  Prepared p = Prepare(s, "missing");
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.name, "THERE.RVK");
  EXPECT_NE(s.FindRow("MISSING.RVK Not Found."), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("ELSEWHERE.RVK Not Found."), 0) << s.ScreenText();

  // Wildcards are not expanded and a directory is not a file.
  Session w;
  w.dir.WriteFile("AB.RVK", "x");
  std::filesystem::create_directory(w.dir.path() / "SUB.RVK");
  w.keys.TypeLine("sub.rvk");
  w.keys.TypeLine("");
  p = Prepare(w, "A*.RVK");
  EXPECT_FALSE(p.ok);
  EXPECT_NE(w.FindRow("A*.RVK Not Found."), 0) << w.ScreenText();
  EXPECT_NE(w.FindRow("SUB.RVK Not Found."), 0) << w.ScreenText();
}

TEST(FileNames, QuittingADialogueEndsBatchReading) {
  Session s;
  s.dir.WriteFile("RUN.RVB", "L/MISSING.RVK\r\n//DFI20\r\n");
  s.keys.TypeLine("L/RUN.RVB");
  s.keys.TypeLine("");  // RETURN at "Enter New File Name or RETURN to Quit: "
  s.keys.TypeLine("//DFI30");
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.in.state.DerivedFormColumn, 30) << s.ScreenText();  // //DFI20 was never read
  EXPECT_FALSE(s.in.state.BatchActive);
  EXPECT_NE(s.FindRow("MISSING.RVK Not Found."), 0) << s.ScreenText();
}

TEST(FileNames, DialogueAnswersComeFromTheKeyboardWhileABatchFileIsRead) {
  Session s;
  s.dir.WriteFile("RUN.RVB", "L/MISSING.RVK\r\n//DFI20\r\n");
  s.dir.WriteFile("RULES.RVK", "][ skp+\r\n");
  s.keys.TypeLine("L/RUN.RVB");
  s.keys.TypeLine("rules");  // the answer: the batch file's next line is not taken
  EXPECT_EQ(s.Run(), 0);
  EXPECT_EQ(s.in.state.RuleSetFileName, "RULES.RVK");
  EXPECT_EQ(s.in.rules.Count(), 1);
  EXPECT_EQ(s.in.state.DerivedFormColumn, 20);  // the batch file went on afterwards
}

TEST(FileNames, PlainInputAnswersOneLinePerQuestionAndEndsAsReturn) {
  LineSession s({"nothere", "", "X"});
  s.in.state.CurrentFileName = "MISSING";
  s.in.state.LineOk = true;
  EXPECT_EQ(PrepareFileName(s.in, false), FileKind::None);
  EXPECT_FALSE(s.in.state.LineOk);
  EXPECT_EQ(s.lines.Remaining(), 1u);  // "nothere", then "" quit

  LineSession ended({});
  ended.in.state.CurrentFileName = "MISSING";
  EXPECT_EQ(PrepareFileName(ended.in, false), FileKind::None);
  EXPECT_FALSE(ended.in.state.LineOk);
}

TEST(FileNames, OverwriteDialogue) {
  // RETURN writes over the file.
  Session s;
  s.dir.WriteFile("OLD.RVK", "x");
  s.keys.TypeLine("");
  s.in.state.OverwriteConfirmed = false;
  Prepared p = Prepare(s, "old", {.for_writing = true});
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.name, "OLD.RVK");
  EXPECT_TRUE(s.in.state.OverwriteConfirmed);
  EXPECT_NE(s.FindRow("OLD.RVK Exists."), 0) << s.ScreenText();
  EXPECT_NE(s.FindRow("     Enter New Name or RETURN to Write Over OLD.RVK"), 0) << s.ScreenText();

  // A new name goes through the checks again; one that exists is asked about in turn.
  Session t;
  t.dir.WriteFile("OLD.RVK", "x");
  t.dir.WriteFile("TWO.RVK", "y");
  t.keys.TypeLine("two");
  t.keys.TypeLine("three.rvk");
  p = Prepare(t, "OLD.RVK", {.for_writing = true});
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(p.name, "THREE.RVK");
  EXPECT_NE(t.FindRow("TWO.RVK Exists."), 0) << t.ScreenText();

  // Confirmed beforehand: no question.
  Session u;
  u.dir.WriteFile("OLD.RVK", "x");
  u.in.state.OverwriteConfirmed = true;
  p = Prepare(u, "OLD.RVK", {.for_writing = true});
  EXPECT_TRUE(p.ok);
  EXPECT_EQ(u.FindRow("Exists."), 0);
}

TEST(FileNames, WritingRefusesOtherKindsBeforeTouchingAnyFile) {
  struct Case {
    std::string name;
    std::string typed_new_name;  // answer to the overwrite question, if asked
    bool message;
  } cases[] = {
      {"RULES.MAX", "", true},           // a matrix where a rule set is written
      {"RULES.RVB", "", false},          // a batch file is never written
      {"RULES.RVK", "rules.mx1", true},  // a new name of another kind, typed in the dialogue
      {"R*.RVK", "", true},              // a wildcard names no single file
  };
  for (const Case& c : cases) {
    Session s;
    s.dir.WriteFile("RULES.MAX", "matrix");
    s.dir.WriteFile("RULES.MX1", "old matrix");
    s.dir.WriteFile("RULES.RVB", "batch");
    s.dir.WriteFile("RULES.RVK", "rules");
    s.dir.WriteFile("RULES.RV1", "old rules");
    if (!c.typed_new_name.empty()) s.keys.TypeLine(c.typed_new_name);
    auto before = s.dir.Files();
    s.in.state.OverwriteConfirmed = false;
    Prepared p = Prepare(s, c.name, {.for_writing = true, .required = FileKind::RuleSetFile});
    EXPECT_FALSE(p.ok) << c.name;
    EXPECT_EQ(p.kind, FileKind::None) << c.name;
    EXPECT_EQ(s.dir.Files(), before) << c.name;
    EXPECT_EQ(s.in.state.MessageHistory[0] == 28, c.message) << c.name << "\n" << s.ScreenText();
  }
}

TEST(FileNames, BackupGenerations) {
  struct Case {
    char generations;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;  // before the new version is written
  } cases[] = {
      {'1',
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v1"}, {"TEST.RV2", "v2"}},
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v0"}, {"TEST.RV2", "v2"}}},
      {'3',
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v1"}, {"TEST.RV2", "v2"}, {"TEST.RV3", "v3"}},
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v0"}, {"TEST.RV2", "v1"}, {"TEST.RV3", "v2"}}},
      {'3', {{"TEST.RVK", "v0"}}, {{"TEST.RVK", "v0"}, {"TEST.RV1", "v0"}}},
      {'3', {}, {}},
      // A gap in the generations: RV1 moves up, the missing RV2 leaves RV3 to be deleted.
      {'3',
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v1"}, {"TEST.RV3", "v3"}},
       {{"TEST.RVK", "v0"}, {"TEST.RV1", "v0"}, {"TEST.RV2", "v1"}}},
  };
  for (const Case& c : cases) {
    Session s;
    for (const auto& [name, bytes] : c.before) s.dir.WriteFile(name, bytes);
    s.in.state.BackupGenerations = c.generations;
    s.in.state.CurrentFileName = "TEST.RVK";
    EXPECT_TRUE(RotateBackups(s.in, FileKind::RuleSetFile));
    EXPECT_EQ(s.dir.Files(), c.after) << c.generations;
  }

  // A matrix keeps one backup, whatever the rule-set generations.
  Session m;
  m.dir.WriteFile("PHON.MAX", "new");
  m.dir.WriteFile("PHON.MX1", "old");
  m.in.state.BackupGenerations = '5';
  m.in.state.CurrentFileName = "PHON.MAX";
  EXPECT_TRUE(RotateBackups(m.in, FileKind::MatrixFile));
  EXPECT_EQ(m.dir.Files(),
            (std::map<std::string, std::string>{{"PHON.MAX", "new"}, {"PHON.MX1", "new"}}));
}

TEST(FileNames, BackupFailureKeepsTheFileAndReportsIt) {
  Session s;
  s.dir.WriteFile("TEST.RVK", "v0");
  std::filesystem::create_directory(s.dir.path() / "TEST.RV1");
  s.in.state.CurrentFileName = "TEST.RVK";
  s.in.state.LineOk = true;
  EXPECT_FALSE(RotateBackups(s.in, FileKind::RuleSetFile));
  EXPECT_FALSE(s.in.state.LineOk);
  EXPECT_EQ(s.in.state.MessageHistory[0], 1);
  EXPECT_EQ(s.dir.ReadFile("TEST.RVK"), "v0");

  Session f;
  f.dir.WriteFile("TEST.RVK", "v0");
  f.dir.WriteFile("TEST.RV1", "v1");
  f.in.state.CurrentFileName = "TEST.RVK";
  f.files.InjectFailures(true);
  EXPECT_FALSE(RotateBackups(f.in, FileKind::RuleSetFile));
  f.files.InjectFailures(false);
  EXPECT_EQ(f.dir.Files(),
            (std::map<std::string, std::string>{{"TEST.RVK", "v0"}, {"TEST.RV1", "v1"}}));
}

TEST(FileNames, FileExistsIsExactAndCaseBlind) {
  Session s;
  s.dir.WriteFile("lower.rvk", "");
  s.dir.WriteFile("A?.RVK", "");  // a literal question mark on the host
  std::filesystem::create_directory(s.dir.path() / "DIR.RVK");
  EXPECT_TRUE(FileExists(s.in, "LOWER.RVK"));
  EXPECT_FALSE(FileExists(s.in, "LOWER"));
  EXPECT_FALSE(FileExists(s.in, "L*.RVK"));
  EXPECT_FALSE(FileExists(s.in, "A?.RVK"));  // wildcards name no file
  EXPECT_FALSE(FileExists(s.in, "DIR.RVK"));
  EXPECT_FALSE(FileExists(s.in, std::string("LOWER.RVK\0", 10)));
  // Only the first 50 characters of a name count.
  std::string long_name = "L" + std::string(48, 'X') + "Y";
  s.dir.WriteFile(long_name, "");
  EXPECT_TRUE(FileExists(s.in, long_name + "TAIL"));
}

TEST(FileNames, WholeFileWriteFailureKeepsTheOldFile) {
  Session s;
  s.dir.WriteFile("KEEP.RVK", "old");
  std::filesystem::create_directory(s.dir.path() / "ADIR.RVK");
  s.in.state.LineOk = true;
  EXPECT_FALSE(WriteWholeFile(s.in, "ADIR.RVK", "x"));
  EXPECT_FALSE(s.in.state.LineOk);
  EXPECT_NE(s.FindRow("ADIR.RVK"), 0) << s.ScreenText();
  EXPECT_FALSE(WriteWholeFile(s.in, "\\DEV\\FULL", "x"));  // a device, not a file
  s.files.InjectFailures(true);
  EXPECT_FALSE(WriteWholeFile(s.in, "KEEP.RVK", "new"));
  s.files.InjectFailures(false);
  EXPECT_EQ(s.dir.ReadFile("KEEP.RVK"), "old");
  EXPECT_EQ(s.dir.Files().size(), 1u);  // no temporary file left behind
}

}  // namespace
}  // namespace ravek
