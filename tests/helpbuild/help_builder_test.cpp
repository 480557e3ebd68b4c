// Runs the help builder over small documents in a scratch directory and checks the
// help files, the table of contents, the index, the screen output and the limits.
#include "helpbuild/help_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace helpbuild {
namespace {

namespace fs = std::filesystem;

// Control characters of the documentation, kept apart so that no hex escape runs
// into the digits after it.
const std::string kMark(1, '\x02');
const std::string kHidden(1, '\x04');
const std::string kEnd(1, '\x0e');

// No end mark is added, so a heading's keywords run to the end of its line. Marked closes its text
// instead, which lets several keywords and plain words share one line.
std::string Heading(const std::string& numberAndTitle) {
  return kMark + numberAndTitle;
}
std::string Marked(const std::string& text) {
  return kMark + text + kEnd;
}
std::string HiddenEntry(const std::string& text) {
  return kHidden + text + kEnd;
}

// Ends each line with CR LF, the last one too, which is also how the builder ends the lines of a
// help file. A section's expected contents can therefore be built with the same call.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// One decoded 42-byte record of RH-99999: the key without its padding, and the section numbers
// without the zero slots. The numbers count the records of the table of contents from 1; they are
// not the digits of a file name.
struct IndexRow {
  std::string key;
  std::vector<int> files;
  bool operator==(const IndexRow&) const = default;
};

// gtest finds this operator through the row's namespace and prints readable rows when a comparison
// fails, instead of a dump of bytes.
std::ostream& operator<<(std::ostream& out, const IndexRow& row) {
  out << row.key << ":";
  for (int f : row.files) out << ' ' << f;
  return out;
}

class HelpBuildTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep tests that run at the same time out of each
  // other's files. The directory is cleared first because a run that was killed never reached
  // TearDown and its process id can come round again. The builder does not create rvkhelp itself,
  // so it has to exist here.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / ("helpbuild-" + std::to_string(getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "rvkhelp");
  }
  void TearDown() override { fs::remove_all(dir_); }

  void WriteDocument(const std::string& text, const char* name = "ravek.doc") {
    // Binary mode keeps the CR LF pairs and control characters as given. The stream is a
    // temporary, so it is closed and flushed at the end of this statement, before the builder
    // opens the file.
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // A test may call this repeatedly in the same directory. The document, the table of contents and
  // the index are replaced each time, but section files of an earlier build stay behind unless the
  // new document writes the same names.
  int Build(const std::string& text, MemoryLimits memory = {}) {
    WriteDocument(text);
    return Run(memory);
  }

  // Runs on whatever document is already there. The empty keyboard and the false flag mean that
  // nothing waits for a key. screen_ and errors_ are replaced, so they describe the latest run
  // alone.
  int Run(MemoryLimits memory = {}) {
    std::istringstream keyboard;
    std::ostringstream screen, errors;
    int code = RunHelpBuild(keyboard, false, screen, errors, dir_, memory);
    screen_ = screen.str();
    errors_ = errors.str();
    return code;
  }

  // The check is EXPECT because ASSERT cannot be used in a function that returns a value. A file
  // that is not there fails the test and yields an empty string, so callers need an ASSERT on the
  // size before they index into the result.
  std::string ReadHelp(const std::string& name) const {
    std::ifstream in(dir_ / "rvkhelp" / name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  bool HelpExists(const std::string& name) const { return fs::exists(dir_ / "rvkhelp" / name); }

  // Decodes the index by its fixed layout: key length in byte 0, key from byte 1, up to 25 section
  // numbers from byte 17. The rows stay in file order, so comparing them checks the sorting as
  // well.
  std::vector<IndexRow> Index() const {
    std::string bytes = ReadHelp("RH-99999");
    EXPECT_EQ(bytes.size() % 42, 0u);
    std::vector<IndexRow> rows;
    for (std::size_t at = 0; at + 42 <= bytes.size(); at += 42) {
      IndexRow row;
      // Going through unsigned char keeps a byte above 127 positive. A negative char would turn
      // into a huge length in substr, and section number 200 would read as -56.
      auto length = static_cast<unsigned char>(bytes[at]);
      EXPECT_GE(length, 1);
      EXPECT_LE(length, 15);
      row.key = bytes.substr(at + 1, length);
      for (std::size_t i = 0; i < 25; ++i) {
        auto file = static_cast<unsigned char>(bytes[at + 17 + i]);
        // Zero marks an unused slot, which works because section numbers start at 1.
        if (file != 0) row.files.push_back(file);
      }
      rows.push_back(row);
    }
    return rows;
  }

  // Convenient for looking up one key, but the file order is lost. Using [] on an absent key gives
  // an empty list, so tests that need a key to be missing ask count() instead.
  std::map<std::string, std::vector<int>> IndexMap() const {
    std::map<std::string, std::vector<int>> keys;
    for (const IndexRow& row : Index()) keys[row.key] = row.files;
    return keys;
  }

  // Names of the table-of-contents records in order.
  std::vector<std::string> TocNames() const {
    // A record is 66 bytes: name length, eight characters of name, indent, title length and 55
    // bytes of title.
    std::string bytes = ReadHelp("RH-00001");
    EXPECT_EQ(bytes.size() % 66, 0u);
    std::vector<std::string> names;
    for (std::size_t at = 0; at + 66 <= bytes.size(); at += 66) {
      names.push_back(bytes.substr(at + 1, static_cast<unsigned char>(bytes[at])));
    }
    return names;
  }

  fs::path dir_;
  std::string screen_;
  std::string errors_;
};

// One section whose lines mark the keywords ten at a time.
std::string ManyKeywords(const std::vector<std::string>& keywords) {
  // The heading is a bare "1", which is too short to be a keyword, so the index holds exactly the
  // keywords passed in.
  std::vector<std::string> lines = {Heading("1")};
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    // True at i = 0 as well, so the first keyword opens a new line and is not appended to the
    // heading. Ten eight-letter keywords with their marks and blanks take 110 characters, well
    // below the 200 at which a line is cut.
    if (i % 10 == 0) lines.emplace_back();
    lines.back() += Marked(keywords[i]) + " ";
  }
  return Lines(lines);
}

// The opening text is printed even when nobody is at the keyboard, so each full comparison of the
// screen starts with it.
const char kBanner[] =
    "IF the file ravek.doc is on the current disk\n"
    "AND IF there is a subdirectory called ..\\rvkhelp\n"
    "THEN hit return and let 'er rip\n";

// The digits 2 and 3 are filled up with zeros to RH-23000, and the second level gives indent 2.
// "Preamble" stands before the first heading, so it has no record in the table of contents, and
// the section after it is number 1.
TEST_F(HelpBuildTest, HeadingGivesFileIndentAndKeywords) {
  std::string heading = Heading("2.3 Rule Order");
  ASSERT_EQ(Build(Lines({"Preamble", heading, "Rules apply in order."})), kExitDone) << errors_;

  EXPECT_EQ(ReadHelp("RH-23000"), heading + "\r\nRules apply in order.\r\n");

  std::string toc = ReadHelp("RH-00001");
  ASSERT_EQ(toc.size(), 66u);
  EXPECT_EQ(toc.substr(0, 9), "\x08RH-23000");
  EXPECT_EQ(toc[9], 2);  // indent
  EXPECT_EQ(toc[10], static_cast<char>(heading.size()));
  EXPECT_EQ(toc.substr(11, heading.size()), heading);
  // The title field is filled up with zero bytes: the mark and 14 characters make 15, which leaves
  // 40.
  EXPECT_EQ(toc.substr(11 + heading.size()), std::string(55 - heading.size(), '\0'));

  // The body's words are not marked, so only the heading is indexed.
  std::vector<IndexRow> expected = {{"2.3", {1}}, {"order", {1}}, {"rule", {1}}};
  EXPECT_EQ(Index(), expected);
}

// Blanks before the mark do not stop a line from being a heading, and they are kept in the title.
// Marks, the tab and the other control characters go into the help file unchanged; only the index
// holds cleaned, lower-case words.
TEST_F(HelpBuildTest, ExactBytesOfAllThreeFileKinds) {
  std::string heading = "  " + Heading("4 Ab");
  std::string body = "x\t" + Marked("Cd") + " \x15" + "y" + HiddenEntry("ef");
  ASSERT_EQ(Build(Lines({heading, body})), kExitDone) << errors_;

  EXPECT_EQ(ReadHelp("RH-40000"), heading + "\r\n" + body + "\r\n");

  std::string toc(66, '\0');
  toc[0] = 8;
  toc.replace(1, 8, "RH-40000");
  toc[9] = 0;
  toc[10] = static_cast<char>(heading.size());
  toc.replace(11, heading.size(), heading);
  EXPECT_EQ(ReadHelp("RH-00001"), toc);

  // Expected index record for a key found in section 1 alone: byte 17 is the first of the 25
  // slots, and the rest stays zero.
  auto record = [](const std::string& key) {
    std::string r(42, '\0');
    r[0] = static_cast<char>(key.size());
    r.replace(1, key.size(), key);
    r[17] = 1;
    return r;
  };
  // Records follow each other without separators, sorted by character code, so the digit comes
  // before the letters.
  EXPECT_EQ(ReadHelp("RH-99999"), record("4") + record("ab") + record("cd") + record("ef"));
}

TEST_F(HelpBuildTest, ScreenListsEveryHelpFile) {
  std::string doc = Lines({"Preamble", Heading("1 One"), "text", Heading("2 Two")});
  ASSERT_EQ(Build(doc), kExitDone) << errors_;
  // Each file is shown with its number of lines. The TOC figure is two more than the number of
  // sections, here 2 + 2, and the Index figure counts distinct keywords: 1, one, 2 and two.
  EXPECT_EQ(screen_,
            std::string(kBanner) + "RH-00000 1 | RH-10000 2 | RH-20000 1 | \n\nTOC: 4\nIndex: 4\n");
  EXPECT_EQ(errors_, "");
  EXPECT_EQ(ReadHelp("RH-00000"), "Preamble\r\n");
}

// Case does not matter, and three occurrences in section 1 give a single entry. Section 2 has
// none, so its number is missing from the list.
TEST_F(HelpBuildTest, KeywordSectionsInDocumentOrderOnceEach) {
  ASSERT_EQ(Build(Lines({
                Heading("1 First"),
                "A " + Marked("matrix") + " and a " + Marked("Matrix") + ".",
                Marked("matrix"),
                Heading("2 Second"),
                "nothing",
                Heading("3 Third"),
                Marked("matrix"),
                Heading("4 Fourth"),
                "the " + Marked("matrix") + " again",
            })),
            kExitDone)
      << errors_;
  EXPECT_EQ(IndexMap()["matrix"], (std::vector<int>{1, 3, 4}));
}

// Covers how marked text is cut into words. A plural s is dropped, but not from words such as
// process, analysis, bus or abs. Trailing commas go, keys are cut to 15 characters, and a hidden
// entry gives its first word alone, where marked text gives all its words.
TEST_F(HelpBuildTest, WordsBecomeKeywords) {
  struct Case {
    std::string text;  // the marked or hidden text of a line
    std::vector<std::string> keywords;
  };
  const Case cases[] = {
      {Marked("Phonemes"), {"phoneme"}},
      {Marked("Process"), {"process"}},
      {Marked("RULES"), {"rule"}},
      {Marked("class analysis bus abs"), {"class", "analysis", "bus", "abs"}},
      {Marked("tabs"), {"tab"}},
      {Marked("feature matrix"), {"feature", "matrix"}},
      {HiddenEntry("feature matrix"), {"feature"}},
      {HiddenEntry("Phonemes list"), {"phoneme"}},
      {Marked("stress, tones,"), {"stress", "tone"}},
      {HiddenEntry("syllables,"), {"syllable"}},
      {Marked("abcdefghijklmnopq"), {"abcdefghijklmno"}},
      {Marked("abcdefghijklmnos"), {"abcdefghijklmno"}},
      {Marked(" padded\ttabbed "), {"padded", "tabbed"}},
      {Marked("one") + kEnd + " two", {"one"}},  // text after the end mark is not indexed
      {Marked("?"), {"?"}},
      {Marked("") + " " + Marked(" ") + HiddenEntry(" "), {}},
      {Marked("a\x15"
              "b"),
       {"a"}},  // a keyword ends at any code below the blank
      {kMark + "to the end of the line", {"to", "the", "end", "of", "line"}},
  };
  for (const Case& c : cases) {
    // The bare heading "1" is too short to give a keyword itself.
    ASSERT_EQ(Build(Lines({Heading("1"), "text " + c.text})), kExitDone) << errors_;
    // Each round overwrites the index of the round before, so these keys come from the present
    // case.
    std::vector<std::string> keys;
    for (const IndexRow& row : Index()) keys.push_back(row.key);
    std::vector<std::string> expected = c.keywords;
    // The cases list their words in reading order. Sorting them and removing repeats, such as the
    // second "the" in the last case, gives the form the index has.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(keys, expected) << c.text;
  }
}

// Bytes compare as unsigned values, so a word starting with 0x82 comes after "zz"; compared as
// signed chars it would come first. A word precedes longer words that begin with it, as "rule"
// does "rule-order". The z of both heading and body appears once.
TEST_F(HelpBuildTest, IndexIsInCharacterCodeOrder) {
  ASSERT_EQ(Build(Lines({Heading("1 z"), Marked("\x82t\x82 b ab a zz rule-order rule")})),
            kExitDone);
  std::vector<std::string> keys;
  for (const IndexRow& row : Index()) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"1", "a", "ab", "b", "rule", "rule-order", "z", "zz",
                                            "\x82t\x82"}));
}

