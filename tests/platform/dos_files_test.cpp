// DOS file services over a temporary directory: names, safe writes, appends, renames,
// deletes, wildcard searches, the current directory.
#include "platform/dos_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/unicode.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

namespace fs = std::filesystem;
using testing::TempDir;

class DosFilesTest : public ::testing::Test {
 protected:
  DosFilesTest() : files(dir.path().string()) {}

  // The names on disk, as the host spells them.
  std::set<std::string> HostNames(const fs::path& where) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(where)) names.insert(e.path().filename().string());
    return names;
  }
  std::set<std::string> HostNames() const { return HostNames(dir.path()); }

  // The temporary directory as a DOS name with a drive and "\" separators.
  std::string DosPathOf(const std::string& leaf) const {
    std::string p = (dir.path() / leaf).string();
    std::replace(p.begin(), p.end(), '/', '\\');
    return "C:" + p;
  }

  TempDir dir;
  DosFiles files;
};

TEST_F(DosFilesTest, ExistingFilesAreFoundWhateverTheCaseAndSpellingOfTheName) {
  dir.WriteFile("rules.rvk", "lower");
  fs::create_directory(dir.path() / "Sub");
  dir.WriteFile("Sub/Data.max", "nested");
  struct Case {
    std::string name;
    std::string content;
  };
  const Case cases[] = {
      {"RULES.RVK", "lower"},
      {"rules.rvk", "lower"},
      {"Rules.Rvk", "lower"},
      {"C:RULES.RVK", "lower"},
      {"a:rules.RVK", "lower"},
      {"SUB\\DATA.MAX", "nested"},
      {"sub/data.max", "nested"},
      {"C:SUB\\DATA.MAX", "nested"},
      {".\\SUB\\..\\RULES.RVK", "lower"},
      {DosPathOf("RULES.RVK"), "lower"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(files.Exists(c.name));
    EXPECT_EQ(files.ReadAll(c.name).value_or("<none>"), c.content);
  }
  EXPECT_EQ(fs::path(files.HostPath("RULES.RVK")).filename(), "rules.rvk");
  EXPECT_TRUE(files.IsDirectory("SUB"));
  EXPECT_FALSE(files.Exists("SUB"));  // a directory is not a file
  EXPECT_FALSE(files.Exists("RULES"));
}

TEST_F(DosFilesTest, HiddenNamesAreFoundOnlyAsSpelled) {
  dir.WriteFile(".profile", "login");
  fs::create_directory(dir.path() / ".cfg");
  dir.WriteFile(".cfg/rc", "nested");
  EXPECT_TRUE(files.Exists(".profile"));
  EXPECT_EQ(files.ReadAll(".cfg\\rc").value_or("<none>"), "nested");  // the folder too
  for (const char* name : {".PROFILE", ".Profile", ".CFG\\RC", "C:.PROFILE"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(files.Exists(name));
    EXPECT_FALSE(files.Remove(name));
  }
  // An upper-cased hidden name makes a file of its own, or fails for want of its folder.
  ASSERT_TRUE(files.Append(".PROFILE", "appended"));
  EXPECT_FALSE(files.WriteAll(".CFG\\RC", "other"));
  EXPECT_EQ(dir.ReadFile(".profile"), "login");
  EXPECT_EQ(dir.ReadFile(".cfg/rc"), "nested");
  EXPECT_EQ(dir.ReadFile(".PROFILE"), "appended");
}

TEST_F(DosFilesTest, NamesThatCanNameNoFileAreRefused) {
  dir.WriteFile("A", "x");
  for (std::string name : {std::string(), std::string("A\0B", 3), std::string("\0", 1)}) {
    EXPECT_EQ(files.HostPath(name), "");
    EXPECT_FALSE(files.Exists(name));
    EXPECT_FALSE(files.ReadAll(name).has_value());
    EXPECT_FALSE(files.WriteAll(name, "data"));
    EXPECT_FALSE(files.Append(name, "data"));
  }
  EXPECT_EQ(dir.ReadFile("A"), "x");
}

TEST_F(DosFilesTest, ANewFileTakesTheSpellingGivenAndAnOldOneKeepsItsOwn) {
  ASSERT_TRUE(files.WriteAll("NEW.RVK", "one"));
  dir.WriteFile("old.max", "old");
  ASSERT_TRUE(files.WriteAll("OLD.MAX", "replaced"));
  EXPECT_EQ(HostNames(), (std::set<std::string>{"NEW.RVK", "old.max"}));
  EXPECT_EQ(dir.ReadFile("old.max"), "replaced");
  EXPECT_EQ(dir.ReadFile("NEW.RVK"), "one");
}

TEST_F(DosFilesTest, CodePageLettersInNamesAreUtf8OnDisk) {
  dir.WriteFile("caf\xC3\xA9.rvk", "accent");  // café.rvk
  EXPECT_EQ(files.ReadAll("CAF\x82.RVK").value_or(""), "accent");
  ASSERT_TRUE(files.WriteAll("\xE0\xE1.MAX", "greek"));  // αß in code page 437
  EXPECT_EQ(dir.ReadFile("\xCE\xB1\xC3\x9F.MAX"), "greek");
}

TEST_F(DosFilesTest, WriteAllKeepsTheOldFileWhenTheWriteFails) {
  dir.WriteFile("KEEP.RVK", "old contents\r\n");
  files.InjectFailures(true);
  EXPECT_FALSE(files.WriteAll("KEEP.RVK", "new contents\r\n"));
  EXPECT_FALSE(files.WriteAll("OTHER.RVK", "new"));
  files.InjectFailures(false);
  EXPECT_EQ(dir.ReadFile("KEEP.RVK"), "old contents\r\n");
  // The temporary file is gone too, and no new file was made.
  EXPECT_EQ(HostNames(), std::set<std::string>{"KEEP.RVK"});
  EXPECT_TRUE(files.WriteAll("KEEP.RVK", "new contents\r\n"));
  EXPECT_EQ(dir.ReadFile("KEEP.RVK"), "new contents\r\n");
  EXPECT_EQ(HostNames(), std::set<std::string>{"KEEP.RVK"});
}

// Each operation of a whole-file write and of an append failed in turn: the old file stays
// whole, nothing is left beside it, and the call reports the failure.
TEST_F(DosFilesTest, EveryFailedOperationOfAWriteOrAppendKeepsTheOldFile) {
  struct Case {
    const char* what;
    bool (*run)(DosFiles&);
  };
  const Case cases[] = {
      {"write all", [](DosFiles& f) { return f.WriteAll("KEEP.RVK", "new contents\r\n"); }},
      {"append", [](DosFiles& f) { return f.Append("KEEP.RVK", "more\r\n"); }},
  };
  for (const Case& c : cases) {
    dir.WriteFile("KEEP.RVK", "old contents\r\n");
    files.FailOperation(0);
    ASSERT_TRUE(c.run(files)) << c.what;
    const unsigned operations = files.OperationsCounted();
    EXPECT_GE(operations, 2u) << c.what;
    for (unsigned n = 1; n <= operations; ++n) {
      dir.WriteFile("KEEP.RVK", "old contents\r\n");
      files.FailOperation(n);
      EXPECT_FALSE(c.run(files)) << c.what << ", operation " << n;
      EXPECT_EQ(dir.ReadFile("KEEP.RVK"), "old contents\r\n") << c.what << ", operation " << n;
      EXPECT_EQ(HostNames(), std::set<std::string>{"KEEP.RVK"}) << c.what << ", operation " << n;
    }
    files.FailOperation(0);
  }
}

// A save that was killed leaves its temporary file; the next save of that name removes
// those of processes that no longer run, and nothing else.
TEST_F(DosFilesTest, WriteAllRemovesStaleTemporaryFilesOfItsName) {
  const std::string living = ".KEEP.RVK." + std::to_string(::getppid()) + ".1.tmp";
  const std::set<std::string> kept = {".KEEP.RVK.x.1.tmp", ".OTHER.RVK.999999999.1.tmp",
                                      ".KEEP.RVK.999999999.tmp", living};
  for (const std::string& n : kept) dir.WriteFile(n, "");
  dir.WriteFile(".KEEP.RVK.999999999.3.tmp", "dead");
  dir.WriteFile(".KEEP.RVK." + std::to_string(::getpid()) + ".77.tmp", "earlier run");
  ASSERT_TRUE(files.WriteAll("KEEP.RVK", "new"));
  std::set<std::string> expected = kept;
  expected.insert("KEEP.RVK");
  EXPECT_EQ(HostNames(), expected);
}

TEST_F(DosFilesTest, WriteAllRefusesADirectoryOrMissingDirectoryWhereTheFileShouldBe) {
  fs::create_directory(dir.path() / "TEST.RVK");
  dir.WriteFile("TEST.RVK/inside", "kept");
  EXPECT_FALSE(files.WriteAll("TEST.RVK", "data"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "TEST.RVK"));
  EXPECT_EQ(dir.ReadFile("TEST.RVK/inside"), "kept");
  EXPECT_FALSE(files.WriteAll("NOSUCH\\TEST.RVK", "data"));
  EXPECT_EQ(HostNames(), std::set<std::string>{"TEST.RVK"});
  EXPECT_EQ(HostNames(dir.path() / "TEST.RVK"), std::set<std::string>{"inside"});
}

TEST_F(DosFilesTest, WriteAllKeepsThePermissionsOfTheFileItReplaces) {
  dir.WriteFile("MODE.RVK", "x");
  fs::permissions(dir.path() / "MODE.RVK", fs::perms(0640));
  ASSERT_TRUE(files.WriteAll("MODE.RVK", "y"));
  EXPECT_EQ(fs::status(dir.path() / "MODE.RVK").permissions(), fs::perms(0640));
}

TEST_F(DosFilesTest, AFullDeviceFailsAppendAndIsNeverReplacedByWriteAll) {
  struct stat st;
  if (::stat("/dev/full", &st) != 0 || !S_ISCHR(st.st_mode)) GTEST_SKIP() << "no /dev/full";
  // "\" starts from the root of the drive, the host's "/"; DEV and FULL match case-blind.
  EXPECT_FALSE(files.Append("\\DEV\\FULL", "text"));
  EXPECT_FALSE(files.Append("C:\\dev\\full", "text"));
  EXPECT_FALSE(files.WriteAll("\\DEV\\FULL", "text"));
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(DosFilesTest, AppendCreatesAddsAndFailsWithoutChangingTheFile) {
  EXPECT_TRUE(files.Append("TRANS.TXT", ""));
  EXPECT_TRUE(dir.Has("TRANS.TXT"));
  EXPECT_TRUE(files.Append("trans.txt", "one\r\n"));
  EXPECT_TRUE(files.Append("TRANS.TXT", "two\r\n"));
  EXPECT_EQ(dir.ReadFile("TRANS.TXT"), "one\r\ntwo\r\n");
  files.InjectFailures(true);
  EXPECT_FALSE(files.Append("TRANS.TXT", "three\r\n"));
  files.InjectFailures(false);
  EXPECT_EQ(dir.ReadFile("TRANS.TXT"), "one\r\ntwo\r\n");
  fs::create_directory(dir.path() / "ADIR");
  EXPECT_FALSE(files.Append("ADIR", "x"));
}

// The transcript's file stays open between writes, and still follows its name.
TEST_F(DosFilesTest, AppendFileKeepsAppendingAndFollowsItsName) {
  AppendFile f;
  ASSERT_TRUE(f.Open(files, "trans.txt"));
  EXPECT_TRUE(dir.Has("trans.txt"));
  EXPECT_TRUE(f.Write("one\r\n"));
  EXPECT_TRUE(f.Write("two\r\n"));
  EXPECT_EQ(dir.ReadFile("trans.txt"), "one\r\ntwo\r\n");
  files.InjectFailures(true);
  EXPECT_FALSE(f.Write("lost\r\n"));
  files.InjectFailures(false);
  EXPECT_EQ(dir.ReadFile("trans.txt"), "one\r\ntwo\r\n");
  // Renamed away: the next write makes the file of the name anew, as appending by name did.
  fs::rename(dir.path() / "trans.txt", dir.path() / "old.txt");
  EXPECT_TRUE(f.Write("three\r\n"));
  EXPECT_EQ(dir.ReadFile("trans.txt"), "three\r\n");
  EXPECT_EQ(dir.ReadFile("old.txt"), "one\r\ntwo\r\n");
  // Replaced by another file: the writes go to the new one.
  dir.WriteFile("other.txt", "new\r\n");
  fs::rename(dir.path() / "other.txt", dir.path() / "trans.txt");
  EXPECT_TRUE(f.Write("four\r\n"));
  EXPECT_EQ(dir.ReadFile("trans.txt"), "new\r\nfour\r\n");
  AppendFile moved = std::move(f);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_TRUE(moved.Write("five\r\n"));
  EXPECT_EQ(dir.ReadFile("trans.txt"), "new\r\nfour\r\nfive\r\n");

  fs::create_directory(dir.path() / "ADIR");
  AppendFile d;
  EXPECT_FALSE(d.Open(files, "ADIR"));
  EXPECT_FALSE(d.Write("x"));
  files.InjectFailures(true);
  EXPECT_FALSE(d.Open(files, "NEW.TXT"));
  files.InjectFailures(false);
  EXPECT_FALSE(dir.Has("NEW.TXT"));
  struct stat st;
  if (::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode)) {
    AppendFile full;
    ASSERT_TRUE(full.Open(files, "\\DEV\\FULL"));
    EXPECT_FALSE(full.Write("text"));
  }
}

TEST_F(DosFilesTest, ReplacePutsAFileInTheOldOnesPlaceOrChangesNothing) {
  dir.WriteFile("RUN.PRV", "old");
  dir.WriteFile("RUN.PR$", "new");
  files.InjectFailures(true);
  EXPECT_FALSE(files.Replace("RUN.PR$", "RUN.PRV"));
  files.InjectFailures(false);
  EXPECT_EQ(dir.ReadFile("RUN.PRV"), "old");
  EXPECT_EQ(dir.ReadFile("RUN.PR$"), "new");
  ASSERT_TRUE(files.Replace("run.pr$", "run.prv"));
  EXPECT_EQ(HostNames(), std::set<std::string>{"RUN.PRV"});
  EXPECT_EQ(dir.ReadFile("RUN.PRV"), "new");
  // A new name is made; a directory in the way and a missing source are refused.
  dir.WriteFile("A.TMP", "a");
  ASSERT_TRUE(files.Replace("A.TMP", "B.OUT"));
  EXPECT_EQ(dir.ReadFile("B.OUT"), "a");
  fs::create_directory(dir.path() / "KEEP.PRV");
  EXPECT_FALSE(files.Replace("B.OUT", "KEEP.PRV"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "KEEP.PRV"));
  EXPECT_EQ(dir.ReadFile("B.OUT"), "a");
  EXPECT_FALSE(files.Replace("MISSING.TMP", "RUN.PRV"));
  EXPECT_EQ(dir.ReadFile("RUN.PRV"), "new");
}

TEST_F(DosFilesTest, RenameAndRemoveFollowDosRules) {
  dir.WriteFile("test.rvk", "rules");
  dir.WriteFile("TEST.RV1", "backup");
  // The new name exists: nothing happens.
  EXPECT_FALSE(files.Rename("TEST.RVK", "test.rv1"));
  EXPECT_EQ(dir.ReadFile("TEST.RV1"), "backup");
  ASSERT_TRUE(files.Remove("test.RV1"));
  EXPECT_FALSE(dir.Has("TEST.RV1"));
  ASSERT_TRUE(files.Rename("TEST.RVK", "TEST.RV1"));
  EXPECT_EQ(HostNames(), std::set<std::string>{"TEST.RV1"});
  EXPECT_EQ(dir.ReadFile("TEST.RV1"), "rules");
  // Only the case differs: the file takes the new spelling.
  ASSERT_TRUE(files.Rename("TEST.RV1", "Test.rv1"));
  EXPECT_EQ(HostNames(), std::set<std::string>{"Test.rv1"});

  EXPECT_FALSE(files.Rename("MISSING.RVK", "OTHER.RVK"));
  EXPECT_FALSE(files.Remove("MISSING.RVK"));
  fs::create_directory(dir.path() / "KEEPDIR");
  EXPECT_FALSE(files.Remove("KEEPDIR"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "KEEPDIR"));

  files.InjectFailures(true);
  EXPECT_FALSE(files.Rename("TEST.RV1", "TEST.RV2"));
  EXPECT_FALSE(files.Remove("TEST.RV1"));
  files.InjectFailures(false);
  EXPECT_EQ(HostNames(), (std::set<std::string>{"KEEPDIR", "Test.rv1"}));
}

TEST(WildcardMatch, FollowsDosRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*.*", "RULES.RVK", true},
      {"*.*", "README", true},
      {"*.*", "archive.tar.gz", true},
      {"*", "README", true},
      {"*", "RULES.RVK", false},  // no dot: names without an extension only
      {"*.", "README", true},
      {"*.RVK", "rules.rvk", true},  // case-insensitive
      {"*.rvk", "RULES.RVK", true},
      {"*.RVK", "RULES.RVB", false},
      {"*.RVK", "RULES.RVKX", false},
      {"????????.MAX", "A.MAX", true},  // "?" also stands for nothing at the end
      {"????????.MAX", "ABCDEFGH.MAX", true},
      {"????????.MAX", "ABCDEFGHI.MAX", false},
      {"????????.MX?", "RULES.MX1", true},
      {"????????.MX?", "RULES.MX", true},
      {"????????.MX?", "RULES.MX12", false},
      {"????????.???", "RULES", true},
      {"????????.???", "RULES.RVK", true},
      {"????????.???", "RULES.TEXT", false},
      {"A?C", "ABC", true},
      {"A?C", "AC", false},  // "?" inside a part needs a character
      {"TEST.*", "TEST", true},
      {"TEST.*", "TEST.RVK", true},
      {"TEST.*", "TESTS.RVK", false},
      {"T*T.RV?", "TEST.RV1", true},
      {"T*T.RV?", "TEST.RVK", true},
      {"T*T.RV?", "TESX.RV1", false},
      {"*.RV?", "A.B.RV2", true},  // the extension is what follows the last dot
      {"RULES.RVK", "rules.rvk", true},
      {"RULES.RVK", "RULES.RV", false},
      {"", "", true},
      {"", "A", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosFiles::WildcardMatch(c.pattern, c.name), c.match)
        << "pattern " << c.pattern << " name " << c.name;
  }
  // Many stars cost no more than a pass over the name.
  EXPECT_FALSE(DosFiles::WildcardMatch(std::string(200, '*') + "B", std::string(200, 'A')));
}

TEST_F(DosFilesTest, FindListsMatchingFilesSortedByName) {
  dir.WriteFile("test.rvk", "12345");
  dir.WriteFile("ALPHA.RVK", "");
  dir.WriteFile("Beta.rvk", "");
  dir.WriteFile("beta.RVB", "");
  dir.WriteFile("longername.rvk", "");
  dir.WriteFile(".hidden.rvk", "");
  fs::create_directory(dir.path() / "DIR.RVK");
  fs::create_directory(dir.path() / "sub");
  dir.WriteFile("sub/inner.rvk", "");

  auto names = [](const std::vector<DirEntry>& found) {
    std::vector<std::string> out;
    for (const DirEntry& e : found) out.push_back(e.name + (e.directory ? "/" : ""));
    return out;
  };
  EXPECT_EQ(names(files.Find("*.RVK")),
            (std::vector<std::string>{"ALPHA.RVK", "Beta.rvk", "longername.rvk", "test.rvk"}));
  EXPECT_EQ(names(files.Find("????????.RVK")),
            (std::vector<std::string>{"ALPHA.RVK", "Beta.rvk", "test.rvk"}));
  EXPECT_EQ(names(files.Find("*.rvk", true)),
            (std::vector<std::string>{"ALPHA.RVK", "Beta.rvk", "DIR.RVK/", "longername.rvk",
                                      "test.rvk"}));
  EXPECT_EQ(names(files.Find("SUB\\*.*")), std::vector<std::string>{"inner.rvk"});
  EXPECT_EQ(names(files.Find(".*.rvk")), std::vector<std::string>{".hidden.rvk"});
  EXPECT_TRUE(files.Find("*.MAX").empty());
  EXPECT_TRUE(files.Find("NOSUCH\\*.*").empty());
  auto test = files.Find("TEST.RVK");
  ASSERT_EQ(test.size(), 1u);
  EXPECT_EQ(test[0].size, 5u);
  EXPECT_FALSE(test[0].directory);
}

TEST_F(DosFilesTest, FindShowsHostNamesInCodePage437) {
  dir.WriteFile("\xCE\xB1.max", "");           // α
  dir.WriteFile("\xE6\x97\xA5.max", "");       // a letter code page 437 does not have
  dir.WriteFile(std::string("\xFF.max"), "");  // no UTF-8 at all
  std::vector<std::string> found;
  for (const DirEntry& e : files.Find("*.MAX")) found.push_back(e.name);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{"?.max", "?.max", "\xE0.max"}));
}

