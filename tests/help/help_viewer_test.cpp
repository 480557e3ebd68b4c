// The help viewer over small help folders written byte by byte: topics and the key rule,
// the table of contents, failed searches, control codes and colours, paging, browsing with
// R and S, "?!", "?/sm", the colour screen, load failures, the folders searched, the end of
// input, and the screen given back unchanged.
#include "help/help_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/text_output.h"
#include "shell/interpreter.h"
#include "shell/messages.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

namespace fs = std::filesystem;
using testing::TempDir;

const std::string kBar = "\xb3";  // "│" in code page 437

// The screen as it was when a key was read.
struct Snapshot {
  std::vector<std::string> rows;  // 1..25 trimmed, rows[0] unused
  std::vector<std::string> utf8;  // the same in UTF-8 with every character and mark
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  const std::string& Row(int r) const { return rows[static_cast<size_t>(r)]; }
  const Cell& At(int column, int row) const {
    return cells[static_cast<size_t>((row - 1) * kScreenColumns + column - 1)];
  }
  int Find(const std::string& needle) const {
    for (int r = 1; r <= kScreenRows; ++r)
      if (Row(r).find(needle) != std::string::npos) return r;
    return 0;
  }
  std::string Text() const {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) out += Row(r) + "\n";
    return out;
  }
};

// Scripted keys that photograph the screen at every read, since help gives the screen back
// before the test can look at it.
class SnapshotKeys : public Keyboard {
 public:
  const TextScreen* screen = nullptr;
  std::deque<Key> keys;
  std::vector<Snapshot> shots;

  void Type(const std::string& text) {
    for (unsigned char c : text) keys.push_back(PlainKey(c));
  }
  bool LineMode() const override { return false; }
  bool KeyWaiting() override { return false; }
  std::optional<Key> ReadKey() override {
    Snapshot s;
    s.rows.resize(kScreenRows + 1);
    s.utf8.resize(kScreenRows + 1);
    for (int r = 1; r <= kScreenRows; ++r) {
      s.rows[static_cast<size_t>(r)] = screen->RowTrimmed(r);
      s.utf8[static_cast<size_t>(r)] = screen->RowUtf8(r);
      for (int c = 1; c <= kScreenColumns; ++c)
        s.cells[static_cast<size_t>((r - 1) * kScreenColumns + c - 1)] = screen->At(c, r);
    }
    shots.push_back(std::move(s));
    if (keys.empty()) {
      end_of_input_ = true;
      return std::nullopt;
    }
    Key k = keys.front();
    keys.pop_front();
    return k;
  }
  std::optional<Text> ReadLine() override { return std::nullopt; }
};

std::string IndexRecord(const std::string& key, const std::vector<int>& files) {
  std::string r(kHelpIndexRecordSize, '\0');
  r[0] = static_cast<char>(key.size());
  r.replace(1, key.size(), key);
  for (size_t k = 0; k < files.size(); ++k) r[17 + k] = static_cast<char>(files[k]);
  return r;
}

std::string TocRecord(const std::string& name, int indent, const std::string& title) {
  std::string r(kHelpTocRecordSize, '\0');
  r[0] = static_cast<char>(name.size());
  r.replace(1, name.size(), name);
  r[9] = static_cast<char>(indent);
  r[10] = static_cast<char>(title.size());
  r.replace(11, title.size(), title);
  return r;
}

// A help folder of four sections; the index is kept in a map (byte order, as the file
// needs) so that cases can add or change keys before it is written.
struct HelpFolder {
  std::map<std::string, std::vector<int>> keys = {
      {"2.3", {3}},  {"?", {1}},     {"abcdefghijklmno", {1}}, {"bus", {1}},  {"class", {2}},
      {"long", {4}}, {"order", {3}}, {"rule", {2, 3}},         {"zeta", {9}},
  };
  std::vector<std::string> toc = {
      TocRecord("RH-10000", 0,
                "\x02"
                "1 Introduction"),
      TocRecord("RH-20000", 0,
                "\x02"
                "2 Rules"),
      TocRecord("RH-23000", 2,
                "\x02"
                "2.3 Rule Order"),
      TocRecord("RH-30000", 0,
                "\x02"
                "3 Long"),
  };
  std::map<std::string, std::string> files;