// A line is a heading when a digit follows the mark, even if an end mark makes it look like an
// ordinary term, as with the 9. A letter after the mark, or a mark alone, leaves the line as body
// text. Leading blanks and tabs are allowed.
TEST_F(HelpBuildTest, HeadingRecognition) {
  std::string longTitle = " \t" + Heading("3.4.1 ") + std::string(60, 'T');
  ASSERT_EQ(Build(Lines({
                kMark + "9 is a marked term at the start of a line" + kEnd,
                "  " + kMark + "x is not a heading" + kEnd,
                kMark,
                longTitle,
                Heading("5"),
            })),
            kExitDone)
      << errors_;
  EXPECT_EQ(TocNames(), (std::vector<std::string>{"RH-90000", "RH-34100", "RH-50000"}));
  std::string toc = ReadHelp("RH-00001");
  // The second record starts at byte 66 and its indent is at offset 9. Three levels give 4.
  EXPECT_EQ(toc[66 + 9], 4);
  // Compares the length byte and the title field together. The line has 69 characters, counting
  // the leading blank, tab and mark, and is cut to 55, which is 0x37.
  EXPECT_EQ(toc.substr(66 + 10, 56), "\x37" + longTitle.substr(0, 55));
  // The bare heading "5" is too short to be indexed, and nothing after it is pending.
  EXPECT_EQ(IndexMap().count("5"), 0u);
  EXPECT_EQ(IndexMap()["3.4.1"], (std::vector<int>{2}));
}

