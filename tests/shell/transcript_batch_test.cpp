// The transcript command and batch reading.
#include <gtest/gtest.h>

#include <filesystem>

#include "console/text_output.h"
#include "shell/batch.h"
#include "shell/main_loop.h"
#include "shell/transcript.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Session;

// Drives the transcript command and batch reading through a Session and checks the result in the
// interpreter's state, on the virtual screen and in the temporary directory. The transcript tests
// hand over single lines with T, without the line loop, and read the file back after a second T
// has closed it. The batch tests write SET.RVB, set CurrentFileName and BatchActive by hand and
// call StartBatch, after which RunLineLoop or ReadBatchLine takes lines from the file.
struct Fixture {
  Session s;
  Fixture() { s.Start(); }
  void T(const std::string& line) { s.Line(line); }
};

TEST(Transcript, OnThenOffWithFreeSpaceLines) {
  Fixture f;
  f.T("T");
  EXPECT_TRUE(f.s.in.state.TranscriptOpen);
  int row = f.s.FindRow("     Transcribing to TRANS.TXT...");
  ASSERT_NE(row, 0) << f.s.ScreenText();
  // The free space differs between machines, so only the fixed start and the 7 characters of "
  // bytes)" are compared.
  EXPECT_EQ(f.s.Row(row + 1).rfind("     (Drive C: ", 0), 0u) << f.s.Row(row + 1);
  EXPECT_EQ(f.s.Row(row + 1).substr(f.s.Row(row + 1).size() - 7), " bytes)");
  WriteLineMirrored(f.s.in, "kata");
  f.T("T");
  EXPECT_FALSE(f.s.in.state.TranscriptOpen);
  EXPECT_NE(f.s.FindRow("     Transcript Closed."), 0);
  EXPECT_EQ(f.s.dir.ReadFile("TRANS.TXT"), "kata\r\n\r\n");
}

TEST(Transcript, Names) {
  struct Case {
    const char* line;
    bool accepted;
    const char* name;
  } cases[] = {
      {"T/AB.C", true, "AB.C"},           {"T/A.B", true, "TRANS.TXT"},  // 5 characters: ignored
      {"T/1ABC.TXT", false, "TRANS.TXT"}, {"T/.ABCD", false, "TRANS.TXT"},
      {"t/out.txt", true, "OUT.TXT"},     {"T/  my   log ", true, "MY LOG"},
  };
  // Each case needs a new Fixture, because T toggles the transcript and the name stays in the
  // state. A refused name leaves TRANS.TXT in place and nothing open; an accepted one is
  // upper-cased, with outer blanks dropped and inner runs cut to one.
  for (const Case& c : cases) {
    Fixture f;
    f.T(c.line);
    EXPECT_EQ(f.s.in.state.LineOk, c.accepted) << c.line;
    EXPECT_EQ(f.s.in.state.TranscriptFileName, c.name) << c.line;
    EXPECT_EQ(f.s.in.state.TranscriptOpen, c.accepted) << c.line;
  }
}

TEST(Transcript, NameFromTheRootDirectoryAccepted) {
  Fixture f;
  f.T("T/\\DIR\\X.TXT");
  EXPECT_EQ(f.s.FindRow("Bad Parameters"), 0) << f.s.ScreenText();
  // Whether the file opens depends on the machine's root directory, so both outcomes pass, as long
  // as the message agrees with TranscriptOpen.
  EXPECT_EQ(f.s.in.state.MessageHistory[0], f.s.in.state.TranscriptOpen ? 71 : 1);
}

TEST(Transcript, AppendsAcrossRuns) {
  Fixture f;
  f.s.dir.WriteFile("TRANS.TXT", "old\r\n");
  f.T("T");
  WriteLineMirrored(f.s.in, "new");
  f.T("T");
  EXPECT_EQ(f.s.dir.ReadFile("TRANS.TXT"), "old\r\nnew\r\n\r\n");
}

TEST(Transcript, OpenFailureIsTranscriptionError) {
  Fixture f;
  // A directory of that name makes opening the file fail. Afterwards the name is TRANS.TXT again,
  // not the one that failed.
  std::filesystem::create_directory(f.s.dir.path() / "BUSY.TXT");
  f.T("T/BUSY.TXT");
  EXPECT_FALSE(f.s.in.state.TranscriptOpen);
  EXPECT_NE(f.s.FindRow("** Transcription Error **"), 0);
  EXPECT_EQ(f.s.in.state.TranscriptFileName, "TRANS.TXT");
}

