// The C interface: handles, UTF-8 at the edge, the message handler, the callback per
// applied rule, residue checking, copies that are independent, and what a browser page
// needs besides (a typed rule set with the line of each refused statement, file bytes as
// UTF-8 lines).
#include <gtest/gtest.h>

#include <ostream>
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

void OnReport(void* user, const char* line) {
  static_cast<std::vector<std::string>*>(user)->push_back(line);
}

// The .MAX bytes of a chart, and the report lines of the call.
struct ChartResult {
  std::string bytes;
  std::vector<std::string> reports;
};
ChartResult ChartMatrix(const char* text, const char* format, const char* selection) {
  ChartResult r;
  const size_t n = ravek_chart_matrix(text, format, selection, OnReport, &r.reports, nullptr, 0);
  r.reports.clear();
  r.bytes.assign(n, '\0');
  EXPECT_EQ(ravek_chart_matrix(text, format, selection, OnReport, &r.reports, r.bytes.data(), n),
            n);
  return r;
}

TEST_F(CApiTest, ChartBecomesMatrixBytesThatLoad) {
  // UTF-8 names, a "0" cell (noted), CSV and the same chart as TSV.
  const char* csv = "seg,voc,hi,bk\n\xc3\xa4,+,-,-\ni,+,+,-\nu,+,+,+\np,-,0,-\n";
  ChartResult chart = ChartMatrix(csv, "csv", nullptr);
  ASSERT_FALSE(chart.bytes.empty());
  EXPECT_EQ(chart.reports.size(), 1u);  // the note on the "0" cell
  std::string tsv = csv;
  for (char& c : tsv)
    if (c == ',') c = '\t';
  EXPECT_EQ(ChartMatrix(tsv.c_str(), "TSV", "").bytes, chart.bytes);

  ASSERT_EQ(ravek_load_matrix(wb, chart.bytes.data(), chart.bytes.size()), 1);
  ASSERT_EQ(ravek_enter_statement(wb, "{+voc -hi} --> {+hi}"), 1);
  EXPECT_STREQ(ravek_derive(wb, "p\xc3\xa4p", nullptr, nullptr), "pip");

  // A selection keeps and renames.
  chart = ChartMatrix(csv, "csv", "p i=e");
  ASSERT_EQ(ravek_load_matrix(wb, chart.bytes.data(), chart.bytes.size()), 1);
  ASSERT_EQ(ravek_enter_rules(wb, "e --> p", nullptr, nullptr), 1);
  EXPECT_STREQ(ravek_derive(wb, "pe", nullptr, nullptr), "pp");
}

TEST(CApiChart, RefusedChartsSayWhy) {
  struct Row {
    const char* text;
    const char* format;
    const char* selection;
    std::string first_report;
  };
  const std::vector<Row> rows = {
      {"seg,voc\na,+\n", "pdf", nullptr, "Unknown chart format"},
      {"seg,voc\na,?\n", "csv", nullptr, "Line 2: Feature voc"},
      {"seg,voc\na,+\n", "csv", "x", "x"},
      {"seg,voc\na,+\n", "csv", "a=", "a="},
      {"", "csv", nullptr, ""},
  };
  for (const Row& r : rows) {
    std::vector<std::string> reports;
    char out[64];
    EXPECT_EQ(
        ravek_chart_matrix(r.text, r.format, r.selection, OnReport, &reports, out, sizeof out), 0u)
        << r.text;
    ASSERT_FALSE(reports.empty()) << r.text;
    EXPECT_NE(reports[0].find(r.first_report), std::string::npos) << reports[0];
  }
  // Bytes that do not fit are not written, and their number is still given.
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_GT(ravek_chart_matrix("seg,voc\na,+\n", "csv", nullptr, nullptr, nullptr, out, 4), 4u);
  EXPECT_EQ(std::string(out, 4), "xxxx");
}

TEST(CApiHoldsText, CharactersTheEngineCanHold) {
  struct Row {
    const char* text;
    int held;
  };
  const std::vector<Row> rows = {
      {"", 1},
      {"#kyl\xc3\xa4+lla# --> {+syl}\r\n", 1},  // code page 437 letters and line ends
      {"\xce\xb2", 1},                          // Greek beta, held as the sharp s
      {"a\xca\x83", 0},                         // esh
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

}  // namespace
}  // namespace ravek::testing