  HelpFolder() {
    files["RH-10000"] =
        "\x02"
        "1 Introduction\x0e\r\n"
        "Type \x15?\x0e for help.\r\n"
        "\tTabbed \x04hidden\x0e line\r\n";
    files["RH-20000"] =
        "\x02"
        "2 Rules\r\nA \x02rule\x0e rewrites.\r\n";
    files["RH-23000"] =
        "\x02"
        "2.3 Rule Order\r\nRules apply in order.\r\n";
    std::string longer =
        "\x02"
        "3 Long\r\n";
    for (int k = 2; k <= 30; ++k) longer += "Line " + std::to_string(k) + "\r\n";
    files["RH-30000"] = longer;
  }

  std::string IndexBytes() const {
    std::string out;
    for (const auto& [key, list] : keys) out += IndexRecord(key, list);
    return out;
  }
  std::string TocBytes() const {
    std::string out;
    for (const std::string& r : toc) out += r;
    return out;
  }
  void WriteTo(const fs::path& dir) const {
    fs::create_directories(dir);
    Put(dir / "RH-99999", IndexBytes());
    Put(dir / "RH-00001", TocBytes());
    for (const auto& [name, text] : files) Put(dir / name, text);
  }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
  }
};

class HelpTest : public ::testing::Test {
 protected:
  HelpTest() : files(dir.path().string()), in(keys, files, {}) {
    keys.screen = &in.screen;
    ResetCategoryColours(in.state);
    SetCategory(in, TextCategory::Normal);
    in.help.OtherDirectories.clear();  // only what a test puts there
    in.screen.MoveCursor(1, kScreenRows);
  }

  fs::path HelpDir() const { return dir.path() / "rvkhelp"; }
  void WriteFolder() { folder.WriteTo(HelpDir()); }

  // Runs one help line with the keys given.
  void Help(const std::string& line, const std::string& typed = "") {
    keys.Type(typed);
    in.state.InputLine = T(line);
    HelpCommand(in);
  }
  // The screen shown at the n-th key read (0-based).
  const Snapshot& Shot(size_t n) const {
    EXPECT_LT(n, keys.shots.size());
    return keys.shots.at(n);
  }

  TempDir dir;
  SnapshotKeys keys;
  DosFiles files;
  Interpreter in;
  HelpFolder folder;
};

// The bar row as shown: its items, then dots up to column 79.
std::string BarRow(const std::string& items) {
  return items + std::string(79 - items.size(), '.');
}

TEST_F(HelpTest, RequestsFindTheirTopic) {
  struct Case {
    std::string line;
    std::string shows;  // a row of the topic
  };
  const std::vector<Case> cases = {
      {"?", "     Type ? for help."},                  // "?" alone is the topic "?"
      {"?/Rules", "     A rule rewrites."},            // lower-cased, plural s dropped
      {"?/bus", "     Type ? for help."},              // only three letters: keeps its s
      {"?/CLASS", "     A rule rewrites."},            // s after s: kept
      {"?/  2.3", "     Rules apply in order."},       // blanks after the slash skipped
      {"?/abcdefghijklmno", "     Type ? for help."},  // a key of 15 characters
  };
  WriteFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    keys.shots.clear();
    Help(c.line, "q");
    ASSERT_EQ(keys.shots.size(), 1u);
    EXPECT_EQ(Shot(0).Row(1), std::string(79, '.'));
    EXPECT_NE(Shot(0).Find(c.shows), 0) << Shot(0).Text();
    EXPECT_TRUE(keys.keys.empty());
  }
}

TEST_F(HelpTest, HelpLineControlCodesAndColours) {
  WriteFolder();
  Help("?", "q");
  const Snapshot& s = Shot(0);
  // Heading in the Normal colours (code 2), the text after code 14 Deemphasized, the key
  // letter after code 21 Italic; the tab is five blanks and code 4 is not shown.
  EXPECT_EQ(s.Row(2), "     1 Introduction");
  EXPECT_EQ(s.At(6, 2).attr, 0x0F);
  EXPECT_EQ(s.Row(3), "     Type ? for help.");
  EXPECT_EQ(s.At(6, 3).attr, 0x07);
  EXPECT_EQ(s.At(11, 3).ch, '?');
  EXPECT_EQ(s.At(11, 3).attr, 0x09);
  EXPECT_EQ(s.At(13, 3).attr, 0x07);
  EXPECT_EQ(s.Row(4), "          Tabbed hidden line");
}

