// Matrix files: the exact bytes, the round trip of matrix and inventory, every byte value as
// data, short and malformed files, the quiet reload, and the save dialogue with its exit
// wording, its backups and its refusals.
#include "shell/matrix_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "console/text_output.h"
#include "describe_inventory.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "shell/commands.h"
#include "shell/interpreter.h"
#include "shell/main_loop.h"
#include "shell/statement_entry.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

using testing::Session;

// Takes ints so that values above 127 can be written without a narrowing error, and appends them
// one at a time so that zero bytes stay in the string.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// The thirteen bytes of the one feature voc and the one phoneme a, "+" for it.
const std::string kVocA = Bytes({2, 2, 3, 118, 111, 99, 1, 1, 1, 97, 128, 0, 0});

// Nine features run over into the second vector byte: feature k is bit 0x80 >> ((k-1) % 8) of byte
// (k-1) / 8. For t, features 2, 8 and 9 give the bytes 0x41, 0x80, 0. Tests that compare with
// MatrixBytes(..., 9, 7) depend on the nine features and seven phonemes here.
void SmallMatrix(SegmentInventory& inv) {
  SetUpMatrix(inv, {"voc", "cons", "high", "back", "nas", "voi", "cont", "ant", "cor"},
              {{"a", "+----+---"},
               {"i", "+-+--+---"},
               {"p", "-+-----+-"},
               {"th", "-+----+++"},
               {"t", "-+-----++"},
               {"ts", "-+-----++"},  // the same vector as t
               {"n", "-+--++-++"}});
}

// 24 features and 60 phonemes; phoneme 1 has the vector bytes 26, 13 and 10 and a name made
// of the bytes 26, 13 and 10.
void FullMatrix(SegmentInventory& inv) {
  std::vector<std::string> features;
  for (int k = 1; k <= kMaxFeatures; ++k) features.push_back("f" + std::to_string(k));
  std::vector<PhonemeSpec> phonemes;
  std::string special(24, '-');
  // Features 4, 5 and 7 give 0x10 + 0x08 + 0x02 = 26 in the first vector byte, 13, 14 and 16 give
  // 0x08 + 0x04 + 0x01 = 13 in the second, 21 and 23 give 0x08 + 0x02 = 10 in the third.
  for (int k : {4, 5, 7, 13, 14, 16, 21, 23}) special[k - 1] = '+';
  phonemes.push_back({"\x1a\r\n", special});
  // The fixed seed gives the same matrix on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int i = 2; i <= kMaxPhonemes; ++i) {
    std::string signs;
    for (int k = 0; k < 24; ++k) signs.push_back(rng() % 2 ? '+' : '-');
    // The first character runs from 34 for phoneme 2 to 92 for phoneme 60, which keeps the names
    // distinct. Each third phoneme has a one-character name and the others two, so record lengths
    // vary.
    phonemes.push_back({std::string(1, static_cast<char>(32 + i)) + (i % 3 ? "x" : ""), signs});
  }
  SetUpMatrix(inv, features, phonemes);
}

// Each test gets a fresh session with its own directory, scripted keys and screen. Tests that loop
// over cases make a further Session per case, so that files and messages of one case cannot
// satisfy the checks of the next.
class MatrixFiles : public ::testing::Test {
 protected:
  MatrixFiles() {
    ClearInventory(s.in);
    ResetCategoryColours(s.in.state);
  }