// With nothing before the first heading no preamble file is made, and section numbers still start
// at 1. The TOC figure is again two sections plus 2, so it does not depend on a preamble.
TEST_F(HelpBuildTest, EmptyPreambleStillLeavesFirstSectionInTableOfContents) {
  ASSERT_EQ(Build(Lines({Heading("1 First"), Heading("2 Second")})), kExitDone);
  EXPECT_FALSE(HelpExists("RH-00000"));
  EXPECT_EQ(TocNames(), (std::vector<std::string>{"RH-10000", "RH-20000"}));
  EXPECT_EQ(IndexMap()["first"], std::vector<int>{1});
  EXPECT_EQ(IndexMap()["second"], std::vector<int>{2});
  EXPECT_EQ(screen_, std::string(kBanner) + "RH-10000 1 | RH-20000 1 | \n\nTOC: 4\nIndex: 4\n");
}

// The preamble has no record in the table of contents, hence no number an index entry could point
// to. A word found nowhere else is left out with a note, and the run still counts as done. "beta"
// turns up again in section 1, so it is indexed there and needs no note.
TEST_F(HelpBuildTest, PreambleKeywordsAreLeftOutOfIndex) {
  ASSERT_EQ(Build(Lines({"See " + Marked("alpha beta"), Heading("1 One"), Marked("beta")})),
            kExitDone);
  std::vector<IndexRow> expected = {{"1", {1}}, {"beta", {1}}, {"one", {1}}};
  EXPECT_EQ(Index(), expected);
  EXPECT_NE(errors_.find("line 1: note: keyword \"alpha\" occurs only in the preamble"),
            std::string::npos)
      << errors_;
  EXPECT_EQ(errors_.find("\"beta\""), std::string::npos);
}