// A help file is shown as UTF-8 when it is well-formed UTF-8, and as code page 437 when it is
// not; the control codes work alike in both.
TEST_F(HelpTest, HelpFilesInUtf8OrCodePage437) {
  struct Case {
    const char* name;
    std::string head;  // bytes before the heading line of help file RH-20000
    std::string file;  // its body after the heading line
    std::string row;   // the screen row after the heading, in UTF-8
  };
  const std::vector<Case> cases = {
      {"IPA letters, modifiers and marks", "", "t\u0361\u0283\u02b0 \u014b \u025b\u0303\u02d0\r\n",
       "     t\u0361\u0283\u02b0 \u014b \u025b\u0303\u02d0"},
      {"byte-order mark skipped", "\xef\xbb\xbf", "\u0283i\u014b\u0259\r\n",
       "     \u0283i\u014b\u0259"},
      {"italics around an IPA letter", "", "an \x15\u0294\x0e here\r\n", "     an \u0294 here"},
      {"no UTF-8: code page 437", "", "caf\x82 \xe0\r\n", "     caf\u00e9 \u03b1"},
      {"UTF-8 letters of code page 437", "", "caf\u00e9 \u03b1\r\n", "     caf\u00e9 \u03b1"},
  };
  // Shows the case's help file and gives the screen and the row after its heading.
  auto show = [&](const Case& c) -> std::pair<const Snapshot&, int> {
    folder.files["RH-20000"] = c.head +
                               "\x02"
                               "2 Rules\r\n" +
                               c.file;
    WriteFolder();
    keys.shots.clear();
    Help("?/rule", "q");
    EXPECT_FALSE(keys.shots.empty());
    const Snapshot& s = Shot(0);
    const int heading = s.Find("     2 Rules");
    EXPECT_NE(heading, 0) << s.Text();
    return {s, heading + 1};
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [s, row] = show(c);
    EXPECT_EQ(s.utf8[static_cast<size_t>(row)], c.row);
  }
  // A mark sits on the letter before it: the tie bar on t, the tilde on the open e.
  auto [ipa, row] = show(cases[0]);
  EXPECT_EQ(ipa.At(6, row).ch, 't');
  EXPECT_EQ(ipa.At(6, row).marks[0], U'\u0361');
  EXPECT_EQ(ipa.At(7, row).ch, CharFromCodePoint(0x0283));
  EXPECT_EQ(ipa.At(12, row).marks[0], U'\u0303');
  EXPECT_EQ(ipa.At(13, row).ch, CharFromCodePoint(0x02D0));
  // The italic code works on an IPA letter as on any other.
  auto [italic, italic_row] = show(cases[2]);
  EXPECT_EQ(italic.At(9, italic_row).attr, 0x09);
  EXPECT_EQ(italic.At(11, italic_row).attr, 0x07);
}

// A UTF-8 line is cut after 100 characters, as a code page 437 line after 100 bytes: a line
// of two-byte letters keeps all 100 of them.
TEST_F(HelpTest, LongUtf8LineIsCutByCharacters) {
  std::string line;
  for (int k = 0; k < 120; ++k) line += "\u014b";
  folder.files["RH-20000"] =
      "\x02"
      "2 Rules\r\n" +
      line + "\r\nend\r\n";
  WriteFolder();
  Help("?/rule", "q");
  const Snapshot& s = Shot(0);
  const int first = s.Find("     2 Rules") + 1;
  std::string shown = s.utf8[static_cast<size_t>(first)] + s.utf8[static_cast<size_t>(first + 1)];
  size_t letters = 0;
  for (size_t at = shown.find("\u014b"); at != std::string::npos; at = shown.find("\u014b", at + 1))
    ++letters;
  EXPECT_EQ(letters, 100u) << s.Text();
  EXPECT_EQ(s.utf8[static_cast<size_t>(first + 2)], "     end");
}