  // Calls LoadMatrix directly, without a command line. LineOk is set first because a refused load
  // clears it, and a value left from an earlier step would blur the result.
  void Load(const std::string& name) {
    s.in.state.CurrentFileName = name;
    s.in.state.LineOk = true;
    LoadMatrix(s.in);
  }
  // Saves under a new name through the name dialogue.
  void SaveAs(const std::string& name, bool loaded_name_answer_no = true) {
    // With a matrix loaded, SaveMatrix first asks whether to save under the present name; the "n"
    // leads on to the name dialogue. Without one the name is asked for at once, and an "n" would
    // become part of it. The keys must be queued before the call, which reads them as it runs.
    if (s.in.inventory.MatrixLoaded && loaded_name_answer_no) s.keys.Type("n");
    s.keys.TypeLine(name);
    SaveMatrix(s.in);
  }
  // FindRow gives the screen row, counted from 1, or 0 when the text is nowhere on the screen.
  bool Shows(const std::string& text) const { return s.FindRow(text) != 0; }
  // Names and contents of the regular files, for comparing the directory before and after a step.
  // The map sorts them, so the order of the directory listing does not matter; subdirectories are
  // left out.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(s.dir.path()))
      if (e.is_regular_file())
        out[e.path().filename().string()] = s.dir.ReadFile(e.path().filename());
    return out;
  }

  Session s;
};

TEST_F(MatrixFiles, OneFeatureOnePhonemeIsThirteenBytes) {
  SetUpMatrix(s.in.inventory, {"voc"}, {{"a", "+"}});
  // With no name in the state, the VOCA.MAX expected below can only come from the name typed in
  // the dialogue, upper-cased and given its extension.
  s.in.state.MatrixFileName = "";
  SaveAs("voca");
  EXPECT_EQ(s.dir.ReadFile("VOCA.MAX"), kVocA);
  EXPECT_EQ(s.in.state.MatrixFileName, "VOCA.MAX");

  // Emptied so that the checks after the load see what was read from the file and not the matrix
  // set up above.
  ClearInventory(s.in);
  s.dir.WriteFile("READ.MAX", kVocA);
  Load("READ.MAX");
  const SegmentInventory& inv = s.in.inventory;
  ASSERT_EQ(inv.FeatureCount, 1);
  EXPECT_EQ(S(inv.Features[1].Name), "voc");
  // The first feature has the top bit of the first vector byte, so the 128 in the file reads as
  // "+" for voc, and the next sign, whose bit is clear, as "-".
  EXPECT_EQ(inv.Features[1].BitMask, 0x80);
  ASSERT_EQ(inv.PhonemeCount, 1);
  EXPECT_EQ(S(inv.Phonemes[1].Name), "a");
  EXPECT_EQ(inv.Phonemes[1].Signs[0], '+');
  EXPECT_EQ(inv.Phonemes[1].Signs[1], '-');
  // One more than the longest phoneme name, here 1 + 1.
  EXPECT_EQ(inv.NameColumnWidth, 2);
  EXPECT_TRUE(inv.MatrixLoaded);
  EXPECT_EQ(s.in.state.MatrixFileName, "READ.MAX");
  EXPECT_TRUE(Shows("     Loading..")) << s.ScreenText();
  EXPECT_TRUE(Shows("     Loaded.")) << s.ScreenText();
}

TEST_F(MatrixFiles, SavedAndLoadedMatrixIsTheSame) {
  // The small matrix leaves part of the vector bits unused and has two equal vectors; the full one
  // is at both capacities and takes the bytes 26, 13 and 10 through a real file.
  for (auto build : {SmallMatrix, FullMatrix}) {
    Session t;
    build(t.in.inventory);
    const std::string original = Describe(t.in.inventory);
    t.in.state.MatrixFileName = "ONE.MAX";
    t.in.state.OverwriteConfirmed = false;
    t.keys.Type("y");
    SaveMatrix(t.in);
    const std::string bytes = t.dir.ReadFile("ONE.MAX");
    // Stops here if nothing was written, since two empty files would compare equal at the end.
    ASSERT_FALSE(bytes.empty()) << t.ScreenText();

    ClearInventory(t.in);
    t.in.state.CurrentFileName = "ONE.MAX";
    t.in.state.LineOk = true;
    LoadMatrix(t.in);
    EXPECT_EQ(Describe(t.in.inventory), original);

    // The loaded matrix is saved once more under a second name: equal bytes show that the load
    // lost nothing that the file holds, whatever Describe prints.
    t.in.state.MatrixFileName = "TWO.MAX";
    t.keys.Type("y");
    SaveMatrix(t.in);
    EXPECT_EQ(t.dir.ReadFile("TWO.MAX"), bytes);
  }
}

