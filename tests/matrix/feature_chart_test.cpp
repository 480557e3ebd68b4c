// Feature charts as text: the shipped IPA chart narrowed by a selection and checked against
// the file's own rows, a small hand-made TSV, broken charts, selections and their refusals,
// the shortening of feature names, and the writer's quoting read back.
#include "engine/feature_chart.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "shell/chart_file.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::S;
using testing::T;

namespace fs = std::filesystem;

// The shipped chart, read from a copy in a temporary folder.
std::string IpaChartText(const testing::TempDir& dir) {
  const fs::path copy = dir.path() / "IPABASES.CSV";
  fs::copy_file(fs::path(RAVEK_SOURCE_DIR) / "examples" / "IPABASES.CSV", copy);
  std::ifstream in(copy, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The file's own row for a segment: the cells after its name, split at commas (the chart
// quotes nothing), as the matrix holds them ("0" read as "-").
std::string RowOfFile(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(name + ",", 0) != 0) continue;
    std::string signs;
    for (size_t i = name.size(); i < line.size(); ++i)
      if (line[i] != ',') signs.push_back(line[i] == '0' ? '-' : line[i]);
    return signs;
  }
  return "(not in the file)";
}

bool HasLine(const std::vector<std::string>& lines, const std::string& needle) {
  for (const std::string& l : lines)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::vector<ChartPick> Picks(const std::string& line) {
  std::string error;
  auto picks = ParseChartSelection(line, &error);
  EXPECT_TRUE(picks.has_value()) << error;
  return picks.value_or(std::vector<ChartPick>{});
}

TEST(FeatureChart, IpaChartWithASelectionKeepsTheFilesValues) {
  testing::TempDir dir;
  const std::string text = IpaChartText(dir);
  ChartParse parse = ParseFeatureChart(text, ChartFormat::Csv);
  ASSERT_TRUE(parse.chart) << Joined(parse.errors);
  EXPECT_EQ(parse.chart->rows.size(), 147u);
  ASSERT_EQ(parse.chart->features.size(), 24u);
  const ChartCharacters chars = ProgramChartCharacters();

  // The whole chart is too large, and its names of more than three characters (a
  // combining mark counts as one) need renaming; IPA letters are kept as they are.
  ChartImport whole = ImportFeatureChart(*parse.chart, nullptr, chars);
  EXPECT_FALSE(whole.ok);
  EXPECT_TRUE(HasLine(whole.errors, "147 Segments, at Most 60")) << Joined(whole.errors);
  EXPECT_TRUE(HasLine(whole.errors,
                      "Name Too Long (at Most 3 Characters): t\xcc\xaa\xcd\xa1s\xcc\xaa "
                      "(Rename: t\xcc\xaa\xcd\xa1s\xcc\xaa=new)"))
      << Joined(whole.errors);
  EXPECT_FALSE(HasLine(whole.errors, "\xca\x83 (Rename")) << Joined(whole.errors);

  const auto picks = Picks("\xca\x83=S p t\xcc\xaa\xcd\xa1s\xcc\xaa=ts \xc9\xa1 a \xc3\xa6 i u");
  ChartImport import = ImportFeatureChart(*parse.chart, &picks, chars);
  ASSERT_TRUE(import.ok) << Joined(import.errors);
  ASSERT_EQ(import.phonemes.size(), 8u);

  // Selected in the order given, renamed, and with the file's cells.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"S", "\xca\x83"},
      {"p", "p"},
      {"ts", "t\xcc\xaa\xcd\xa1s\xcc\xaa"},
      {"\xc9\xa1", "\xc9\xa1"},
      {"a", "a"},
      {"\xc3\xa6", "\xc3\xa6"},
      {"i", "i"},
      {"u", "u"}};
  for (size_t k = 0; k < expected.size(); ++k) {
    EXPECT_EQ(Utf8FromText(import.phonemes[k].name), expected[k].first);
    EXPECT_EQ(import.phonemes[k].signs, RowOfFile(text, expected[k].second)) << expected[k].first;
  }
  EXPECT_EQ(import.phonemes[0].signs, "--++---+----++----------");  // the row of S, read by eye

  // Features beyond four characters are shortened, and the mapping is told.
  EXPECT_EQ(import.features[4], U"delr");
  EXPECT_EQ(import.features[20], U"tens");
  EXPECT_EQ(import.features[0], U"syl");
  EXPECT_TRUE(HasLine(import.notes, "Feature velaric Shortened to vela")) << Joined(import.notes);
  // "0" cells of the kept rows, counted per feature: i and u leave distr and others open.
  EXPECT_TRUE(HasLine(import.notes, "0 Read as - in ")) << Joined(import.notes);
}