TEST_F(DosFilesTest, CurrentDirectoryLooksLikeDos) {
  std::string expected = fs::canonical(dir.path()).string();
  std::replace(expected.begin(), expected.end(), '/', '\\');
  std::transform(expected.begin(), expected.end(), expected.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  EXPECT_EQ(files.CurrentDrive(), 'C');
  EXPECT_EQ(files.CurrentDirectory(), "C:" + expected);
  EXPECT_EQ(DosFiles("/").CurrentDirectory(), "C:\\");
  EXPECT_EQ(DosFiles((dir.path() / "missing").string()).CurrentDirectory(), "");
  EXPECT_GT(files.FreeSpace(), 0u);
}

TEST_F(DosFilesTest, TextReaderTakesCrLfAndLfLineEnds) {
  dir.WriteFile("LINES.RVB", "one\r\ntwo\n\r\nlast");
  TextReader reader;
  ASSERT_TRUE(reader.Open(files, "lines.rvb"));
  std::vector<Text> lines;
  while (auto line = reader.ReadLine()) lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<Text>{U"one", U"two", U"", U"last"}));
  EXPECT_FALSE(reader.Open(files, "MISSING.RVB"));
  EXPECT_FALSE(reader.ReadLine().has_value());
}

TEST_F(DosFilesTest, TextReaderDecodesEachFileByItsEncoding) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Text> lines;
  };
  const Case cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF<<k\xC3\xA4\n=?k\xCA\x83\r\n", {T("<<k\x84"), U"=?k\u0283"}},
      {"code page 437", "\xEF\xBB\xBF\x84\r\n", {T("\xEF\xBB\xBF\x84")}},
      // Decided at the first line that is not ASCII, by the rest of the file.
      {"UTF-8 after ASCII", "ok\r\n\xC3\xA4\r\n", {U"ok", T("\x84")}},
      {"invalid further on", "ok\r\n\xC3\xA4\r\nx\x84\r\n", {U"ok", T("\xC3\xA4"), T("x\x84")}},
  };
  for (const Case& c : cases) {
    dir.WriteFile("ENC.RVB", c.bytes);
    TextReader reader;
    ASSERT_TRUE(reader.Open(files, "ENC.RVB")) << c.what;
    std::vector<Text> lines;
    while (auto line = reader.ReadLine()) lines.push_back(*line);
    EXPECT_EQ(lines, c.lines) << c.what;
  }
}