TEST_F(MatrixFiles, EveryByteValueIsData) {
  FullMatrix(s.in.inventory);
  const std::string bytes = MatrixBytes(s.in.inventory, kMaxFeatures, kMaxPhonemes);
  // The counts are stored plus one: 24 features as 25, 60 phonemes as 61.
  EXPECT_EQ(bytes.substr(0, 2), Bytes({25, 61}));
  // A phoneme record is the length of the name, the name, and three vector bytes. Here 3 is the
  // length, the first 26, 13, 10 the name and the second the vector.
  const std::string first = Bytes({3, 26, 13, 10, 26, 13, 10});  // phoneme 1's record
  EXPECT_NE(bytes.find(first), std::string::npos);

  SegmentInventory back;
  ASSERT_EQ(ReadMatrixBytes(bytes, back), MatrixReadResult::Ok);
  EXPECT_EQ(S(back.Phonemes[1].Name), "\x1a\r\n");
  EXPECT_EQ(back.Phonemes[1].Vector, (FeatureVector{26, 13, 10}));
}

TEST_F(MatrixFiles, FileThatEndsEarlyReadsAsTwentySixes) {
  FullMatrix(s.in.inventory);
  const std::string bytes = MatrixBytes(s.in.inventory, kMaxFeatures, kMaxPhonemes);
  // Cut inside the last phoneme's vector: the two missing bytes read as 26.
  SegmentInventory cut;
  ASSERT_EQ(ReadMatrixBytes(bytes.substr(0, bytes.size() - 2), cut), MatrixReadResult::Ok);
  // All 24 features are in use, so no vector bit is masked off and the filler 26 arrives
  // unchanged.
  EXPECT_EQ(cut.Phonemes[60].Vector[1], 26);
  EXPECT_EQ(cut.Phonemes[60].Vector[2], 26);
  // Cut inside a name: the name is completed with 26s, then a length byte of 26 stops it.
  SegmentInventory in_name;
  // The four bytes left are 2, 2, 3 and "v". The name becomes v, 26, 26; the next byte read is the
  // first order entry, and 26 is beyond the single phoneme, hence BadOrder.
  EXPECT_EQ(ReadMatrixBytes(kVocA.substr(0, 4), in_name), MatrixReadResult::BadOrder);
  EXPECT_EQ(in_name.FeatureCount, 0);
  SegmentInventory in_length;
  // Eight bytes reach through both order entries. The next byte read is the phoneme's name length,
  // and 26 is over the limit of three.
  EXPECT_EQ(ReadMatrixBytes(kVocA.substr(0, 8), in_length), MatrixReadResult::BadPhoneme);
}