TEST(FeatureChart, SelectionRefusalsNameTheSegment) {
  testing::TempDir dir;
  ChartParse parse = ParseFeatureChart(IpaChartText(dir), ChartFormat::Csv);
  ASSERT_TRUE(parse.chart);
  const ChartCharacters chars = ProgramChartCharacters();
  const std::string tts = "t\xcc\xaa\xcd\xa1s\xcc\xaa";
  struct Case {
    std::string selection;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"p zz", "Not in the Chart: zz"},
      {"p p", "Picked Twice: p"},
      {"p " + tts, "Name Too Long (at Most 3 Characters): " + tts + " (Rename: " + tts + "=new)"},
      {"p=ptsk", "Name Too Long (at Most 3 Characters): ptsk"},
      {"p=t\xca\x83\xca\xb0\xcb\x90",
       "Name Too Long (at Most 3 Characters): t\xca\x83\xca\xb0\xcb\x90"},
      {"p t=p", "Two Segments Named p: p and t"},
  };
  for (const Case& c : cases) {
    const auto picks = Picks(c.selection);
    ChartImport import = ImportFeatureChart(*parse.chart, &picks, chars);
    EXPECT_FALSE(import.ok) << c.selection;
    EXPECT_TRUE(import.phonemes.empty()) << c.selection;
    EXPECT_TRUE(HasLine(import.errors, c.error)) << c.selection << "\n" << Joined(import.errors);
  }
}

TEST(FeatureChart, SelectionLine) {
  const auto picks = Picks("  a  b=B\tc ");
  ASSERT_EQ(picks.size(), 3u);
  EXPECT_EQ(picks[0].name, "a");
  EXPECT_EQ(picks[0].new_name, "");
  EXPECT_EQ(picks[1].name, "b");
  EXPECT_EQ(picks[1].new_name, "B");
  EXPECT_EQ(picks[2].name, "c");
  for (const char* bad : {"a =b", "a b=", "=="}) {
    std::string error;
    EXPECT_FALSE(ParseChartSelection(bad, &error)) << bad;
    EXPECT_NE(error.find("name=newname"), std::string::npos) << error;
  }
}

TEST(FeatureChart, HandMadeTsv) {
  // A byte order mark, CR LF and LF, blanks around cells, a blank row and a row of empty
  // cells as spreadsheets leave them, "0" cells, and two segments alike once "0" is "-".
  const std::string text =
      "\xEF\xBB\xBFseg\tvoc\tcons\tnasal\r\n"
      "a\t+\t-\t0\r\n"
      "\r\n"
      "m\t-\t + \t+\n"
      "\t\t\t\n"
      "h\t-\t0\t-\n"
      "q\t-\t-\t-\n";
  ChartParse parse = ParseFeatureChart(text, ChartFormat::Tsv);
  ASSERT_TRUE(parse.chart) << Joined(parse.errors);
  ASSERT_EQ(parse.chart->rows.size(), 4u);
  EXPECT_EQ(parse.chart->rows[1].name, "m");
  EXPECT_EQ(parse.chart->rows[1].cells, "-++");
  EXPECT_EQ(parse.chart->rows[2].line, 6);

  ChartImport import = ImportFeatureChart(*parse.chart, nullptr, ProgramChartCharacters());
  ASSERT_TRUE(import.ok) << Joined(import.errors);
  EXPECT_EQ(import.features, (std::vector<Text>{U"voc", U"cons", U"nasa"}));
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a", "+--"}, {"m", "-++"}, {"h", "---"}, {"q", "---"}};
  ASSERT_EQ(import.phonemes.size(), rows.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(S(import.phonemes[k].name), rows[k].first);
    EXPECT_EQ(import.phonemes[k].signs, rows[k].second) << rows[k].first;
  }
  EXPECT_EQ(import.notes, (std::vector<std::string>{"Feature nasal Shortened to nasa",
                                                    "0 Read as - in 2 Cells: cons 1 nasa 1",
                                                    "Same Feature Values: h q"}));
}