// Lines cut between blocks come out whole, whatever the block size: a CR LF split between
// two blocks, a line longer than a block (and longer than a line keeps), a last line without
// a line end, and the encoding decided by bytes that lie in blocks not yet read.
TEST_F(DosFilesTest, TextReaderLinesDoNotDependOnTheBlocks) {
  const std::string long_line(TextReader::kMaxLineBytes + 10, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Text> lines;
  };
  const Case cases[] = {
      {"line ends", "ab\r\ncd\n\r\nlast", {U"ab", U"cd", U"", U"last"}},
      {"a long line cut to what a line keeps",
       long_line + "\r\nend\r\n",
       {Text(TextReader::kMaxLineBytes, 'x'), U"end"}},
      {"UTF-8 at the end decides",
       "ab\r\ncd\xC3\xA4\r\nef\r\ngh\xC3\xA4",
       {U"ab", T("cd\x84"), U"ef", T("gh\x84")}},
      {"invalid at the end decides",
       "ab\r\ncd\xC3\xA4\r\nef\r\ngh\x84",
       {U"ab", T("cd\xC3\xA4"), U"ef", T("gh\x84")}},
      {"mark and UTF-8",
       "\xEF\xBB\xBF"
       "ab\r\n\xC3\xA4\r\n",
       {U"ab", T("\x84")}},
      {"a character cut at the end", "ab\r\n\xC3\xA4\xC3", {U"ab", T("\xC3\xA4\xC3")}},
  };
  for (const Case& c : cases) {
    dir.WriteFile("CUT.RVB", c.bytes);
    for (size_t block : {size_t{4}, size_t{5}, size_t{7}, size_t{64}, TextReader::kBlockBytes}) {
      TextReader reader(block);
      ASSERT_TRUE(reader.Open(files, "CUT.RVB")) << c.what;
      std::vector<Text> lines;
      Text line;
      while (reader.ReadLine(line)) lines.push_back(line);
      EXPECT_EQ(lines, c.lines) << c.what << ", block " << block;
      EXPECT_TRUE(reader.AtEnd());
      // The same lines in UTF-8.
      ASSERT_TRUE(reader.Open(files, "CUT.RVB"));
      std::vector<std::string> utf8;
      for (std::string l; reader.ReadLineUtf8(l);) utf8.push_back(l);
      ASSERT_EQ(utf8.size(), c.lines.size()) << c.what << ", block " << block;
      for (size_t k = 0; k < utf8.size(); ++k)
        EXPECT_EQ(utf8[k], Utf8FromText(c.lines[k])) << c.what << ", block " << block;
    }
  }
}