TEST_F(MatrixFiles, MalformedFilesAreRefusedAndLeaveNoMatrix) {
  // Each case breaks one rule of the format. As counts are stored plus one, a count byte of 1
  // means none, 26 means 25 features and 62 means 61 phonemes, each one over its capacity. Order
  // entries are phoneme numbers from 1 to the phoneme count, so with one phoneme both 9 and 0 are
  // refused.
  struct Case {
    std::string what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"no feature", Bytes({1, 2, 3, 'v', 'o', 'c', 1, 1, 1, 'a', 128, 0, 0})},
      {"count byte 0", Bytes({0, 2})},
      {"no phoneme", Bytes({2, 1, 3, 'v', 'o', 'c'})},
      {"25 features", Bytes({26, 2})},
      {"61 phonemes", Bytes({2, 62, 3, 'v', 'o', 'c'})},
      {"counts 255", Bytes({255, 255})},
      {"feature length 5", Bytes({2, 2, 5, 'v', 'o', 'i', 'c', 'e', 1, 1, 1, 'a', 128, 0, 0})},
      {"feature length 0", Bytes({2, 2, 0, 1, 1, 1, 'a', 128, 0, 0})},
      {"phoneme length 4", Bytes({2, 2, 3, 'v', 'o', 'c', 1, 1, 4, 'a', 'b', 'c', 'd', 0, 0, 0})},
      {"order beyond P", Bytes({2, 2, 3, 'v', 'o', 'c', 9, 1, 1, 'a', 128, 0, 0})},
      {"order 0", Bytes({2, 2, 3, 'v', 'o', 'c', 1, 0, 1, 'a', 128, 0, 0})},
  };
  for (const Case& c : cases) {
    Session t;
    // With a matrix already in memory, the zero counts below show that a refused load clears it
    // rather than leaving it or a half-read mixture.
    SmallMatrix(t.in.inventory);  // a matrix in memory before the load
    t.dir.WriteFile("BAD.MAX", c.bytes);
    t.in.state.CurrentFileName = "BAD.MAX";
    t.in.state.LineOk = true;
    t.in.state.MatrixUnsaved = true;
    LoadMatrix(t.in);
    EXPECT_FALSE(t.in.state.LineOk) << c.what;
    EXPECT_NE(t.FindRow("Atn: ** Cannot Read File Format **"), 0) << c.what << t.ScreenText();
    EXPECT_EQ(t.FindRow("Loaded."), 0) << c.what;
    EXPECT_EQ(t.in.inventory.FeatureCount, 0) << c.what;
    EXPECT_EQ(t.in.inventory.PhonemeCount, 0) << c.what;
    EXPECT_FALSE(t.in.inventory.MatrixLoaded) << c.what;
    EXPECT_EQ(t.in.state.MatrixFileName, "") << c.what;
    // A refused load leaves the unsaved flag as it was.
    EXPECT_TRUE(t.in.state.MatrixUnsaved) << c.what;
    EXPECT_EQ(t.in.state.MessageHistory[0], 10) << c.what;
  }
}

TEST_F(MatrixFiles, BytesAfterTheMatrixAndStrayVectorBitsAreIgnored) {
  // One feature: vector bits beyond it are not features and read as "-".
  std::string bytes = Bytes({2, 2, 3, 'v', 'o', 'c', 1, 1, 1, 'a', 0xC0, 0xFF, 0x01});
  // A megabyte of surplus is accepted here because ReadMatrixBytes itself sets no size limit; the
  // limit shows only when a file is loaded through LoadMatrix.
  bytes += std::string(1 << 20, '\x55');
  SegmentInventory inv;
  ASSERT_EQ(ReadMatrixBytes(bytes, inv), MatrixReadResult::Ok);
  // With one feature only the top bit counts: 0xC0 is cut to 0x80, and the other two bytes to 0.
  EXPECT_EQ(inv.Phonemes[1].Vector, (FeatureVector{0x80, 0, 0}));
  EXPECT_EQ(std::string(inv.Phonemes[1].Signs.begin(), inv.Phonemes[1].Signs.end()),
            "+" + std::string(23, '-'));
}

