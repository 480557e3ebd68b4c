// The IPA demo in examples/ (ENGLISH.*): its chart is a part of the IPA chart beside it, and
// the residue file, run by build/ravek in plain mode on copies of the files, derives every
// form as the textbook gives it with no residue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "engine/feature_chart.h"
#include "engine/text.h"
#include "engine/unicode.h"
#include "shell/main_loop.h"
#include "support/harness.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(RAVEK_SOURCE_DIR) / "examples";

// The demo's files, with the IPA chart its matrix is taken from, copied to a temporary
// folder: the runs write their reports there, never into examples/.
struct IpaDemoCopy {
  testing::TempDir dir;
  IpaDemoCopy() {
    for (const char* name : {"ENGLISH.CSV", "ENGLISH.RVK", "ENGLISH.RVB", "IPABASES.CSV"})
      fs::copy_file(kExamples / name, dir.path() / name);
  }
  // Runs build/ravek with the arguments in the copy, standard output and error kept apart
  // in out.txt and err.txt beside the files; the exit status.
  int Run(const std::string& args) const {
    const std::string command = "cd '" + dir.path().string() + "' && timeout 60 '" +
                                RAVEK_BINARY_DIR + "/ravek' " + args +
                                " </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

FeatureChart ReadChart(const testing::TempDir& dir, const std::string& name) {
  ChartParse parse = ParseFeatureChart(dir.ReadFile(name), ChartFormat::Csv);
  EXPECT_TRUE(parse.chart.has_value()) << name << ": " << ::testing::PrintToString(parse.errors);
  return parse.chart.value_or(FeatureChart{});
}

// Its own feature names, at most four characters, and the IPA chart's they stand for.
const std::map<std::string, std::string> kFeatureOf = {
    {"syl", "syl"}, {"son", "son"},   {"cons", "cons"},  {"cont", "cont"},  {"delr", "delrel"},
    {"lat", "lat"}, {"nas", "nas"},   {"strd", "strid"}, {"voi", "voi"},    {"sg", "sg"},
    {"ant", "ant"}, {"cor", "cor"},   {"dist", "distr"}, {"lab", "lab"},    {"hi", "hi"},
    {"lo", "lo"},   {"back", "back"}, {"rnd", "round"},  {"tens", "tense"}, {"long", "long"},
};

TEST(IpaDemo, ChartIsAPartOfTheIpaChart) {
  IpaDemoCopy demo;
  const FeatureChart chart = ReadChart(demo.dir, "ENGLISH.CSV");
  const FeatureChart ipa = ReadChart(demo.dir, "IPABASES.CSV");
  ASSERT_EQ(chart.features.size(), kFeatureOf.size());
  ASSERT_LE(chart.rows.size(), static_cast<size_t>(kMaxPhonemes));
  std::map<std::string, const ChartRow*> ipa_rows;
  for (const ChartRow& r : ipa.rows) ipa_rows[r.name] = &r;
  std::vector<size_t> column;  // of each demo feature in the IPA chart
  for (const std::string& f : chart.features) {
    ASSERT_TRUE(kFeatureOf.count(f)) << f;
    size_t c = 0;
    while (c < ipa.features.size() && ipa.features[c] != kFeatureOf.at(f)) ++c;
    ASSERT_LT(c, ipa.features.size()) << f;
    column.push_back(c);
  }
  const std::string kLength = "\u02d0";
  std::set<std::string> binary_rows;
  for (const ChartRow& r : chart.rows) {
    SCOPED_TRACE(r.name);
    // A name of at most three characters, in NFC as every input is.
    size_t characters = 0;
    for (size_t at = 0; at < r.name.size(); at += DecodeUtf8(r.name.substr(at)).length)
      ++characters;
    EXPECT_LE(characters, 3u);
    EXPECT_EQ(NormalizeNfc(r.name), r.name);
    // The IPA chart's values; a long vowel is its short vowel with long +.
    const bool long_vowel =
        r.name.size() > kLength.size() &&
        r.name.compare(r.name.size() - kLength.size(), kLength.size(), kLength) == 0;
    const std::string base = long_vowel ? r.name.substr(0, r.name.size() - kLength.size()) : r.name;
    ASSERT_TRUE(ipa_rows.count(base)) << "not in IPABASES.CSV: " << base;
    std::string expected;
    for (size_t k = 0; k < column.size(); ++k)
      expected +=
          chart.features[k] == "long" && long_vowel ? '+' : ipa_rows[base]->cells[column[k]];
    EXPECT_EQ(r.cells, expected);
    // The matrix reads 0 as -: no two segments may then be alike, or a rule that changes
    // features would find only one of them.
    std::string signs = r.cells;
    for (char& c : signs)
      if (c == '0') c = '-';
    EXPECT_TRUE(binary_rows.insert(signs).second) << "alike in the matrix: " << r.name;
  }
}

// The cells of a CSV row (the table's rows hold no quotes but its rule labels might).
std::vector<std::string> CsvCells(const std::string& row) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : row) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

TEST(IpaDemo, ResidueFileDerivesTheTextbookForms) {
  IpaDemoCopy demo;
  ASSERT_EQ(demo.Run("--check ENGLISH.RVB"), 0)
      << demo.dir.ReadFile("out.txt") << demo.dir.ReadFile("err.txt");
  const std::string report = demo.dir.ReadFile("ENGLISH.RES");
  EXPECT_NE(report.find("\r\nTotal Residue: 0 in 25\r\n"), std::string::npos) << report;

  // The derivation table: which rule changed each form, and the surface form.
  ASSERT_EQ(demo.Run("--table csv ENGLISH.RVB"), 0) << demo.dir.ReadFile("err.txt");
  std::map<std::string, std::vector<std::string>> rows;  // by the row's label
  std::vector<std::string> order;
  std::ifstream table(demo.dir.path() / "out.txt");
  for (std::string line; std::getline(table, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells = CsvCells(line);
    order.push_back(cells[0]);
    rows[cells[0]] = cells;
  }
  const std::vector<std::string> kRules = {"11: epenthesis before the plural",
                                           "13: epenthesis before the past",
                                           "20: voicing assimilation"};
  ASSERT_EQ(order.size(), 5u) << ::testing::PrintToString(order);
  EXPECT_EQ(order[0], "Underlying form");
  EXPECT_EQ(std::vector<std::string>(order.begin() + 1, order.end() - 1), kRules);
  EXPECT_EQ(order.back(), "Surface form");

  struct Case {
    std::string base, surface;
    int rule;  // the one rule that changes it (an index of kRules), or -1
  };
  const Case kCases[] = {
      {"#dɒɡ+z#", "#dɒɡ+z#", -1},     {"#kæt+z#", "#kæt+s#", 2},
      {"#klɪf+z#", "#klɪf+s#", 2},    {"#mɪθ+z#", "#mɪθ+s#", 2},
      {"#kiː+z#", "#kiː+z#", -1},     {"#bʌs+z#", "#bʌs+ɪz#", 0},
      {"#mæt͡ʃ+z#", "#mæt͡ʃ+ɪz#", 0},   {"#ɡəɹɑːʒ+z#", "#ɡəɹɑːʒ+ɪz#", 0},
      {"#wɔːk+d#", "#wɔːk+t#", 2},    {"#mɪs+d#", "#mɪs+t#", 2},
      {"#wɒt͡ʃ+d#", "#wɒt͡ʃ+t#", 2},    {"#plæn+d#", "#plæn+d#", -1},
      {"#bɹiːð+d#", "#bɹiːð+d#", -1}, {"#wɒnt+d#", "#wɒnt+ɪd#", 1},
      {"#niːd+d#", "#niːd+ɪd#", 1},
  };
  const std::vector<std::string>& bases = rows["Underlying form"];
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.base);
    size_t col = 1;
    while (col < bases.size() && bases[col] != c.base) ++col;
    ASSERT_LT(col, bases.size()) << "not derived";
    EXPECT_EQ(rows["Surface form"].at(col), c.surface);
    for (int r = 0; r < static_cast<int>(kRules.size()); ++r)
      EXPECT_EQ(rows[kRules[r]].at(col) != "\u2014", r == c.rule) << kRules[r];
  }
}