// LF, CR, CR LF, 0x1a and 0x1f all end a line, with CR LF counting as one end. The line of 230
// letters is cut to 200, and the text after it is still read as a line of its own. The two 0x1a at
// the end of the document add no empty lines.
TEST_F(HelpBuildTest, LineEnds) {
  std::string doc =
      Heading("1") + "\n" + "lf\rcr\r\nsub\x1a" + "us\x1f" + std::string(230, 'w') + "\r\nlast";
  ASSERT_EQ(Build(doc + "\r\n\x1a\x1a"), kExitDone);
  EXPECT_EQ(ReadHelp("RH-10000"), Heading("1") + "\r\nlf\r\ncr\r\nsub\r\nus\r\n" +
                                      std::string(200, 'w') + "\r\nlast\r\n");
  ASSERT_EQ(Build(doc), kExitDone);  // the last line without a line end
  EXPECT_EQ(ReadHelp("RH-10000").substr(ReadHelp("RH-10000").size() - 6), "last\r\n");
}

// The table of contents and the index are created even when they have no records, so whatever
// reads them finds both files. No preamble file is listed.
TEST_F(HelpBuildTest, EmptyDocumentWritesEmptyTableAndIndex) {
  ASSERT_EQ(Build(""), kExitDone);
  EXPECT_EQ(ReadHelp("RH-00001"), "");
  EXPECT_EQ(ReadHelp("RH-99999"), "");
  EXPECT_EQ(screen_, std::string(kBanner) + "\n\nTOC: 1\nIndex: 0\n");
}