// A matrix file with bytes after its last record loads, with a warning; a file far beyond
// any matrix's size is refused before it is read.
TEST_F(MatrixFiles, TrailingBytesWarnAndAHugeFileIsRefused) {
  const std::string matrix = Bytes({2, 2, 3, 'v', 'o', 'c', 1, 1, 1, 'a', 0x80, 0, 0});
  struct Case {
    const char* what;
    std::string bytes;
    bool loads;
    const char* warning;  // nullptr: none
  };
  // A single 26 after the last record passes without a warning, while other surplus is counted in
  // the message. The last case is 13 bytes over kMatrixFileLimit, although its first 13 bytes are
  // a valid matrix.
  const Case cases[] = {
      {"exact", matrix, true, nullptr},
      {"end-of-file mark", matrix + "\x1a", true, nullptr},
      {"three bytes more", matrix + "xyz", true,
       "     Warning: 3 Bytes After the Last Record of the Matrix Ignored"},
      {"beyond any matrix", matrix + std::string(kMatrixFileLimit, 'x'), false, nullptr},
  };
  for (const Case& c : cases) {
    Session t;
    t.dir.WriteFile("M.MAX", c.bytes);
    t.in.state.CurrentFileName = "M.MAX";
    t.in.state.LineOk = true;
    LoadMatrix(t.in);
    EXPECT_EQ(t.in.inventory.PhonemeCount, c.loads ? 1 : 0) << c.what;
    EXPECT_EQ(t.FindRow("Cannot Read File Format") != 0, !c.loads) << c.what;
    if (c.warning) {
      EXPECT_NE(t.FindRow(c.warning), 0) << c.what << t.ScreenText();
    } else {
      EXPECT_EQ(t.FindRow("Warning:"), 0) << c.what << t.ScreenText();
    }
  }
}