TEST_F(HelpTest, BrowseBarItemsAndColours) {
  WriteFolder();
  Help("?/rule", "q");
  const Snapshot& s = Shot(0);
  const std::string items =
      " Quit " + kBar + " next Reference to rule " + kBar + " next Subsection:";
  const int row = s.Find(" Quit ");
  ASSERT_NE(row, 0) << s.Text();
  EXPECT_EQ(s.Row(row), BarRow(items));
  EXPECT_EQ(s.At(2, row).attr, 0x09);  // Q
  EXPECT_EQ(s.At(3, row).attr, 0x07);  // uit
  EXPECT_EQ(s.At(14, row).ch, 'R');
  EXPECT_EQ(s.At(14, row).attr, 0x09);
  EXPECT_EQ(s.At(27, row).ch, 'r');  // the key in the Normal colours
  EXPECT_EQ(s.At(27, row).attr, 0x0F);
  // "?" has one reference and section 1 is followed by section 2: no Reference item.
  keys.shots.clear();
  Help("?", "q");
  EXPECT_NE(Shot(0).Find(BarRow(" Quit " + kBar + " next Subsection:")), 0) << Shot(0).Text();
}

TEST_F(HelpTest, NextReferenceAndNextSubsection) {
  WriteFolder();
  // "rule" is in sections 2 and 3: R shows section 3, whose bar has no further reference.
  Help("?/rule", "rq");
  ASSERT_EQ(keys.shots.size(), 2u);
  const Snapshot& second = Shot(1);
  EXPECT_NE(second.Find("     Rules apply in order."), 0) << second.Text();
  EXPECT_NE(second.Find(BarRow(" Quit " + kBar + " next Subsection:")), 0) << second.Text();
  // The first bar was overwritten with dots when R was pressed.
  EXPECT_EQ(second.Find("next Reference to rule"), 0) << second.Text();

  // S walks the table of contents: 2, 3, 4 (which pauses once); the last has no Subsection
  // item, and S there ends browsing like any other key.
  keys.shots.clear();
  Help("?/class", "ss\rsx");
  ASSERT_EQ(keys.shots.size(), 4u);
  EXPECT_NE(Shot(1).Find("     Rules apply in order."), 0) << Shot(1).Text();
  // Each file starts a new screenful: the pause comes after its 23rd line.
  EXPECT_EQ(Shot(2).Row(24), "     Line 23") << Shot(2).Text();
  EXPECT_EQ(Shot(2).Row(25), "     Press RETURN for More");
  EXPECT_NE(Shot(3).Find("     Line 30"), 0) << Shot(3).Text();
  EXPECT_NE(Shot(3).Find(BarRow(" Quit ")), 0) << Shot(3).Text();
  EXPECT_EQ(keys.keys.size(), 1u);  // the x was never read

  // R when no further file mentions the key ends browsing.
  keys.shots.clear();
  keys.keys.clear();
  Help("?/order", "rx");
  EXPECT_EQ(keys.shots.size(), 1u);
  EXPECT_EQ(keys.keys.size(), 1u);
}

TEST_F(HelpTest, FailedSearchShowsNeighboursNeverSentinels) {
  struct Case {
    std::string key;
    std::string neighbours;
  };
  const std::vector<Case> cases = {
      {"m", "bus class long order rule"},                        // between two words
      {"0", "2.3 ? abcdefghijklmno"},                            // before the first word
      {"zz", "order rule zeta"},                                 // after the last word
      {"abcdefghijklmnop", "? abcdefghijklmno bus class long"},  // longer than 15 never matches
      {"sm", "order rule zeta"},                                 // "sm" with an empty log is a key
  };
  WriteFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    keys.shots.clear();
    Help("?/" + c.key, "xq");  // other keys are ignored by the Quit bar
    ASSERT_EQ(keys.shots.size(), 2u);
    const Snapshot& s = Shot(1);
    EXPECT_EQ(s.Row(2), "     Search Failed In:");
    EXPECT_EQ(s.Row(3), "          " + c.neighbours);
    EXPECT_EQ(s.Row(4), BarRow(" Quit "));
  }
  // An index with no records at all: nothing but the sentinels, none shown.
  folder.keys.clear();
  WriteFolder();
  in.help.IndexLoaded = false;
  keys.shots.clear();
  Help("?/rule", "q");
  EXPECT_EQ(Shot(0).Row(2), "     Search Failed In:");
  EXPECT_EQ(Shot(0).Row(3), "");
}