// Uses Run because Build would write ravek.doc under its usual name, and the second spelling would
// not be tried.
TEST_F(HelpBuildTest, CapitalisedDocumentNameIsFound) {
  WriteDocument(Lines({Heading("1 One")}), "Ravek.doc");
  EXPECT_EQ(Run(), kExitDone);
  EXPECT_TRUE(HelpExists("RH-10000"));
}

// Each stage puts one obstacle in place and removes it again, so the next stage fails for its own
// reason. The stage without rvkhelp comes last because it takes away the directory the others
// need.
TEST_F(HelpBuildTest, FileErrorsEndTheRun) {
  // No documentation.
  EXPECT_EQ(Run(), kExitFileError);
  EXPECT_NE(errors_.find("cannot open ravek.doc"), std::string::npos) << errors_;

  // A directory where the documentation is expected.
  fs::create_directory(dir_ / "ravek.doc");
  // On Linux a directory can be opened for reading and the first read fails, which is why the
  // message says "read" here and not "open".
  EXPECT_EQ(Run(), kExitFileError);
  EXPECT_NE(errors_.find("cannot read ravek.doc"), std::string::npos) << errors_;
  fs::remove(dir_ / "ravek.doc");

  // A directory where a help file is expected.
  fs::create_directory(dir_ / "rvkhelp" / "RH-00001");
  EXPECT_EQ(Build(Lines({Heading("1 One")})), kExitFileError);
  EXPECT_NE(errors_.find("cannot create rvkhelp/RH-00001"), std::string::npos) << errors_;
  fs::remove(dir_ / "rvkhelp" / "RH-00001");

  // A full disk.
  fs::create_symlink("/dev/full", dir_ / "rvkhelp" / "RH-99999");
  // /dev/full can be opened, but writes to it fail as on a full disk. The error may show only when
  // buffered data is flushed, so this checks that the builder looks at the stream after writing.
  EXPECT_EQ(Build(Lines({Heading("1 One")})), kExitFileError);
  EXPECT_NE(errors_.find("cannot write rvkhelp/RH-99999"), std::string::npos) << errors_;
  fs::remove(dir_ / "rvkhelp" / "RH-99999");

  // No help subdirectory.
  fs::remove_all(dir_ / "rvkhelp");
  // The preamble is the first help file written, so its name is the one in the message.
  EXPECT_EQ(Build(Lines({"preamble"})), kExitFileError);
  EXPECT_NE(errors_.find("cannot create rvkhelp/RH-00000"), std::string::npos) << errors_;
}

