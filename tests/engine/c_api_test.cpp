// The C interface: handles, UTF-8 at the edge, the message handler, the callback per
// applied rule, residue checking, copies that are independent, and what a browser page
// needs besides (a typed rule set with the line of each refused statement, file bytes as
// UTF-8 lines).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/matrix_format.h"
#include "engine/ravek.h"
#include "engine/segment_inventory.h"

namespace ravek::testing {
namespace {

struct Seen {
  std::vector<std::pair<int, std::string>> messages;
  std::vector<std::string> rules;
  std::vector<std::string> mismatches;
};

void OnMessage(void* user, int number, const char* argument) {
  static_cast<Seen*>(user)->messages.push_back({number, argument});
}
void OnRule(void* user, int number, const char* text, const char* form) {
  static_cast<Seen*>(user)->rules.push_back(std::to_string(number) + " " + text + " " + form);
}
void OnMismatch(void* user, size_t index, const char* base, const char* expected,
                const char* derived) {
  static_cast<Seen*>(user)->mismatches.push_back(std::to_string(index) + " " + base + " " +
                                                 expected + " " + derived);
}

std::string Joined(const std::vector<std::pair<int, std::string>>& messages) {
  std::string out;
  for (const auto& [number, text] : messages) out += std::to_string(number) + " " + text + "\n";
  return out;
}

// The shipped chart, read from a copy in a temporary folder that is removed afterwards.
std::string IpaChartCopy() {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "ravek-chart-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  const fs::path dir = pattern;
  fs::copy_file(fs::path(RAVEK_SOURCE_DIR) / "examples" / "IPABASES.CSV", dir / "IPABASES.CSV");
  std::ifstream in(dir / "IPABASES.CSV", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  fs::remove_all(dir);
  return text.str();
}

// The cells of a segment's row in a chart text without quotes, "0" read as "-".
std::string CellsOf(const std::string& text, const std::string& name, char separator) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(name + separator, 0) != 0) continue;
    std::string cells;
    for (size_t i = name.size(); i < line.size(); ++i)
      if (line[i] != separator) cells.push_back(line[i] == '0' ? '-' : line[i]);
    return cells;
  }
  return "(no row " + name + ")";
}

// The derivation matrix with one more vowel that code page 437 holds outside ASCII.
std::string MatrixFileBytes() {
  SegmentInventory inv;
  SetUpMatrix(inv, {"voc", "hi", "bk"},
              {{"a", "+-+"}, {"\x84", "+--"}, {"i", "++-"}, {"p", "---"}});
  return MatrixBytes(inv, inv.FeatureCount, inv.PhonemeCount);
}

struct LineMessage {
  int line = 0;
  int number = 0;
  std::string argument;
  bool operator==(const LineMessage&) const = default;
  friend void PrintTo(const LineMessage& m, std::ostream* os) {
    *os << "line " << m.line << ": " << m.number << " \"" << m.argument << "\"";
  }
};

void OnLineMessage(void* user, int line, int number, const char* argument) {
  static_cast<std::vector<LineMessage>*>(user)->push_back({line, number, argument});
}

class CApiTest : public ::testing::Test {
 protected:
  CApiTest() : wb(ravek_create()) {
    ravek_set_message_handler(wb, OnMessage, &seen);
    const std::string matrix = MatrixFileBytes();
    EXPECT_EQ(ravek_load_matrix(wb, matrix.data(), matrix.size()), 1);
  }
  ~CApiTest() override { ravek_free(wb); }

  ravek_workbench* wb;
  Seen seen;
};