TEST_F(MatrixFiles, RandomBytesNeverGiveABrokenInventory) {
  std::mt19937 rng(20240);
  for (int round = 0; round < 3000; ++round) {
    // Lengths run from 0 to 299, so empty and one-byte input occur too.
    std::string bytes(rng() % 300, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    if (bytes.size() >= 2 && round % 2) {  // plausible counts, so that the records are read
      // Count bytes 2 to 25 and 2 to 61 stand for 1 to 24 features and 1 to 60 phonemes, the whole
      // valid range. Even rounds keep their random count bytes.
      bytes[0] = static_cast<char>(2 + rng() % 24);
      bytes[1] = static_cast<char>(2 + rng() % 60);
    }
    SegmentInventory inv;
    if (ReadMatrixBytes(bytes, inv) != MatrixReadResult::Ok) {
      EXPECT_EQ(inv.FeatureCount, 0);
      EXPECT_EQ(inv.PhonemeCount, 0);
      continue;
    }
    ASSERT_GE(inv.FeatureCount, 1);
    ASSERT_LE(inv.FeatureCount, kMaxFeatures);
    ASSERT_GE(inv.PhonemeCount, 1);
    ASSERT_LE(inv.PhonemeCount, kMaxPhonemes);
    // The order tables are used as indices into the phonemes, so every entry must lie in 1 to
    // PhonemeCount. Only the range is checked, not that each phoneme occurs once.
    for (int j = 1; j <= inv.PhonemeCount; ++j) {
      ASSERT_GE(inv.NameOrder[j], 1);
      ASSERT_LE(inv.NameOrder[j], inv.PhonemeCount);
      ASSERT_GE(inv.VectorOrder[j], 1);
      ASSERT_LE(inv.VectorOrder[j], inv.PhonemeCount);
    }
    // What was read can be written and read back, and then stays the same.
    const std::string once = MatrixBytes(inv, inv.FeatureCount, inv.PhonemeCount);
    SegmentInventory again;
    ASSERT_EQ(ReadMatrixBytes(once, again), MatrixReadResult::Ok);
    ASSERT_EQ(MatrixBytes(again, again.FeatureCount, again.PhonemeCount), once);
  }
}

TEST_F(MatrixFiles, QuietReloadAfterEditing) {
  // The state as the editor leaves it: the edited matrix in the temporary file and both flags set.
  s.dir.WriteFile("_RVLTMP.MAX", kVocA);
  s.in.state.MatrixChanged = true;
  s.in.state.MatrixUnsaved = true;
  Load("_RVLTMP.MAX");
  EXPECT_EQ(s.in.inventory.FeatureCount, 1);
  EXPECT_FALSE(Shows("Loading..")) << s.ScreenText();
  EXPECT_FALSE(Shows("Loaded.")) << s.ScreenText();
  // Reloading the temporary file does not count as saving. If the flag were cleared here, the exit
  // would no longer offer to save the edit.
  EXPECT_TRUE(s.in.state.MatrixUnsaved);
}

TEST_F(MatrixFiles, LoadCommandFindsLowerCaseFiles) {
  s.dir.WriteFile("phon.max", kVocA);
  // Goes through the command line, unlike Load. The name is kept in the upper case of the command,
  // not in the spelling found on disk.
  s.in.state.InputLine = T("L/PHON.MAX");
  s.in.state.LineOk = true;
  LoadCommand(s.in);
  EXPECT_EQ(s.in.inventory.PhonemeCount, 1);
  EXPECT_EQ(s.in.state.MatrixFileName, "PHON.MAX");
  EXPECT_FALSE(s.in.state.MatrixUnsaved);
}

TEST_F(MatrixFiles, TemporaryFileIsWrittenWithoutADialogue) {
  SmallMatrix(s.in.inventory);
  s.dir.WriteFile("_RVLTMP.MAX", "old");
  s.in.state.MatrixFileName = "_RVLTMP.MAX";
  // No keys are queued: the temporary name needs no answer, and its old contents are replaced
  // without an .MX1 backup.
  SaveMatrix(s.in);
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.MAX"), MatrixBytes(s.in.inventory, 9, 7));
  EXPECT_FALSE(s.dir.Has("_RVLTMP.MX1"));
  EXPECT_FALSE(Shows("Save File as")) << s.ScreenText();
}

TEST_F(MatrixFiles, SaveUnderItsOwnNameKeepsABackup) {
  SmallMatrix(s.in.inventory);
  s.dir.WriteFile("PHON.MAX", "old");
  s.in.state.MatrixFileName = "PHON.MAX";
  s.keys.Type("y");
  SaveMatrix(s.in);
  EXPECT_TRUE(Shows("Save File as PHON.MAX? (y/n)")) << s.ScreenText();
  EXPECT_EQ(s.in.screen.At(1, s.FindRow("Save File as")).attr,
            CategoryAttribute(s.in.state, TextCategory::Prompt));
  // The "y" to the question already agrees to writing over PHON.MAX, so the notice about an
  // existing file, which belongs to the name dialogue, does not appear.
  EXPECT_FALSE(Shows("Exists.")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("PHON.MX1"), "old");
  EXPECT_EQ(s.dir.ReadFile("PHON.MAX"), MatrixBytes(s.in.inventory, 9, 7));
}

TEST_F(MatrixFiles, NameDialogue) {
  // No, then an empty name: nothing is written, but the matrix now counts as loaded.
  SmallMatrix(s.in.inventory);
  s.in.state.MatrixFileName = "PHON.MAX";
  SaveAs("");
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(s.in.inventory.MatrixLoaded);

  // A name without a dot gets ".MAX"; an existing file is reported.
  s.dir.WriteFile("PHON.MAX", "old");
  // Three answers in order: "n" to the present name, the new name, and an empty line for the
  // notice that the file exists.
  s.keys.Type("n");
  s.keys.TypeLine("phon");
  s.keys.TypeLine("");  // RETURN: write over
  SaveMatrix(s.in);
  EXPECT_TRUE(Shows("Enter Matrix File Name: phon")) << s.ScreenText();
  EXPECT_TRUE(Shows("PHON.MAX Exists.")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("PHON.MAX"), MatrixBytes(s.in.inventory, 9, 7));
  EXPECT_EQ(s.dir.ReadFile("PHON.MX1"), "old");
  EXPECT_EQ(s.in.state.MatrixFileName, "PHON.MAX");

  // An extension of no known type goes to the type dialogue; RETURN quits it.
  const auto files = Files();
  s.keys.Type("n");
  s.keys.TypeLine("phon.dat");
  s.keys.TypeLine("");
  SaveMatrix(s.in);
  EXPECT_TRUE(Shows("Expected File Types:")) << s.ScreenText();
  // Contents are compared as well as names, so this also shows that PHON.MAX and its backup were
  // not written again.
  EXPECT_EQ(Files(), files);

  // Not loaded: the name is asked for at once.
  Session t;
  SmallMatrix(t.in.inventory);
  // SaveMatrix goes by this flag and not by the counts: the matrix is there, yet the question
  // about the present name is skipped, so no "n" is queued.
  t.in.inventory.MatrixLoaded = false;
  t.keys.TypeLine("new");
  SaveMatrix(t.in);
  EXPECT_NE(t.FindRow("Enter Matrix File Name: new"), 0) << t.ScreenText();
  EXPECT_TRUE(t.dir.Has("NEW.MAX"));
  EXPECT_TRUE(t.in.inventory.MatrixLoaded);
}

TEST_F(MatrixFiles, MatrixIsNeverWrittenUnderARuleSetOrBatchName) {
  SmallMatrix(s.in.inventory);
  s.dir.WriteFile("RULES.RVK", "rules");
  s.dir.WriteFile("RULES.RV1", "old rules");
  s.dir.WriteFile("RUN.RVB", "batch");
  const auto files = Files();
  SaveAs("rules.rvk");
  SaveAs("run.rvb");
  // RULES.RV1 is among the files compared, so a refusal that came only after the old backup had
  // been replaced would fail here.
  EXPECT_EQ(Files(), files);
  EXPECT_TRUE(Shows("Atn: Bad Parameters")) << s.ScreenText();
}

TEST_F(MatrixFiles, ExitWordingAndRealCounts) {
  // Five features and seven phonemes, saved at exit: the count bytes 6 and 8.
  SetUpMatrix(s.in.inventory, {"a", "b", "c", "d", "e"},
              {{"p", "+"},
               {"q", "-+"},
               {"r", "--+"},
               {"s", "---+"},
               {"t", "----+"},
               {"u", ""},
               {"v", "+++++"}});
  // ExitSave selects the exit wording, "Save as" in place of "Save File as", and the question is
  // then not shown in the prompt colour.
  s.in.inventory.ExitSave = true;
  s.in.state.MatrixFileName = "EXIT.MAX";
  s.keys.Type("y");
  SaveMatrix(s.in);
  EXPECT_TRUE(Shows("     Save as EXIT.MAX? (y/n)")) << s.ScreenText();
  EXPECT_NE(s.in.screen.At(1, s.FindRow("Save as")).attr,
            CategoryAttribute(s.in.state, TextCategory::Prompt));
  s.keys.Type("n");  // the name dialogue then takes the question's row
  s.keys.TypeLine("other");
  SaveMatrix(s.in);
  EXPECT_TRUE(Shows("     Matrix File Name: other")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("OTHER.MAX"), s.dir.ReadFile("EXIT.MAX"));
  const std::string bytes = s.dir.ReadFile("EXIT.MAX");
  ASSERT_GE(bytes.size(), 2u);
  // Five features and seven phonemes, each stored plus one.
  EXPECT_EQ(bytes.substr(0, 2), Bytes({6, 8}));
  SegmentInventory back;
  ASSERT_EQ(ReadMatrixBytes(bytes, back), MatrixReadResult::Ok);
  EXPECT_EQ(S(back.Phonemes[7].Name), "v");

  // Inside the editor the counts hold a spare column and row, which are not written.
  s.in.inventory.ExitSave = false;
  // The true argument makes SaveMatrix leave out the spares: 6 and 8 in memory are written as five
  // features and seven phonemes, so the file equals the one saved above. The counts in memory must
  // stay as they are, since the editor goes on using them.
  s.in.inventory.FeatureCount = 6;
  s.in.inventory.PhonemeCount = 8;
  s.in.state.MatrixFileName = "_RVLTMP.MAX";
  SaveMatrix(s.in, true);
  EXPECT_EQ(s.dir.ReadFile("_RVLTMP.MAX"), bytes);
  EXPECT_EQ(s.in.inventory.FeatureCount, 6);
}

TEST_F(MatrixFiles, WriteErrorKeepsTheOldFile) {
  SmallMatrix(s.in.inventory);
  s.dir.WriteFile("PHON.MAX", "old");
  // A directory of that name stands in the way of the file, so the write fails without any
  // injected error.
  std::filesystem::create_directory(s.dir.path() / "ADIR.MAX");
  SaveAs("adir.max");
  EXPECT_TRUE(Shows("Atn: ** Transcription Error **")) << s.ScreenText();

  // Set again after the failed save so that the "y" below answers the question for PHON.MAX.
  s.in.state.MatrixFileName = "PHON.MAX";
  s.files.InjectFailures(true);
  s.keys.Type("y");
  SaveMatrix(s.in);
  s.files.InjectFailures(false);
  // The old file is neither replaced nor moved to PHON.MX1, and nothing half-written remains.
  // ADIR.MAX is missing from the list because Files skips directories.
  EXPECT_EQ(Files(), (std::map<std::string, std::string>{{"PHON.MAX", "old"}}));
  EXPECT_EQ(s.in.inventory.PhonemeCount, 7);
}

TEST_F(MatrixFiles, ExitOffersToSaveAnEditedMatrix) {
  SmallMatrix(s.in.inventory);
  s.in.state.MatrixFileName = "EXIT.MAX";
  // This flag brings up the first exit question; the second comes from SaveMatrix and names the
  // file. The keys are queued in that order.
  s.in.state.MatrixUnsaved = true;
  s.keys.Type("y");  // Matrix Edited But Not Saved. Save?
  s.keys.Type("y");  // Save as EXIT.MAX?
  ExitSequence(s.in);
  EXPECT_TRUE(Shows("     Save as EXIT.MAX? (y/n)")) << s.ScreenText();
  EXPECT_EQ(s.dir.ReadFile("EXIT.MAX"), MatrixBytes(s.in.inventory, 9, 7));
}

TEST_F(MatrixFiles, RecompileReloadsTheEditedMatrixQuietly) {
  ClearRuleStore(s.in);
  s.in.state.InputLine = T("a --> i / __ t");
  s.in.state.LineOk = true;
  ProcessStatement(s.in);  // no matrix yet: compiled as a string
  ASSERT_EQ(s.in.rules.Count(), 1);
  // Without a matrix, a is no known phoneme and is compiled as literal text.
  ASSERT_EQ(s.in.rules.Elements(1)[0].Type(), ElemLiteral);

  // What the matrix editor leaves behind when it changed the matrix.
  SmallMatrix(s.in.inventory);
  s.in.state.MatrixFileName = "_RVLTMP.MAX";
  // The order matters: the matrix is written while it is still in memory, then cleared, and only
  // then does the state get the user's file name back. After that the temporary file is the only
  // source the reload can use.
  SaveMatrix(s.in);
  ClearInventory(s.in);
  s.in.state.MatrixFileName = "PHON.MAX";
  s.in.state.MatrixChanged = true;
  s.in.state.MatrixUnsaved = true;

  s.in.state.LineOk = true;
  // MatrixChanged makes this reload the temporary matrix before it recompiles the rules, and the
  // flag is cleared afterwards. The user's file name and the unsaved flag must survive, or a later
  // save would go to the temporary name and the exit would not ask.
  RecompileBeforeDerivation(s.in);
  EXPECT_TRUE(s.in.state.LineOk) << s.ScreenText();
  EXPECT_EQ(s.in.inventory.PhonemeCount, 7);
  EXPECT_EQ(s.in.state.MatrixFileName, "PHON.MAX");
  EXPECT_TRUE(s.in.state.MatrixUnsaved);
  EXPECT_FALSE(s.in.state.MatrixChanged);
  EXPECT_FALSE(Shows("Loading..")) << s.ScreenText();
  // The same statement now finds a in the matrix, so its first element has changed from a literal
  // to a phoneme.
  EXPECT_EQ(s.in.rules.Elements(1)[0].Type(), ElemPhoneme);
}

}  // namespace
}  // namespace ravek