TEST_F(HelpBuildTest, TableOfContentsHoldsAtMost71Sections) {
  std::vector<std::string> lines = {"preamble"};
  for (int i = 0; i < 73; ++i) {
    lines.push_back(Heading(std::to_string(11111 + i) + " Title"));
    lines.push_back(Marked("s" + std::to_string(i)));
  }
  EXPECT_EQ(Build(Lines(lines)), kExitIncomplete);
  std::vector<std::string> names = TocNames();
  ASSERT_EQ(names.size(), 71u);
  EXPECT_EQ(names.back(), "RH-11181");
  EXPECT_FALSE(HelpExists("RH-11182"));
  std::map<std::string, std::vector<int>> index = IndexMap();
  // "title" is in all 71 sections, but a keyword lists 25 at most.
  EXPECT_EQ(index["title"].size(), 25u);
  // The marks count from 0 and the sections from 1, so s70 belongs to section 71.
  EXPECT_EQ(index["s70"], std::vector<int>{71});
  EXPECT_EQ(index.count("s71"), 0u);
  // Line 144 holds the 72nd heading.
  EXPECT_NE(errors_.find("line 144: the table of contents is full (71 sections): section 11182"),
            std::string::npos)
      << errors_;
  EXPECT_NE(screen_.find("TOC: 73\n"), std::string::npos);
}

TEST_F(HelpBuildTest, SectionHoldsAtMost250Lines) {
  std::vector<std::string> lines = {Heading("1 Long")};
  for (int i = 2; i <= 260; ++i) lines.push_back(i == 255 ? Marked("late") : "line");
  lines.push_back(Heading("2 Next"));
  lines.push_back(Marked("late"));
  EXPECT_EQ(Build(Lines(lines)), kExitIncomplete);
  std::string help = ReadHelp("RH-10000");
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), 250);
  EXPECT_EQ(IndexMap()["late"], std::vector<int>{2});
  EXPECT_NE(errors_.find("line 251: section 1 has more than 250 lines"), std::string::npos)
      << errors_;
  EXPECT_NE(screen_.find("RH-10000 250 | RH-20000 2 | "), std::string::npos);
}