TEST_F(CApiTest, RulesFromBytesAndDerivationsInUtf8) {
  // The rule-set bytes are code page 437, as the file stores them; forms and texts are UTF-8.
  const std::string rules = "a --> \x84 / __ p\r\n[] remark\r\n\x84 --> i / p __\r\n";
  EXPECT_EQ(ravek_load_rules(wb, rules.data(), rules.size()), 3);
  EXPECT_EQ(ravek_statement_count(wb), 3);
  EXPECT_STREQ(ravek_derive(wb, "pap", OnRule, &seen), "pip");
  EXPECT_EQ(seen.rules, (std::vector<std::string>{"1 a --> \xc3\xa4 / __ p p\xc3\xa4p",
                                                  "3 \xc3\xa4 --> i / p __ pip"}));
  seen.rules.clear();
  EXPECT_STREQ(ravek_derive(wb, "\xc3\xa4p", OnRule, &seen), "\xc3\xa4p");
  EXPECT_TRUE(seen.rules.empty());
  EXPECT_STREQ(ravek_derive(wb, "ap", nullptr, nullptr), "\xc3\xa4p");
  EXPECT_TRUE(seen.messages.empty());
}

// Rules stored before a matrix (or a chart) is loaded were compiled without it; loading one
// compiles them again, so that their letters are the matrix's phonemes.
TEST(CApiMatrixAfterRules, StoredRulesAreCompiledAgainstTheNewMatrix) {
  const std::string matrix = MatrixFileBytes();
  const std::string chart = "seg,voc,hi,bk\na,+,-,+\ni,+,+,-\np,-,-,-\n";
  const std::string rules = "a --> i / p __\r\n";
  for (bool from_chart : {false, true}) {
    ravek_workbench* wb = ravek_create();
    EXPECT_EQ(ravek_load_rules(wb, rules.data(), rules.size()), 1);
    if (from_chart)
      EXPECT_EQ(ravek_load_chart(wb, chart.data(), chart.size(), RAVEK_CHART_CSV, "", nullptr), 1);
    else
      EXPECT_EQ(ravek_load_matrix(wb, matrix.data(), matrix.size()), 1);
    EXPECT_EQ(ravek_statement_count(wb), 1);
    EXPECT_STREQ(ravek_derive(wb, "pap", nullptr, nullptr), "pip") << from_chart;
    ravek_free(wb);
  }
}

TEST_F(CApiTest, StatementsAndTheirMessages) {
  EXPECT_EQ(ravek_enter_statement(wb, "a b"), 0);
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].first, 29);
  EXPECT_STREQ(ravek_message_text(29), "Not Identifiable as Rule!");
  EXPECT_STREQ(ravek_message_text(-1), "");
  // The status of a refused statement does not stop the next call.
  EXPECT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  const std::string bad = "\x01";
  EXPECT_EQ(ravek_load_matrix(wb, bad.data(), bad.size()), 0);
  EXPECT_EQ(seen.messages.back().first, 10);
}

TEST_F(CApiTest, CheckReportsTheMismatchesInOrder) {
  ASSERT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  const char* bases[] = {"pa", "pa", "\xc3\xa4", "ap"};
  const char* expected[] = {"pi", "pa", "\xc3\xa4", "ip"};
  for (int threads : {1, 2}) {
    seen.mismatches.clear();
    EXPECT_EQ(ravek_check(wb, bases, expected, 4, threads, OnMismatch, &seen), 1u);
    EXPECT_EQ(seen.mismatches, (std::vector<std::string>{"1 pa pa pi"}));
  }
  EXPECT_EQ(ravek_check(wb, nullptr, nullptr, 0, 2, OnMismatch, &seen), 0u);
}

TEST_F(CApiTest, CopiesAreIndependent) {
  ASSERT_EQ(ravek_enter_statement(wb, "a --> i"), 1);
  ravek_workbench* copy = ravek_copy(wb);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(ravek_enter_statement(copy, "i --> p"), 1);
  EXPECT_STREQ(ravek_derive(copy, "a", nullptr, nullptr), "p");
  EXPECT_STREQ(ravek_derive(wb, "a", nullptr, nullptr), "i");
  EXPECT_EQ(ravek_statement_count(wb), 1);
  // The copy reports to the same handler.
  seen.messages.clear();
  EXPECT_EQ(ravek_enter_statement(copy, "a b"), 0);
  EXPECT_EQ(seen.messages.size(), 1u);
  ravek_free(copy);
}