TEST_F(HelpTest, TableOfContentsWithIndents) {
  WriteFolder();
  Help("?/TOC", "q");
  const Snapshot& s = Shot(0);
  EXPECT_EQ(s.Row(2), "1 Introduction");
  EXPECT_EQ(s.Row(4), "  2.3 Rule Order");
  EXPECT_EQ(s.At(3, 4).attr, 0x0F);  // the title's code 2: Normal colours
  EXPECT_EQ(s.Row(6), BarRow(" Quit "));
}

TEST_F(HelpTest, PagingAfterTwentyThreeLines) {
  WriteFolder();
  Help("?/long", "\rq");
  ASSERT_EQ(keys.shots.size(), 2u);
  const Snapshot& pause = Shot(0);
  EXPECT_EQ(pause.Row(1), std::string(79, '.'));
  EXPECT_EQ(pause.Row(2), "     3 Long");
  EXPECT_EQ(pause.Row(24), "     Line 23");
  EXPECT_EQ(pause.Row(25), "     Press RETURN for More");
  EXPECT_EQ(pause.At(6, 25).attr, 0x70);
  // The remaining seven lines and the bar, without a second pause.
  const Snapshot& end = Shot(1);
  EXPECT_NE(end.Find("     Line 30"), 0) << end.Text();
  EXPECT_EQ(end.Find("Press RETURN"), 0) << end.Text();
  EXPECT_NE(end.Find(" Quit "), 0) << end.Text();
}

TEST_F(HelpTest, MessageSequenceFollowsTheHistory) {
  WriteFolder();
  // Newest first: 51 (sections 2.3, then 3.4.4), 28 (none), 1 (2.3.1).
  ShowMessage(in, 1);
  ShowMessage(in, 28);
  ShowMessage(in, 51);
  Help("?!", "mq");
  ASSERT_EQ(keys.shots.size(), 2u);
  const Snapshot& first = Shot(0);
  EXPECT_NE(first.Find("     Rules apply in order."), 0) << first.Text();
  EXPECT_NE(first.Find(BarRow(" Next Message " + kBar + " Quit " + kBar + " next Subsection:")), 0)
      << first.Text();
  EXPECT_EQ(first.At(7, first.Find(" Next Message")).attr, 0x09);  // M
  // 3.4.4 fails without a bar of its own, 28 is skipped, 2.3.1 fails with the Quit bar.
  const Snapshot& last = Shot(1);
  const int failed = last.Find("Search Failed In:");
  ASSERT_NE(failed, 0) << last.Text();
  EXPECT_EQ(last.Row(failed + 2), "     Search Failed In:");
  EXPECT_EQ(last.Row(failed + 4), BarRow(" Quit "));
  EXPECT_TRUE(keys.keys.empty());

  // Quit at the first section ends the sequence.
  keys.shots.clear();
  ShowMessage(in, 14);
  ShowMessage(in, 51);
  Help("?!", "qx");
  EXPECT_EQ(keys.shots.size(), 1u);
  EXPECT_EQ(keys.keys.size(), 1u);
}

TEST_F(HelpTest, MessageSequenceWithNothingToShowReturnsAtOnce) {
  WriteFolder();
  in.state.MessageHistory = {82, 82, 0};  // as a fresh start leaves it
  in.screen.Write("before");
  const std::string before = in.screen.RowTrimmed(kScreenRows);
  Help("?!", "x");
  EXPECT_TRUE(keys.shots.empty());
  EXPECT_EQ(in.screen.RowTrimmed(kScreenRows), before);
}

TEST_F(HelpTest, SuppressedMessageLog) {
  WriteFolder();
  in.rules.NextRuleNumber = 3;
  in.state.LoadingQuiet = true;
  ShowMessageWith(in, 57, "xyz");
  in.state.LoadingQuiet = false;
  ASSERT_EQ(in.state.SuppressedCount, 1);
  Help("?/sm", "q");
  const Snapshot& s = Shot(0);
  const int row = s.Find("Rule   3 ---");
  ASSERT_NE(row, 0) << s.Text();
  EXPECT_EQ(s.Row(row + 1), "     Ignoring Redefinition of xyz");
  EXPECT_EQ(s.Row(row + 2), BarRow(" Quit "));
}