TEST(Transcript, WriteFailureClosesInsteadOfEndingTheProgram) {
  Fixture f;
  f.T("T");
  // Failures start only after the transcript is open, so that writing fails and not opening. The
  // 100 lines carry 3000 characters, and the calls after the close must do no harm.
  f.s.files.InjectFailures(true);
  for (int i = 0; i < 100; ++i) WriteLineMirrored(f.s.in, std::string(30, 'x'));
  EXPECT_FALSE(f.s.in.state.TranscriptOpen);
  EXPECT_EQ(f.s.in.state.MessageHistory[0], 1);
}

TEST(Transcript, StampLine) {
  Fixture f;
  f.s.in.state.RuleSetFileName = "TEST.RVK";
  f.s.in.state.MatrixFileName = "TEST.MAX";
  f.T("T");
  WriteStampLine(f.s.in);
  f.T("T");
  std::string text = f.s.dir.ReadFile("TRANS.TXT");
  // Date and time vary, so only the fixed text around them is checked; position 0 proves that a
  // blank line comes first.
  ASSERT_EQ(text.rfind("\r\n-*- Date: ", 0), 0u) << text;
  // Transcripts are UTF-8: the box is U+25A0.
  EXPECT_NE(text.find(" \xE2\x96\xA0 Time: "), std::string::npos);
  EXPECT_NE(text.find(" \xE2\x96\xA0 Files: TEST.RVK TEST.MAX -*-\r\n\r\n"), std::string::npos);
}

TEST(Batch, LinesAreInputLines) {
  Session s;
  // One line ends in CR LF and the other in a bare LF; both must be read as whole lines.
  s.dir.WriteFile("SET.RVB", "//DFI44\r\n//PP+\n");
  s.keys.TypeLine("L/SET.RVB");
  s.keys.TypeLine("X");
  s.in.state.CurrentFileName = "SET.RVB";
  FreshStart(s.in);
  s.in.state.BatchActive = true;
  StartBatch(s.in);
  RunLineLoop(s.in);
  EXPECT_EQ(s.in.state.DerivedFormColumn, 44);
  EXPECT_TRUE(s.in.state.PadSymbols);
  EXPECT_NE(s.FindRow("     Batch File Read."), 0) << s.ScreenText();
}

TEST(Batch, InterruptAnsweredYesStopsNoContinues) {
  for (char answer : {'y', 'n'}) {
    Session s;
    s.dir.WriteFile("SET.RVB", "//DFI44\r\n//DFI45\r\n");
    FreshStart(s.in);
    s.in.state.CurrentFileName = "SET.RVB";
    s.in.state.BatchActive = true;
    StartBatch(s.in);
    s.keys.SetKeysWaiting(true);
    s.keys.Type(std::string("q") + answer);  // another key is waited past
    s.keys.TypeLine("X");
    s.keys.SetKeysWaiting(false);
    // The first poll sees a key waiting.
    s.keys.SetKeysWaiting(true);
    s.in.state.LineOk = true;
    ReadBatchLine(s.in);
    // With no key waiting any more, the loop below can read on without being interrupted again.
    s.keys.SetKeysWaiting(false);
    EXPECT_NE(s.FindRow("Batch File Interrupted. Stop Reading? (y/n)"), 0) << s.ScreenText();
    if (answer == 'y') {
      EXPECT_FALSE(s.in.state.BatchActive);
      EXPECT_NE(s.FindRow("     Batch File Reading Stopped"), 0) << s.ScreenText();
    } else {
      EXPECT_TRUE(s.in.state.BatchActive);
      RunLineLoop(s.in);
      // 45 comes from the file's last line, so reading went on to the end after the answer n.
      EXPECT_EQ(s.in.state.DerivedFormColumn, 45);
    }
  }
}

TEST(Batch, ExpectedLineWithoutResidueCheckingIsUnpaired) {
  Session s;
  s.dir.WriteFile("SET.RVB", "=?kata\r\n//DFI44\r\n");
  FreshStart(s.in);
  s.in.state.CurrentFileName = "SET.RVB";
  s.in.state.BatchActive = true;
  StartBatch(s.in);
  RunLineLoop(s.in);
  EXPECT_NE(s.FindRow("** Unpaired <<,=? in Residue Checking File **"), 0) << s.ScreenText();
  // 35 and not 44 shows that the line after the unpaired one was not carried out.
  EXPECT_EQ(s.in.state.DerivedFormColumn, 35);
}

}  // namespace
}  // namespace ravek