TEST_F(CApiTest, TypedRuleSetGoesOnPastRefusedLinesAndNamesThem) {
  std::vector<LineMessage> messages;
  // UTF-8 text, line ends of either kind; lines 2 and 4 are refused.
  const char* text = "a --> i\na b\r\n[] a remark\r\na b\ni --> \xc3\xa4 / p __";
  EXPECT_EQ(ravek_enter_rules(wb, text, OnLineMessage, &messages), 3);
  EXPECT_EQ(messages, (std::vector<LineMessage>{{2, 29, ""}, {4, 29, ""}}));
  EXPECT_TRUE(seen.messages.empty());
  EXPECT_STREQ(ravek_derive(wb, "pap", nullptr, nullptr), "p\xc3\xa4p");

  // Entering again replaces the store, and later calls report to the handler again.
  EXPECT_EQ(ravek_enter_rules(wb, "i --> a\n", nullptr, nullptr), 1);
  EXPECT_STREQ(ravek_derive(wb, "pap", nullptr, nullptr), "pap");
  EXPECT_EQ(ravek_enter_statement(wb, "a b"), 0);
  EXPECT_EQ(seen.messages.size(), 1u);
  for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(ravek_enter_rules(wb, empty, nullptr, nullptr), 0);
    EXPECT_EQ(ravek_statement_count(wb), 0);
  }
}

TEST_F(CApiTest, TypedRuleLinesAreComposedAndKeepTheirIpaLetters) {
  std::vector<LineMessage> messages;
  // Line 1 writes the umlaut as a base and a combining mark; line 2 holds an esh, which the
  // engine holds as itself.
  const char* text = "i --> a\xcc\x88 / p __\np --> \xca\x83 / __ a\n";
  EXPECT_EQ(ravek_enter_rules(wb, text, OnLineMessage, &messages), 2);
  EXPECT_TRUE(messages.empty());
  EXPECT_STREQ(ravek_derive(wb, "pip", nullptr, nullptr), "p\xc3\xa4p");
  EXPECT_STREQ(ravek_derive(wb, "pa", nullptr, nullptr),
               "\xca\x83"
               "a");

  // A line keeps 245 characters, not 245 bytes: the last character of this one is its 245th
  // (the umlaut takes two bytes), and the rule needs it.
  const std::string spaced = "\xc3\xa4" + std::string(232, ' ') + "--> i / __ p";
  messages.clear();
  EXPECT_EQ(ravek_enter_rules(wb, spaced.c_str(), OnLineMessage, &messages), 1);
  EXPECT_TRUE(messages.empty());
  EXPECT_STREQ(ravek_derive(wb, "\xc3\xa4p", nullptr, nullptr), "ip");
  EXPECT_STREQ(ravek_derive(wb, "\xc3\xa4", nullptr, nullptr), "\xc3\xa4");
  // One character more, and the rule loses its context.
  ASSERT_EQ(ravek_enter_rules(wb, (" " + spaced).c_str(), nullptr, nullptr), 1);
  EXPECT_STREQ(ravek_derive(wb, "\xc3\xa4", nullptr, nullptr), "i");
}

TEST_F(CApiTest, DerivationTableOfTheFormsWithTheirMarks) {
  ASSERT_EQ(ravek_enter_rules(wb, "[] raising\na --> i / __ p\ni --> \xc3\xa4 / p __\n", nullptr,
                              nullptr),
            3);
  // "pa{" stops at a character a form cannot hold and is left out; "pap" is a pair that
  // differs.
  const char* bases[] = {"ap", "pa{", "pap", "pi"};
  const char* expected[] = {nullptr, nullptr, "pip", nullptr};
  const char* csv = ravek_table(wb, bases, expected, 4, "csv");
  ASSERT_NE(csv, nullptr);
  EXPECT_EQ(std::string(csv),
            "Underlying form,ap,pap,pi\r\n"
            "2: raising,ip,pip,\u2014\r\n"
            "3: i --> \u00e4 / p __,\u2014,p\u00e4p,p\u00e4\r\n"
            "Surface form,ip,*p\u00e4p (expected pip),p\u00e4\r\n");
  // Without expected forms nothing is marked; every format is there.
  const std::string md = ravek_table(wb, bases, nullptr, 4, "MD");
  EXPECT_NE(md.find("| Surface form        | ip  | p\u00e4p | p\u00e4  |"), std::string::npos)
      << md;
  for (const char* format : {"tex", "html"})
    EXPECT_NE(ravek_table(wb, bases, nullptr, 4, format), nullptr);

  EXPECT_EQ(ravek_table(wb, bases, nullptr, 4, "pdf"), nullptr);
  EXPECT_EQ(ravek_table(wb, bases, nullptr, 0, "csv"), nullptr);
  EXPECT_EQ(ravek_table(wb, bases + 1, nullptr, 1, "csv"), nullptr);  // no form is left
}