// A line read in UTF-8 is what its text gives when written in UTF-8, also where the bytes
// are taken as they are: every character below U+0300 (the pilcrow and section sign among
// them, which the code page keeps as control values), marks that compose, a mark at the
// start, and a character cut where a long line is cut.
TEST_F(DosFilesTest, TextReaderUtf8LinesAreTheirTextsInUtf8) {
  std::string bytes;
  for (char32_t cp = 0x80; cp < 0x300; ++cp) {
    bytes += "<<";
    AppendUtf8(bytes, cp);
    bytes += "a\r\n";
  }
  bytes +=
      "e\xCC\x81\r\n\xCC\x81x\r\n\xE2\x98\xBA\r\n\xEF\xBB\xBF"
      "ab\r\n";
  for (size_t cut :
       {TextReader::kMaxLineBytes - 2, TextReader::kMaxLineBytes - 1, TextReader::kMaxLineBytes}) {
    bytes += std::string(cut, 'y');
    bytes += "\xC3\xA4\xC3\xA4\r\n";
  }
  dir.WriteFile("ALL.PRV", bytes);
  TextReader text_reader, utf8_reader;
  ASSERT_TRUE(text_reader.Open(files, "ALL.PRV"));
  ASSERT_TRUE(utf8_reader.Open(files, "ALL.PRV"));
  Text text;
  std::string utf8;
  int lines = 0;
  while (text_reader.ReadLine(text)) {
    ASSERT_TRUE(utf8_reader.ReadLineUtf8(utf8)) << "line " << lines;
    EXPECT_EQ(utf8, Utf8FromText(text)) << "line " << lines;
    ++lines;
  }
  EXPECT_FALSE(utf8_reader.ReadLineUtf8(utf8));
  EXPECT_EQ(lines, 0x300 - 0x80 + 4 + 3);
}