TEST_F(HelpTest, ColourSetupScreen) {
  WriteFolder();
  in.state.CategoryColours[static_cast<int>(TextCategory::Italic)] = {12, 1};  // as //imb
  Help("?/cor", "q");
  const Snapshot& s = Shot(0);
  EXPECT_EQ(s.Row(2), "Foreground in 16 columns, Background in 8 rows");
  std::string grid0, grid7;
  for (char f = 'a'; f <= 'p'; ++f) {
    grid0 += std::string{f, 'a'} + " ";
    grid7 += std::string{f, 'h'} + " ";
  }
  grid0.pop_back();
  grid7.pop_back();
  EXPECT_EQ(s.Row(3), grid0);
  EXPECT_EQ(s.Row(10), grid7);
  // Cell "jd": foreground 9 on background 3, in columns 28 and 29 of the row of b = 3.
  EXPECT_EQ(s.At(28, 6).ch, 'j');
  EXPECT_EQ(s.At(28, 6).attr, 0x39);
  EXPECT_EQ(s.At(29, 6).attr, 0x39);
  EXPECT_EQ(s.Row(12), "These colors should be ordered in terms of perceptual saliency");
  EXPECT_EQ(s.Row(13), "from highest saliency for prompt to lowest for hidden.");
  const std::vector<std::pair<std::string, uint8_t>> samples = {
      {"prompt text", 0x70},       {"normal text", 0x0F}, {"italic text", 0x1C},
      {"deemphasized text", 0x07}, {"hidden text", 0x6E},
  };
  for (size_t k = 0; k < samples.size(); ++k) {
    const int row = 14 + static_cast<int>(k);
    EXPECT_EQ(s.Row(row), samples[k].first);
    EXPECT_EQ(s.At(1, row).attr, 0x0F);
    EXPECT_EQ(s.At(2, row).attr, samples[k].second) << samples[k].first;
  }
  EXPECT_EQ(s.Row(19), BarRow(" Quit "));
}