TEST(CApiHoldsText, CharactersTheEngineCanHold) {
  struct Row {
    const char* text;
    int held;
  };
  const std::vector<Row> rows = {
      {"", 1},
      {"#kyl\xc3\xa4+lla# --> {+syl}\r\n", 1},  // code page 437 letters and line ends
      {"\xce\xb2", 1},                          // Greek beta, held as itself
      {"a\xca\x83", 1},                         // esh, held as itself
      {"\xc9\x9b\xcc\x83\xcb\x90", 1},          // a letter, a combining mark and a length mark
      {"a\xcc\x88", 1},                         // a and a combining diaeresis: the umlaut
      {"\xc3", 0},                              // cut inside a character
      {"\xff", 0},                              // not UTF-8
  };
  for (const Row& r : rows) EXPECT_EQ(ravek_holds_text(r.text), r.held) << r.text;
  EXPECT_EQ(ravek_holds_text(nullptr), 1);
}

TEST(CApiFileText, LinesOfFileBytesAsUtf8) {
  struct Row {
    std::string bytes;
    std::string text;
  };
  const std::vector<Row> rows = {
      {"<<#kyl\x84+lla#\r\n=?#kyl\x84+ll\x84#\r\n",
       "<<#kyl\xC3\xA4+lla#\n=?#kyl\xC3\xA4+ll\xC3\xA4#\n"},
      {"a\rb\nc", "a\nb\nc\n"},  // CR alone, LF alone, no line end at the end
      {"a\r\n\x1a"
       "b\r\n",
       "a\n"},  // the end-of-file byte ends the text
      {"", ""},
      // A UTF-8 file (as the program writes its reports) is not read as code page 437: its
      // mark is skipped, a decomposed letter composed, and a letter the engine lacks kept.
      {"\xEF\xBB\xBF<<#kyla\xCC\x88+lla#\r\n=?#\xCA\x83"
       "a#\r\n",
       "<<#kyl\xC3\xA4+lla#\n=?#\xCA\x83"
       "a#\n"},
      // Lines keep 245 characters in either encoding.
      {std::string(300, 'a') + "\n", std::string(245, 'a') + "\n"},
      {std::string(300, '\x84') + "\n",
       [] {
         std::string a;
         for (int k = 0; k < 245; ++k) a += "\xC3\xA4";
         return a + "\n";
       }()},
      {"\xE2\x96\xA0" + std::string(300, 'a') + "\n",
       "\xE2\x96\xA0" + std::string(244, 'a') + "\n"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(ravek_file_text(r.bytes.data(), r.bytes.size(), nullptr, 0), r.text.size());
    std::vector<char> out(r.text.size() + 1, 'x');
    EXPECT_EQ(ravek_file_text(r.bytes.data(), r.bytes.size(), out.data(), out.size()),
              r.text.size());
    EXPECT_EQ(std::string(out.data()), r.text);
  }
  // A buffer too small is left alone.
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(ravek_file_text("abcd", 4, out, sizeof out), 5u);
  EXPECT_EQ(std::string(out, 4), "xxxx");
}

TEST_F(CApiTest, ChartWithASelectionBecomesTheMatrix) {
  const std::string file = IpaChartCopy();
  ASSERT_FALSE(file.empty());
  // Esh and the dental affricate renamed, ash as the program's own letter.
  const char* selection = "\xca\x83=S p t\xcc\xaa\xcd\xa1s\xcc\xaa=ts a \xc3\xa6 i";
  const char* report = nullptr;
  ASSERT_EQ(ravek_load_chart(wb, file.data(), file.size(), RAVEK_CHART_CSV, selection, &report), 1)
      << report;
  EXPECT_NE(std::string(report).find("Feature velaric Shortened to vela\n"), std::string::npos)
      << report;
  EXPECT_NE(std::string(report).find("0 Read as - in "), std::string::npos) << report;
  EXPECT_TRUE(seen.messages.empty()) << Joined(seen.messages);

  // Written back: the kept rows in the order picked, with the file's cells.
  const char* chart = ravek_chart(wb, RAVEK_CHART_CSV);
  ASSERT_NE(chart, nullptr);
  const std::string csv = chart;
  EXPECT_EQ(csv.substr(0, csv.find('\r')),
            "segment,syl,son,cons,cont,delr,lat,nas,stri,voi,sg,cg,ant,cor,dist,lab,hi,lo,back,"
            "roun,vela,tens,long,hito,hire");
  const std::vector<std::pair<std::string, std::string>> kept = {
      {"S", "\xca\x83"},        {"p", "p"}, {"ts", "t\xcc\xaa\xcd\xa1s\xcc\xaa"}, {"a", "a"},
      {"\xc3\xa6", "\xc3\xa6"}, {"i", "i"}};
  size_t at = 0;
  for (const auto& [name, in_file] : kept) {
    const size_t row = csv.find("\r\n" + name + ",", at);
    EXPECT_NE(row, std::string::npos) << name << " in order\n" << csv;
    at = row == std::string::npos ? at : row + 1;
    EXPECT_EQ(CellsOf(csv, name, ','), CellsOf(file, in_file, ',')) << name;
  }
  EXPECT_EQ(CellsOf(csv, "S", ','), "--++---+----++----------");  // read by eye from the file

  // Rules see the chart's features: only the low vowels, and only after p.
  ASSERT_EQ(ravek_enter_statement(wb, "{+lo} --> i / p __"), 1) << Joined(seen.messages);
  for (const auto& [base, surface] : std::vector<std::pair<std::string, std::string>>{
           {"p\xc3\xa6", "pi"}, {"pa", "pi"}, {"Sa", "Sa"}, {"tsa", "tsa"}})
    EXPECT_STREQ(ravek_derive(wb, base.c_str(), nullptr, nullptr), surface.c_str()) << base;

  // Round trip: the written chart, read whole in either format, writes the same chart.
  ravek_workbench* other = ravek_create();
  for (int format : {RAVEK_CHART_CSV, RAVEK_CHART_TSV}) {
    const std::string text = ravek_chart(wb, format);
    ASSERT_EQ(ravek_load_chart(other, text.data(), text.size(), format, "", &report), 1) << report;
    EXPECT_STREQ(report, "");
    const char* back = ravek_chart(other, RAVEK_CHART_CSV);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back, csv) << format;
  }
  const std::string tsv = ravek_chart(wb, RAVEK_CHART_TSV);
  EXPECT_EQ(tsv.substr(0, tsv.find('\t', 8)), "segment\tsyl");
  ravek_free(other);
}