// A character beyond ASCII is found wherever it lies in a line and wherever the line lies in
// the block (the bytes are looked at in groups): in a UTF-8 file every such line is decoded.
TEST_F(DosFilesTest, TextReaderFindsBytesBeyondAsciiAnywhereInALine) {
  std::string bytes;
  std::vector<Text> lines;
  for (size_t length = 2; length <= 40; ++length) {
    for (size_t at = 0; at + 2 <= length; ++at) {
      bytes += std::string(at, 'a') + "\xC3\xA4" + std::string(length - at - 2, 'b');
      bytes += length % 2 ? "\n" : "\r\n";
      lines.push_back(Text(at, 'a') + T("\x84") + Text(length - at - 2, 'b'));
      // An ASCII line between, of a length that moves the next line's start in its group
      // (and grows or shrinks the text read into).
      const std::string ascii = std::string("0123456789ABCDEFG").substr(0, at % 17);
      bytes += ascii + "\n";
      lines.push_back(Text(ascii.begin(), ascii.end()));
    }
  }
  dir.WriteFile("WIDE.RVB", bytes);
  for (size_t block : {size_t{64}, size_t{100}, TextReader::kBlockBytes}) {
    TextReader reader(block);
    ASSERT_TRUE(reader.Open(files, "WIDE.RVB"));
    std::vector<Text> read;
    for (Text line; reader.ReadLine(line);) read.push_back(line);
    EXPECT_EQ(read, lines) << "block " << block;
  }
}