TEST_F(HelpBuildTest, KeywordListsAtMost25Sections) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 27; ++i) {
    lines.push_back(Heading(std::to_string(10 + i) + " x"));
    lines.push_back(Marked("common"));
  }
  EXPECT_EQ(Build(Lines(lines)), kExitIncomplete);
  std::vector<int> expected;
  for (int i = 1; i <= 25; ++i) expected.push_back(i);
  EXPECT_EQ(IndexMap()["common"], expected);
  EXPECT_NE(errors_.find("line 52: keyword \"common\" is in more than 25 sections: section 36"),
            std::string::npos)
      << errors_;
  // Reported once per keyword ("x" overflows too).
  EXPECT_EQ(errors_.find("\"common\"", errors_.find("\"common\"") + 1), std::string::npos);
}

TEST_F(HelpBuildTest, KeywordPoolHolds4000Characters) {
  // Eight-letter keywords take nine characters of the pool: 444 fit, the 445th not.
  std::vector<std::string> keywords;
  for (int i = 0; i < 446; ++i) {
    // Counts in base 26 through the three middle letters, so i = 443 gives "kwarbxyz" and i = 444
    // "kwarcxyz". The fixed ending keeps the last letter from being an s, which could be dropped
    // as a plural.
    keywords.push_back("kw" + std::string(1, 'a' + i / 26 / 26 % 26) +
                       std::string(1, 'a' + i / 26 % 26) + std::string(1, 'a' + i % 26) + "xyz");
  }
  keywords.push_back("kwaaaxyz");  // a known keyword: still recorded, and "1" again
  EXPECT_EQ(Build(ManyKeywords(keywords)), kExitIncomplete);
  std::map<std::string, std::vector<int>> index = IndexMap();
  // 444 keywords at 9 characters use 3996 of the 4000, and the 4 left over are too few for
  // another.
  EXPECT_EQ(index.size(), 444u);
  EXPECT_EQ(index.count("kwarbxyz"), 1u);
  EXPECT_EQ(index.count("kwarcxyz"), 0u);
  EXPECT_EQ(index["kwaaaxyz"], std::vector<int>{1});
  EXPECT_NE(errors_.find("the keyword pool is full (4000 characters): keyword \"kwarcxyz\""),
            std::string::npos)
      << errors_;
  // The error code follows every keyword from the first refused one on.
  EXPECT_NE(screen_.find("rip\n1\n1\n1\nRH-10000 "), std::string::npos) << screen_;
}

// Five characters and one more per keyword make 2688 for 448 of them, so the pool has room left
// and the limit on keywords is the one reached.
TEST_F(HelpBuildTest, IndexHoldsAtMost448Keywords) {
  std::vector<std::string> keywords;
  for (int i = 0; i < 450; ++i) keywords.push_back("k" + std::to_string(1000 + i));
  EXPECT_EQ(Build(ManyKeywords(keywords)), kExitIncomplete);
  EXPECT_EQ(Index().size(), 448u);
  EXPECT_EQ(Index().back().key, "k1447");
  EXPECT_NE(screen_.find("Index: 448\n"), std::string::npos);
  EXPECT_NE(errors_.find("the index is full (448 keywords): keyword \"k1448\""), std::string::npos)
      << errors_;
}