// Load failures: a message, help stays unloaded, and nothing is taken over.
TEST_F(HelpTest, LoadFailures) {
  struct Case {
    std::string name;
    std::function<void(HelpFolder&, const fs::path&)> damage;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"no folder", [](HelpFolder&, const fs::path& d) { fs::remove_all(d); },
       "** Help Index Not Found **"},
      {"index is a directory",
       [](HelpFolder&, const fs::path& d) {
         fs::remove(d / "RH-99999");
         fs::create_directory(d / "RH-99999");
       },
       "** Help Index Not Found **"},
      {"no table of contents", [](HelpFolder&, const fs::path& d) { fs::remove(d / "RH-00001"); },
       "** Missing Files In Help Subdirectory ** RH-00001"},
      {"index of 449 records",
       [](HelpFolder& f, const fs::path& d) {
         for (int k = 0; f.keys.size() < 449; ++k) f.keys["k" + std::to_string(k)] = {1};
         f.WriteTo(d);
       },
       "** Help Index Too Large **"},
      {"table of contents of 72 records",
       [](HelpFolder& f, const fs::path& d) {
         while (f.toc.size() < 72) f.toc.push_back(TocRecord("RH-90000", 0, "x"));
         f.WriteTo(d);
       },
       "** Help Table of Contents Too Large **"},
      {"index cut inside a record",
       [](HelpFolder& f, const fs::path& d) {
         HelpFolder::Put(d / "RH-99999", f.IndexBytes().substr(0, 3 * kHelpIndexRecordSize + 7));
       },
       "** Cannot Read File Format **"},
      {"table of contents cut inside a record",
       [](HelpFolder& f, const fs::path& d) {
         HelpFolder::Put(d / "RH-00001", f.TocBytes().substr(0, kHelpTocRecordSize - 1));
       },
       "** Cannot Read File Format **"},
      {"key length 0",
       [](HelpFolder& f, const fs::path& d) {
         HelpFolder::Put(d / "RH-99999", f.IndexBytes() + std::string(kHelpIndexRecordSize, '\0'));
       },
       "** Cannot Read File Format **"},
      {"key length 200",
       [](HelpFolder& f, const fs::path& d) {
         std::string bytes = f.IndexBytes();
         bytes[0] = static_cast<char>(200);
         HelpFolder::Put(d / "RH-99999", bytes);
       },
       "** Cannot Read File Format **"},
      {"file name leaving the folder",
       [](HelpFolder& f, const fs::path& d) {
         f.toc[1] = TocRecord("../x", 0, "t");
         f.WriteTo(d);
       },
       "** Cannot Read File Format **"},
      {"index keys out of order (every search would fail)",
       [](HelpFolder& f, const fs::path& d) {
         std::string bytes = f.IndexBytes();
         std::swap_ranges(bytes.begin(), bytes.begin() + kHelpIndexRecordSize,
                          bytes.begin() + kHelpIndexRecordSize);
         HelpFolder::Put(d / "RH-99999", bytes);
       },
       "** Cannot Read File Format **"},
      {"title length 255",
       [](HelpFolder& f, const fs::path& d) {
         f.toc[0][10] = static_cast<char>(255);
         f.WriteTo(d);
       },
       "** Cannot Read File Format **"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HelpFolder fixture;
    fs::remove_all(HelpDir());
    fixture.WriteTo(HelpDir());
    c.damage(fixture, HelpDir());
    in.help.IndexLoaded = false;
    in.screen.ClearScreen();
    in.screen.MoveCursor(1, kScreenRows);
    in.state.LineOk = true;
    Help("?/rule", "q");
    EXPECT_FALSE(in.help.IndexLoaded);
    EXPECT_TRUE(keys.shots.empty());
    EXPECT_EQ(keys.keys.size(), 1u);
    keys.keys.clear();
    std::string screen;
    for (int r = 1; r <= kScreenRows; ++r) screen += in.screen.RowTrimmed(r) + "\n";
    EXPECT_NE(screen.find("Atn: " + c.message), std::string::npos) << screen;
    EXPECT_FALSE(in.state.LineOk);
    if (c.message == "** Help Index Not Found **") {
      EXPECT_NE(screen.find("        Check Location of ..\\rvkhelp"), std::string::npos);
    }
  }
  // A failed load is tried again at the next request.
  fs::remove_all(HelpDir());
  WriteFolder();
  Help("?/rule", "q");
  EXPECT_TRUE(in.help.IndexLoaded);
  EXPECT_EQ(keys.shots.size(), 1u);
}

TEST_F(HelpTest, MissingHelpFileStillGivesTheBar) {
  folder.files.erase("RH-20000");
  WriteFolder();
  Help("?/class", "q");  // section 2, whose file is missing
  const Snapshot& s = Shot(0);
  const int row = s.Find("** Missing Files In Help Subdirectory ** RH-20000");
  ASSERT_NE(row, 0) << s.Text();
  EXPECT_EQ(s.Row(row + 1), BarRow(" Quit " + kBar + " next Subsection:"));
  // A file number with no table-of-contents record: the same message, never a crash.
  keys.shots.clear();
  Help("?/zeta", "q");
  EXPECT_NE(Shot(0).Find("** Missing Files In Help Subdirectory **"), 0) << Shot(0).Text();
}

TEST_F(HelpTest, ScreenIsGivenBackUnchanged) {
  WriteFolder();
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c)
      in.screen.PutCellAt(c, r, static_cast<uint8_t>('A' + (r * 7 + c) % 26),
                          static_cast<uint8_t>((r + c) % 128));
  in.screen.MoveCursor(1, kScreenRows);
  in.screen.SetAttribute(0x1E);
  const SavedScreen before = in.screen.Save();
  // Browsing, paging and a failed search all write over the whole screen.
  Help("?/rule", "rs\rq");
  Help("?/nothing", "q");
  EXPECT_GE(keys.shots.size(), 5u);
  const SavedScreen after = in.screen.Save();
  EXPECT_TRUE(before.cells == after.cells);
  EXPECT_EQ(in.screen.CursorColumn(), 1);
  EXPECT_EQ(in.screen.CursorRow(), kScreenRows);
  EXPECT_EQ(in.screen.Attribute(), 0x1E);
}