TEST(FeatureChart, BrokenChartsAreRefusedWithTheirLines) {
  std::string many = "seg";
  for (int k = 1; k <= kMaxFeatures + 1; ++k) many += ",f" + std::to_string(k);
  many += "\na" + std::string(static_cast<size_t>(2 * (kMaxFeatures + 1)), ',') + "\n";
  struct Case {
    const char* what;
    ChartFormat format;
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"ragged row", ChartFormat::Csv, "seg,a,b\np,+,-\nt,+\n",
       "Line 3: 2 Cells, the Header Has 3"},
      {"unknown cell", ChartFormat::Tsv, "seg\ta\tb\np\t+\t-\nt\t+\tyes\n",
       "Line 3: Feature b: Value \"yes\" (Use +, - or 0)"},
      {"duplicate segment", ChartFormat::Csv, "seg,a\np,+\n\nt,-\np,-\n",
       "Line 5: Segment p Already on Line 2"},
      {"duplicate feature", ChartFormat::Csv, "seg,a,b,a\np,+,-,+\n", "Line 1: Feature a Twice"},
      {"too many features", ChartFormat::Csv, many, "Line 1: 25 Features, at Most 24"},
      {"empty file", ChartFormat::Csv, "", "Empty File"},
      {"only blank lines", ChartFormat::Tsv, "\r\n\t\t\r\n", "Empty File"},
      {"header only", ChartFormat::Csv, "seg,a,b\n", "No Segments After the Header"},
      {"no features", ChartFormat::Csv, "seg\np\n", "Line 1: No Features"},
      {"empty feature name", ChartFormat::Csv, "seg,a,,b\np,+,-,+\n",
       "Line 1: No Name for Feature Column 3"},
      {"empty segment name", ChartFormat::Csv, "seg,a\n,+\n", "Line 2: No Segment Name"},
      {"unclosed quote", ChartFormat::Csv, "seg,a\n\"p,+\nt,-\n", "Line 2: Quote Not Closed"},
      {"text after quote", ChartFormat::Csv, "seg,a\n\"p\"x,+\n",
       "Line 2: Text After a Closing Quote"},
  };
  for (const Case& c : cases) {
    ChartParse parse = ParseFeatureChart(c.text, c.format);
    EXPECT_FALSE(parse.chart) << c.what;
    EXPECT_TRUE(HasLine(parse.errors, c.error)) << c.what << "\n" << Joined(parse.errors);
  }
  // Every fault of a file is listed, not only the first.
  ChartParse two = ParseFeatureChart("seg,a\np,x\nt\n", ChartFormat::Csv);
  EXPECT_EQ(two.errors.size(), 2u) << Joined(two.errors);
}

TEST(FeatureChart, FeatureNamesAreUniqueInTheProgramsCharacters) {
  ChartParse parse = ParseFeatureChart("s,voiced,voicex,voic,ab\np,+,-,+,-\n", ChartFormat::Csv);
  ASSERT_TRUE(parse.chart) << Joined(parse.errors);
  ChartImport import = ImportFeatureChart(*parse.chart, nullptr, ProgramChartCharacters());
  ASSERT_TRUE(import.ok) << Joined(import.errors);
  EXPECT_EQ(import.features, (std::vector<Text>{U"voi1", U"voi2", U"voic", U"ab"}));
  EXPECT_TRUE(HasLine(import.notes, "Feature voiced Shortened to voi1"));
  EXPECT_TRUE(HasLine(import.notes, "Feature voicex Shortened to voi2"));

  // Greek mu and the micro sign are one letter of the program.
  parse = ParseFeatureChart("s,\xce\xbc,\xc2\xb5\np,+,-\n", ChartFormat::Csv);
  ASSERT_TRUE(parse.chart) << Joined(parse.errors);
  import = ImportFeatureChart(*parse.chart, nullptr, ProgramChartCharacters());
  EXPECT_FALSE(import.ok);
  EXPECT_TRUE(HasLine(import.errors, "Feature \xc2\xb5 Twice in the Program's Characters"))
      << Joined(import.errors);
}