// The first limit counts keyword nodes and the second counts file references, so memory can run
// out at a chosen point. As with the pool, the run goes on after a refusal and keeps what it can.
TEST_F(HelpBuildTest, NoMemoryForNodeOrReference) {
  std::string doc =
      Lines({Heading("1"), Marked("alpha beta"), Heading("2"), Marked("alpha gamma")});
  const std::size_t unlimited = static_cast<std::size_t>(-1);

  EXPECT_EQ(Build(doc, MemoryLimits{1, unlimited}), kExitIncomplete);  // a node for "alpha" only
  EXPECT_EQ(Index(), (std::vector<IndexRow>{{"alpha", {1, 2}}}));
  // Code 2 first appears for "beta" and is then repeated for both keywords of section 2, although
  // "alpha" already has its node and gets its second reference.
  EXPECT_NE(screen_.find("rip\n2\nRH-10000 2 | 2\n2\nRH-20000 "), std::string::npos) << screen_;
  EXPECT_NE(errors_.find("no memory for a keyword node: keyword \"beta\""), std::string::npos);

  EXPECT_EQ(Build(doc, MemoryLimits{unlimited, 2}), kExitIncomplete);  // two references
  // Both references are used up in section 1. "gamma" is left without any and so gets no index
  // record, and "alpha" keeps its one section.
  EXPECT_EQ(Index(), (std::vector<IndexRow>{{"alpha", {1}}, {"beta", {1}}}));
  EXPECT_NE(screen_.find("rip\nRH-10000 2 | 3\n3\nRH-20000 "), std::string::npos) << screen_;
  EXPECT_NE(errors_.find("no memory for a file reference: keyword \"gamma\""), std::string::npos);
}

// Dots vanish in file names, so 3.1 and 3.10 both lead to RH-31000, and 0 leads to the preamble's
// RH-00000. The first text to use a name keeps it, and the later section is dropped together with
// its keywords.
TEST_F(HelpBuildTest, SectionNamesMustBeDistinct) {
  EXPECT_EQ(Build(Lines({"preamble", Heading("3.1 First"), Marked("kept"), Heading("3.10 Second"),
                         Marked("dropped"), Heading("0 Zero"), Heading("4 Next"), "end"})),
            kExitIncomplete);
  EXPECT_EQ(TocNames(), (std::vector<std::string>{"RH-31000", "RH-40000"}));
  EXPECT_EQ(ReadHelp("RH-31000"), Lines({Heading("3.1 First"), Marked("kept")}));
  EXPECT_EQ(ReadHelp("RH-00000"), "preamble\r\n");
  std::map<std::string, std::vector<int>> index = IndexMap();
  EXPECT_EQ(index.count("dropped"), 0u);
  // Dropped sections use up no number, so section 4 is the second record and the index agrees with
  // the table of contents.
  EXPECT_EQ(index["next"], std::vector<int>{2});
  EXPECT_NE(errors_.find("line 4: section 3.10 would be written to RH-31000, like the section at "
                         "line 2"),
            std::string::npos)
      << errors_;
  EXPECT_NE(errors_.find("line 6: section 0 would be written to RH-00000, the preamble's file"),
            std::string::npos)
      << errors_;
}

// At a terminal, input is taken up to and including the first line end and the rest is left for
// later readers. Piped input is not touched at all. The stream-buffer iterators do not skip white
// space, so a line end left in the stream shows up.
TEST(HelpBuildWait, WaitsForOneLineOnlyAtATerminal) {
  std::istringstream typed("\nleft");
  WaitForReturn(typed, true);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(typed), {}), "left");

  std::istringstream piped("\nleft");
  WaitForReturn(piped, false);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(piped), {}), "\nleft");

  std::istringstream ended;
  WaitForReturn(ended, true);  // end of input ends the wait
  EXPECT_TRUE(ended.eof());
}

TEST_F(HelpBuildTest, ProgramRunsUnattended) {
  WriteDocument(Lines({"preamble", Heading("1 One")}));
  // The program looks for its files in the current directory, hence the cd. HELPBUILD_PROGRAM is a
  // string literal from the build and is joined to its neighbours, with quotes around it in case
  // the path has blanks. Input from /dev/null is no terminal, so the program must finish without a
  // key.
  std::string command = "cd '" + dir_.string() +
                        "' && '" HELPBUILD_PROGRAM "' < /dev/null > screen.txt 2> errors.txt";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(dir_ / "screen.txt");
  std::string screen(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(screen, std::string(kBanner) + "RH-00000 1 | RH-10000 1 | \n\nTOC: 3\nIndex: 2\n");
  EXPECT_EQ(TocNames(), std::vector<std::string>{"RH-10000"});
}

}  // namespace
}  // namespace helpbuild