TEST_F(HelpTest, EndOfInputEndsTheViewer) {
  WriteFolder();
  // Each of these would wait for a key; with the input at its end each gives up.
  for (const std::string line : {"?/toc", "?/long", "?/rule", "?/cor", "?/nothing", "?!"}) {
    SCOPED_TRACE(line);
    keys.shots.clear();
    ShowMessage(in, 51);
    Help(line);
    EXPECT_LE(keys.shots.size(), 1u);
  }
}

// The rows as output written line by line receives them.
struct FinishedRows : ScreenObserver {
  std::vector<std::string> rows;
  void RowFinished(const Cell* cells) override {
    std::string row;
    for (int c = 0; c < kScreenColumns; ++c) row.push_back(static_cast<char>(cells[c].ch));
    rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
  }
};

TEST(HelpLineMode, ScriptedRunEndsAtEndOfInput) {
  // Piped input: the help line, then nothing; the viewer and the program both end. The
  // bar is put out before the key is read, so a script's output shows it.
  testing::LineSession s({"?/toc"});
  HelpFolder().WriteTo(s.dir.path() / "rvkhelp");
  s.in.help.OtherDirectories.clear();
  FinishedRows out;
  s.in.screen.SetObserver(&out);
  EXPECT_EQ(s.Run(), 0);
  s.in.screen.SetObserver(nullptr);
  EXPECT_TRUE(s.in.help.IndexLoaded);
  EXPECT_NE(std::find(out.rows.begin(), out.rows.end(), BarRow(" Quit ")), out.rows.end());

  testing::LineSession paged({"?/long", "", "r", "x"});
  HelpFolder().WriteTo(paged.dir.path() / "rvkhelp");
  paged.in.help.OtherDirectories.clear();
  EXPECT_EQ(paged.Run(), 0);
  EXPECT_EQ(paged.lines.Remaining(), 0u);
}

TEST_F(HelpTest, FoldersSearchedInOrder) {
  // Not in the current directory: the next folder of the list serves index and files.
  TempDir other;
  HelpFolder elsewhere;
  elsewhere.files["RH-20000"] =
      "\x02"
      "2 Rules\r\nFrom elsewhere.\r\n";
  elsewhere.WriteTo(other.path() / "rvkhelp");
  in.help.OtherDirectories = {(dir.path() / "missing").string(),
                              (other.path() / "rvkhelp").string()};
  Help("?/rule", "q");
  EXPECT_NE(Shot(0).Find("     From elsewhere."), 0) << Shot(0).Text();

  // The current directory comes first.
  WriteFolder();
  in.help.IndexLoaded = false;
  keys.shots.clear();
  Help("?/rule", "q");
  EXPECT_NE(Shot(0).Find("     A rule rewrites."), 0) << Shot(0).Text();

  // Names are found whatever the case of their letters.
  TempDir lower;
  fs::create_directories(lower.path() / "RVKHELP");
  for (const char* n : {"RH-99999", "RH-00001", "RH-20000"}) {
    std::string low(n);
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::copy_file(HelpDir() / n, lower.path() / "RVKHELP" / low);
  }
  DosFiles lower_files(lower.path().string());
  SnapshotKeys lower_keys;
  Interpreter lower_in(lower_keys, lower_files, {});
  lower_keys.screen = &lower_in.screen;
  lower_in.help.OtherDirectories.clear();
  ResetCategoryColours(lower_in.state);
  lower_keys.Type("q");
  lower_in.state.InputLine = T("?/rule");
  HelpCommand(lower_in);
  ASSERT_EQ(lower_keys.shots.size(), 1u);
  EXPECT_NE(lower_keys.shots[0].Find("     A rule rewrites."), 0) << lower_keys.shots[0].Text();
}

TEST(HelpKeys, Normalisation) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Rules", "rule"}, {"bus", "bus"},     {"class", "class"}, {"analysis", "analysis"},
      {"TOC", "toc"},    {"areas", "areas"}, {"chaos", "chaos"}, {"menus", "menus"},
      {"beds", "bed"},   {"2.3s", "2.3s"},   {"ABCS", "abc"},    {"s", "s"},
  };
  for (const auto& [key, normal] : cases) EXPECT_EQ(NormaliseHelpKey(key), normal) << key;
}

}  // namespace
}  // namespace ravek