TEST(FeatureChart, WrittenChartReadsBackWithQuotedNames) {
  // Names that need quotes in CSV: a comma, a double quote, a blank at the edge; and a
  // letter outside ASCII, written in UTF-8.
  const std::vector<Text> features = {U"voc", U"a,b", U"hi"};
  const std::vector<PhonemeSpec> phonemes = {
      {",", "+-+"}, {"\"", "--+"}, {" a", "+++"}, {"\x87", "---"}};
  const ChartCharacters chars = ProgramChartCharacters();
  for (ChartFormat format : {ChartFormat::Csv, ChartFormat::Tsv}) {
    const std::string text = WriteFeatureChart(features, phonemes, format, chars);
    ChartParse parse = ParseFeatureChart(text, format);
    ASSERT_TRUE(parse.chart) << Joined(parse.errors) << text;
    ChartImport import = ImportFeatureChart(*parse.chart, nullptr, chars);
    ASSERT_TRUE(import.ok) << Joined(import.errors);
    EXPECT_EQ(import.features, features);
    ASSERT_EQ(import.phonemes.size(), phonemes.size());
    for (size_t k = 0; k < phonemes.size(); ++k) {
      EXPECT_EQ(import.phonemes[k].name, phonemes[k].name);
      EXPECT_EQ(import.phonemes[k].signs, phonemes[k].signs);
    }
  }
  EXPECT_EQ(WriteFeatureChart({U"voc"}, {{"\"", "+"}, {"\x87", "-"}}, ChartFormat::Csv, chars),
            "segment,voc\r\n\"\"\"\",+\r\n\xc3\xa7,-\r\n");
}

TEST(FeatureChart, NamesCrossIntoTheProgramsCharacters) {
  EXPECT_EQ(ProgramTextOf("ab"), T("ab"));
  EXPECT_EQ(ProgramTextOf("\xc3\xa7"), T("\x87"));                  // c cedilla
  EXPECT_EQ(ProgramTextOf("\xce\xb2"), U"\u03B2");                  // Greek beta, the IPA letter
  EXPECT_EQ(ProgramTextOf("\xce\xbc"), T("\xe6"));                  // Greek mu, the micro sign
  EXPECT_EQ(ProgramTextOf("\xca\x83"), U"\u0283");                  // esh, kept as itself
  EXPECT_EQ(ProgramTextOf("c\xcc\xa7"), T("\x87"));                 // c and a combining cedilla
  EXPECT_EQ(ProgramTextOf("t\xcc\xaa"), U"t\u032A");                // t and a combining bridge
  EXPECT_EQ(ProgramTextOf("t\xca\x83\xca\xb0"), U"t\u0283\u02B0");  // three characters
  EXPECT_EQ(ProgramTextOf("\xff"), std::nullopt);                   // no UTF-8
  EXPECT_EQ(ProgramTextOf("a\x01"), std::nullopt);                  // a control character
  EXPECT_EQ(ScreenTextOf("\xca\x83=S \xc3\xa7\x01"), U"\u0283=S " + T("\x87") + U"<U+0001>");
  EXPECT_EQ(ChartFormatOf("X.csv"), ChartFormat::Csv);
  EXPECT_EQ(ChartFormatOf("DIR/X.TSV"), ChartFormat::Tsv);
  EXPECT_EQ(ChartFormatOf("X.CSV.MAX"), std::nullopt);
}

}  // namespace
}  // namespace ravek