TEST_F(CApiTest, RefusedChartKeepsTheMatrixAndReportsThroughTheHandler) {
  const std::string file = IpaChartCopy();
  ASSERT_FALSE(file.empty());
  const std::string before = ravek_chart(wb, RAVEK_CHART_TSV);
  struct Case {
    const char* what;
    std::string text;
    int format;
    const char* selection;
    std::string line;  // one of the lines reported
  };
  const std::vector<Case> cases = {
      {"whole chart too large", file, RAVEK_CHART_CSV, nullptr, "147 Segments, at Most 60"},
      {"name not in the chart", file, RAVEK_CHART_CSV, "p zz", "Not in the Chart: zz"},
      {"name of four characters", file, RAVEK_CHART_CSV, "p=t\xca\x83\xca\xb0\xcb\x90",
       "Name Too Long (at Most 3 Characters): t\xca\x83\xca\xb0\xcb\x90"},
      {"rename without a name", file, RAVEK_CHART_CSV, "p=", "Rename as name=newname: p="},
      {"ragged row", "seg\tvoc\na\t+\nb\n", RAVEK_CHART_TSV, nullptr,
       "Line 3: 1 Cells, the Header Has 2"},
      {"empty bytes", "", RAVEK_CHART_CSV, nullptr, "Empty File"},
      {"unknown format", "seg,voc\na,+\n", 7, nullptr, "Chart Format 7 Unknown"},
  };
  for (const Case& c : cases) {
    seen.messages.clear();
    EXPECT_EQ(ravek_load_chart(wb, c.text.data(), c.text.size(), c.format, c.selection, nullptr), 0)
        << c.what;
    // The report lines first, as lines of their own; then "Cannot Read File Format".
    ASSERT_GE(seen.messages.size(), 2u) << c.what;
    EXPECT_EQ(seen.messages.back().first, 10) << c.what;
    bool found = false;
    for (size_t k = 0; k + 1 < seen.messages.size(); ++k) {
      EXPECT_EQ(seen.messages[k].first, RAVEK_REPORT_LINE) << c.what;
      found = found || seen.messages[k].second.find(c.line) != std::string::npos;
    }
    EXPECT_TRUE(found) << c.what << "\n" << Joined(seen.messages);
    EXPECT_EQ(ravek_chart(wb, RAVEK_CHART_TSV), before) << c.what;
  }
  EXPECT_STREQ(ravek_message_text(RAVEK_REPORT_LINE), "");

  // No matrix, no chart; nor in a format that does not exist.
  EXPECT_EQ(ravek_chart(wb, 7), nullptr);
  ravek_workbench* empty = ravek_create();
  EXPECT_EQ(ravek_chart(empty, RAVEK_CHART_CSV), nullptr);
  ravek_free(empty);
}