// Base forms typed with the composing key on a plain keyboard, in a session with the demo's
// chart and rules loaded from copies: each line goes through the line editor, as typed, and
// derives as the textbook gives it.
TEST(IpaDemo, FormsTypedWithTheComposingKeyDerive) {
  testing::Session s;
  for (const char* name : {"ENGLISH.CSV", "ENGLISH.RVK"})
    fs::copy_file(kExamples / name, s.dir.path() / name);
  s.Start();
  ASSERT_TRUE(s.Line("L/ENGLISH.CSV")) << s.ScreenText();
  ASSERT_TRUE(s.Line("L/ENGLISH")) << s.ScreenText();
  struct Case {
    std::string keys;  // "^" stands for Ctrl-P
    std::string base, surface;
  };
  const std::vector<Case> cases = {
      {"<<#w^I^S+z#", "#wɪʃ+z#", "#wɪʃ+ɪz#"},
      {"<<#m^{t^_^S+z#", "#mæt\u0361ʃ+z#", "#mæt\u0361ʃ+ɪz#"},
      {"<<#w^O^:k+d#", "#wɔːk+d#", "#wɔːk+t#"},
      {"<<#m^I^T+z#", "#mɪθ+z#", "#mɪθ+s#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    for (char k : c.keys) s.keys.Push(PlainKey(k == '^' ? 16 : static_cast<uint8_t>(k)));
    s.keys.Push(PlainKey(kKeyReturn));
    WritePrompt(s.in, U"Rvl: ");
    s.in.state.InputLine.clear();
    EditLine(s.in);
    EXPECT_EQ(Utf8FromText(s.in.state.InputLine), "<<" + c.base);
    s.in.state.LineOk = true;
    DispatchLine(s.in);
    std::string screen;
    for (int r = 1; r <= kScreenRows; ++r) screen += s.in.screen.RowUtf8(r) + "\n";
    EXPECT_NE(screen.find("Base Form:                        " + c.base + "\n"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\n                                  " + c.surface + "\n"),
              std::string::npos)
        << screen;
    EXPECT_EQ(screen.find("Atn:"), std::string::npos) << screen;
  }
}

}  // namespace
}  // namespace ravek