// A line cut to a number of characters, and split after a prefix: the prefix is looked for
// in the line's text as ReadLine gives it (decoded and cut), not in its bytes.
TEST_F(DosFilesTest, TextReaderCutsLinesAndSplitsOffAPrefix) {
  using Start = TextReader::LineStart;
  struct Case {
    const char* what;
    std::string bytes;
    Start start;
    Text text;  // the rest after the prefix, or the whole line
  };
  const std::string wide = "\xCA\x83";  // one character, two bytes
  std::string wide_line;
  for (int k = 0; k < 12; ++k) wide_line += wide;
  const Case cases[] = {
      {"the prefix", "<<abc", Start::kPrefix, U"abc"},
      {"the prefix alone", "<<", Start::kPrefix, U""},
      {"another line", "=?abc", Start::kOther, U"=?abc"},
      {"shorter than the prefix", "<", Start::kOther, U"<"},
      {"empty", "", Start::kOther, U""},
      {"the prefix beyond ASCII", "<<k" + wide, Start::kPrefix, U"k\u0283"},
      // "<" and U+0338 compose to one character.
      {"bytes of the prefix, not its text",
       "<<\xCC\xB8"
       "ab",
       Start::kOther, U"<\u226Eab"},
      {"text of the prefix after a mark", "\xEF\xBB\xBF<<ab", Start::kPrefix, U"ab"},
      {"cut", "<<" + std::string(20, 'x'), Start::kPrefix, Text(8, 'x')},
      {"cut on characters", "<<" + wide_line, Start::kPrefix, Text(8, U'\u0283')},
      {"cut within the prefix", "<x", Start::kOther, U"<x"},
  };
  std::string bytes = "\xC3\xA4\r\n";  // the file is UTF-8
  for (const Case& c : cases) bytes += c.bytes + "\r\n";
  dir.WriteFile("PAIRS.RVB", bytes);
  for (size_t block : {size_t{5}, TextReader::kBlockBytes}) {
    TextReader reader(block), cut_reader(block);
    ASSERT_TRUE(reader.Open(files, "PAIRS.RVB"));
    ASSERT_TRUE(cut_reader.Open(files, "PAIRS.RVB"));
    Text rest = U"before", line = U"before";
    ASSERT_EQ(reader.ReadLineAfter("<<", rest, line, 10), Start::kOther);
    EXPECT_EQ(line, T("\x84"));
    ASSERT_TRUE(cut_reader.ReadLine(line, 10));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", block " + std::to_string(block));
      rest = U"before";
      line = U"before";
      EXPECT_EQ(reader.ReadLineAfter("<<", rest, line, 10), c.start);
      EXPECT_EQ(c.start == Start::kPrefix ? rest : line, c.text);
      if (c.start == Start::kOther) {
        EXPECT_EQ(rest, U"before");  // left as it was
      }
      // ReadLine cuts the same way.
      ASSERT_TRUE(cut_reader.ReadLine(line, 10));
      EXPECT_EQ(line, c.start == Start::kPrefix ? U"<<" + c.text : c.text);
    }
    rest = line = U"before";
    EXPECT_EQ(reader.ReadLineAfter("<<", rest, line, 10), Start::kEnd);
    EXPECT_EQ(rest + line, U"beforebefore");
  }
}

TEST_F(DosFilesTest, TextReaderBytesAndLinesShareThePosition) {
  dir.WriteFile("MIX.RVB", "ab\ncd\nef");
  TextReader reader(4);
  ASSERT_TRUE(reader.Open(files, "MIX.RVB"));
  EXPECT_EQ(reader.PeekByte(), 'a');
  EXPECT_EQ(reader.ReadByte(), 'a');
  EXPECT_EQ(reader.ReadLine(), Text(U"b"));
  EXPECT_EQ(reader.ReadByte(), 'c');
  EXPECT_EQ(reader.ReadByte(), 'd');
  EXPECT_EQ(reader.ReadLine(), Text(U""));
  EXPECT_EQ(reader.ReadLine(), Text(U"ef"));
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(reader.ReadByte(), -1);
  EXPECT_FALSE(reader.ReadLine().has_value());
  // Opened again, it starts afresh.
  ASSERT_TRUE(reader.Open(files, "MIX.RVB"));
  EXPECT_EQ(reader.ReadLine(), Text(U"ab"));
}

}  // namespace
}  // namespace ravek