TEST_F(CApiTest, TableOfDerivations) {
  // A remark names the rule after it; a condition that takes effect is no row; the form with
  // a character outside the matrix is stopped by an attention message and left out.
  for (const char* statement :
       {"[] raising", "a --> \xc3\xa4 / __ p", "** i", "\xc3\xa4 --> i / p __"})
    ASSERT_EQ(ravek_enter_statement(wb, statement), 1) << statement;
  const char* bases[] = {"pap", "ip", "ap", "p(p"};
  const char* expected[] = {"pip", "ip", "ap", "p(p"};
  const char* md = ravek_table(wb, bases, expected, 4, "md");
  ASSERT_NE(md, nullptr) << ravek_table_error(wb);
  EXPECT_STREQ(
      md,
      "| Underlying form     | pap | ip  | ap                 |\n"
      "|---------------------|-----|-----|--------------------|\n"
      "| 2: raising          | p\xc3\xa4p | \xe2\x80\x94   | \xc3\xa4p                 |\n"
      "| 4: \xc3\xa4 --> i / p \\_\\_ | pip | \xe2\x80\x94   | \xe2\x80\x94                  |\n"
      "| Surface form        | pip | ip  | \\*\xc3\xa4p (expected ap) |\n");
  EXPECT_STREQ(ravek_table_error(wb), "");
  // Without expected forms nothing is marked; the table holds only this call's forms.
  const char* csv = ravek_table(wb, bases + 2, nullptr, 1, "CSV");
  ASSERT_NE(csv, nullptr);
  EXPECT_STREQ(csv, "Underlying form,ap\r\n2: raising,\xc3\xa4p\r\nSurface form,\xc3\xa4p\r\n");

  EXPECT_EQ(ravek_table(wb, bases, nullptr, 1, "rtf"), nullptr);
  EXPECT_NE(std::string(ravek_table_error(wb)).find("Unknown table format \"rtf\""),
            std::string::npos);
  EXPECT_EQ(ravek_table(wb, bases, nullptr, 1, nullptr), nullptr);
  EXPECT_EQ(ravek_table(wb, bases + 3, nullptr, 1, "html"), nullptr);
  EXPECT_NE(std::string(ravek_table_error(wb)).find("No derivations"), std::string::npos);
  EXPECT_EQ(ravek_table(wb, nullptr, nullptr, 0, "tex"), nullptr);
}

}  // namespace
}  // namespace ravek::testing
