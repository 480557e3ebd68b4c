// Derivation tables: the four formats written from one small set of derivations and compared
// with tables made by hand; CSV and HTML read back by Python's own csv and html.parser modules;
// LaTeX escaping of each character special to TeX; the rows a table keeps and drops; errors;
// the manual's examples, which must be what the writer gives.
#include "engine/derivation_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/harness.h"

namespace ravek::testing {
namespace {

using Grid = std::vector<std::vector<std::string>>;

// Three derivations under a rule set whose statement 2 is the remark "[] final devoicing",
// 3 "d --> t / _#", 4 the remark "[] umlaut & "i-mutation"", 5 "a --> e / _C+i" and 7
// "t --> c / _{+,#}i" (no remark), rule 7 standing in a loop with rule 5. The second form
// is a residue pair whose expected form the rules miss. Between the second and third, a
// derivation is cut off before its end (an attention message): its column and its rule 9
// must not appear.
DerivationTable Fixture() {
  DerivationTable t;
  t.BeginForm("hond");
  t.RuleApplied(3, "[] final devoicing", "d --> t / _#", "hont");
  t.EndForm("hont", "hont");
  t.BeginForm("kat+i");
  t.RuleApplied(7, "", "t --> c / _{+,#}i", "kac+i");
  t.RuleApplied(5, "[] umlaut & \"i-mutation\"", "a --> e / _C+i", "kec+i");
  t.RuleApplied(7, "", "t --> c / _{+,#}i", "kec+ci");
  t.EndForm("kec+ci", "kec+i");
  t.BeginForm("xyz");
  t.RuleApplied(9, "", "x --> y", "yyz");
  t.BeginForm("honden");
  t.EndForm("honden");
  return t;
}

// The fixture's cells as a reader sees them once the format's escapes are undone.
const Grid kFixtureCells = {
    {"Underlying form", "hond", "kat+i", "honden"},
    {"3: final devoicing", "hont", "\u2014", "\u2014"},
    {"5: umlaut & \"i-mutation\"", "\u2014", "kec+i", "\u2014"},
    {"7: t --> c / _{+,#}i", "\u2014", "kec+ci (\u00d72)", "\u2014"},
    {"Surface form", "hont", "*kec+ci (expected kec+i)", "honden"},
};

std::string Written(const DerivationTable& t, const char* format) {
  TableOutput out = t.Write(format);
  EXPECT_TRUE(out.Ok()) << out.message;
  return out.text;
}

TEST(DerivationTable, MarkdownPipeTable) {
  EXPECT_EQ(
      Written(Fixture(), "md"),
      "| Underlying form           | hond | kat+i                     | honden |\n"
      "|---------------------------|------|---------------------------|--------|\n"
      "| 3: final devoicing        | hont | \u2014                         | \u2014      |\n"
      "| 5: umlaut \\& \"i-mutation\" | \u2014    | kec+i                     | \u2014      |\n"
      "| 7: t --> c / \\_{+,#}i     | \u2014    | kec+ci (\u00d72)               | \u2014      |\n"
      "| Surface form              | hont | \\*kec+ci (expected kec+i) | honden |\n");
}

TEST(DerivationTable, MarkdownEscapesPipesAndMarkup) {
  DerivationTable t;
  t.BeginForm("a|b");
  t.RuleApplied(1, "", "a --> *b* / _`c`", "[x]_y\\z");
  t.EndForm("<b>");
  EXPECT_EQ(Written(t, "md"),
            "| Underlying form          | a\\|b        |\n"
            "|--------------------------|-------------|\n"
            "| 1: a --> \\*b\\* / \\_\\`c\\` | \\[x\\]\\_y\\\\z |\n"
            "| Surface form             | \\<b>        |\n");
}

TEST(DerivationTable, LatexTabularWithHeaderRow) {
  EXPECT_EQ(
      Written(Fixture(), "tex"),
      "% Derivation table (UTF-8; for XeLaTeX or LuaLaTeX)\n"
      "\\begin{tabular}{l|lll}\n"
      "Underlying form & hond & kat+i & honden \\\\\n"
      "\\hline\n"
      "3: final devoicing & hont & \u2014 & \u2014 \\\\\n"
      "5: umlaut \\& \\textquotedbl{}i-mutation\\textquotedbl{} & \u2014 & kec+i & \u2014 \\\\\n"
      "7: t -{}-\\textgreater{} c / \\_\\{+,\\#\\}i & \u2014 & kec+ci (\u00d72) & \u2014 \\\\\n"
      "\\hline\n"
      "Surface form & hont & *kec+ci (expected kec+i) & honden \\\\\n"
      "\\end{tabular}\n");
}

// One form per special character of the notation, and all of them in one form.
TEST(DerivationTable, LatexEscapesEverySpecialCharacter) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#", "\\#"},
      {"$", "\\$"},
      {"%", "\\%"},
      {"&", "\\&"},
      {"_", "\\_"},
      {"{", "\\{"},
      {"}", "\\}"},
      {"~", "\\textasciitilde{}"},
      {"^", "\\textasciicircum{}"},
      {"\\", "\\textbackslash{}"},
      {"#$%&_{}~^\\",
       "\\#\\$\\%\\&\\_\\{\\}\\textasciitilde{}\\textasciicircum{}\\textbackslash{}"},
  };
  for (const auto& [special, escaped] : cases) {
    DerivationTable t;
    t.BeginForm("a" + special + "b");
    t.EndForm("x");
    const std::string tex = Written(t, "tex");
    EXPECT_NE(tex.find("Underlying form & a" + escaped + "b \\\\\n"), std::string::npos)
        << special << "\n"
        << tex;
  }
}

TEST(DerivationTable, CsvRecords) {
  EXPECT_EQ(Written(Fixture(), "csv"),
            "Underlying form,hond,kat+i,honden\r\n"
            "3: final devoicing,hont,\u2014,\u2014\r\n"
            "\"5: umlaut & \"\"i-mutation\"\"\",\u2014,kec+i,\u2014\r\n"
            "\"7: t --> c / _{+,#}i\",\u2014,kec+ci (\u00d72),\u2014\r\n"
            "Surface form,hont,*kec+ci (expected kec+i),honden\r\n");
}

TEST(DerivationTable, HtmlPage) {
  EXPECT_EQ(Written(Fixture(), "html"),
            "<!DOCTYPE html>\n"
            "<html lang=\"en\">\n"
            "<head>\n"
            "<meta charset=\"utf-8\">\n"
            "<title>Derivations</title>\n"
            "<style>\n"
            "table { border-collapse: collapse; }\n"
            "th, td { border: 1px solid; padding: 0.2em 0.6em; text-align: left; }\n"
            "</style>\n"
            "</head>\n"
            "<body>\n"
            "<table>\n"
            "<thead>\n"
            "<tr><th scope=\"col\">Underlying form</th><th scope=\"col\">hond</th>"
            "<th scope=\"col\">kat+i</th><th scope=\"col\">honden</th></tr>\n"
            "</thead>\n"
            "<tbody>\n"
            "<tr><th scope=\"row\">3: final devoicing</th><td>hont</td><td>\u2014</td>"
            "<td>\u2014</td></tr>\n"
            "<tr><th scope=\"row\">5: umlaut &amp; &quot;i-mutation&quot;</th><td>\u2014</td>"
            "<td>kec+i</td><td>\u2014</td></tr>\n"
            "<tr><th scope=\"row\">7: t --&gt; c / _{+,#}i</th><td>\u2014</td>"
            "<td>kec+ci (\u00d72)</td><td>\u2014</td></tr>\n"
            "</tbody>\n"
            "<tbody>\n"
            "<tr><th scope=\"row\">Surface form</th><td>hont</td>"
            "<td>*kec+ci (expected kec+i)</td><td>honden</td></tr>\n"
            "</tbody>\n"
            "</table>\n"
            "</body>\n"
            "</html>\n");
}

// Runs a Python script over the written table and reads back the rows it prints, one line
// per row, cells separated by the unit separator.
class ParsedBack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
  }
  Grid Parse(const std::string& table, const std::string& script) {
    dir.WriteFile("table", table);
    dir.WriteFile("parse.py", script);
    const std::string d = dir.path().string();
    const std::string command =
        "python3 '" + d + "/parse.py' '" + d + "/table' > '" + d + "/rows' 2> '" + d + "/errors'";
    EXPECT_EQ(std::system(command.c_str()), 0) << dir.ReadFile("errors");
    Grid rows;
    std::istringstream lines(dir.ReadFile("rows"));
    for (std::string line; std::getline(lines, line);) {
      rows.emplace_back();
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\x1f');) rows.back().push_back(cell);
    }
    return rows;
  }
  TempDir dir;
};

TEST_F(ParsedBack, CsvByPythonCsvReader) {
  const Grid rows = Parse(Written(Fixture(), "csv"), R"(import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8") as f:
    for row in csv.reader(f, strict=True):
        sys.stdout.write("\x1f".join(row) + "\n")
)");
  EXPECT_EQ(rows, kFixtureCells);
}

TEST_F(ParsedBack, HtmlByPythonHtmlParser) {
  // Collects the cells of every row of the one table, failing on anything unbalanced.
  const Grid rows = Parse(Written(Fixture(), "html"), R"(import sys
from html.parser import HTMLParser
class Rows(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell, self.tables, self.open = [], None, 0, []
        self.charset = None
    def handle_starttag(self, tag, attrs):
        if tag == "meta":
            self.charset = dict(attrs).get("charset")
            return
        self.open.append(tag)
        if tag == "table": self.tables += 1
        if tag == "tr": self.rows.append([])
        if tag in ("td", "th"): self.cell = ""
    def handle_endtag(self, tag):
        assert self.open and self.open.pop() == tag, tag
        if tag in ("td", "th"):
            self.rows[-1].append(self.cell)
            self.cell = None
    def handle_data(self, data):
        if self.cell is not None: self.cell += data
p = Rows()
with open(sys.argv[1], encoding="utf-8") as f:
    p.feed(f.read())
p.close()
assert p.tables == 1 and not p.open and p.charset == "utf-8"
for row in p.rows:
    sys.stdout.write("\x1f".join(row) + "\n")
)");
  EXPECT_EQ(rows, kFixtureCells);
}

// The example of the manual's section on derivation tables: the derivations of HANDOUT.RVB.
DerivationTable ManualExample() {
  DerivationTable t;
  t.BeginForm("#kud#");
  t.RuleApplied(7, "[] devoicing", "{-syl -son +voi} --> {-voi} / __ #", "#kut#");
  t.EndForm("#kut#", "#kud#");
  t.BeginForm("#pesk#");
  t.RuleApplied(3, "[] metathesis", "s k ==> 2,1 / __ #", "#peks#");
  t.EndForm("#peks#", "#peks#");
  t.BeginForm("#tak+d#");
  t.RuleApplied(5, "[] epenthesis", "--> e / C + __ C", "#tak+ed#");
  t.RuleApplied(7, "[] devoicing", "{-syl -son +voi} --> {-voi} / __ #", "#tak+et#");
  t.EndForm("#tak+et#", "#tak+et#");
  return t;
}

// The example lines ("> " lines of the manual source) after the paragraph that begins "As
// FORMAT:" or "As FORMAT, ..." in the section on derivation tables.
std::string ManualExampleLines(const std::string& format) {
  std::ifstream in(std::string(RAVEK_SOURCE_DIR) + "/docs/ravek.src");
  std::string line, text;
  bool in_section = false, in_example = false;
  while (std::getline(in, line)) {
    if (line.rfind("\u00a7", 0) == 0)
      in_section = line.find("Derivation tables") != std::string::npos;
    if (!in_section) continue;
    if (line == "As " + format + ":" || line.rfind("As " + format + ", ", 0) == 0) {
      in_example = true;
    } else if (in_example && line.rfind("> ", 0) == 0) {
      text += line.substr(2) + "\n";
    } else if (in_example && !text.empty()) {
      break;
    }
  }
  return text;
}

// The help screen is code page 437: the manual writes the dash and the count sign as - and x.
std::string AsInTheManual(std::string text) {
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"\u2014", "-"}, {"\u00d7", "x"}, {"\r\n", "\n"}}) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
  }
  return text;
}

TEST(DerivationTable, TheManualShowsWhatIsWritten) {
  const DerivationTable t = ManualExample();
  for (const char* format : {"md", "tex", "csv"}) {
    const std::string shown = ManualExampleLines(format);
    ASSERT_FALSE(shown.empty()) << "no example for " << format;
    EXPECT_EQ(shown, AsInTheManual(Written(t, format))) << format;
  }
  // The HTML example is one row, broken to fit: its two lines joined are a line of the page.
  std::string row = ManualExampleLines("html");
  ASSERT_NE(row.find("\n  "), std::string::npos) << row;
  row.replace(row.find("\n  "), 3, "");
  EXPECT_NE(AsInTheManual(Written(t, "html")).find(row), std::string::npos) << row;
}

TEST(DerivationTable, RowsInRuleOrderAndOnlyFinishedColumns) {
  DerivationTable t;
  t.RuleApplied(1, "", "a --> b", "b");  // no open form: ignored
  t.EndForm("b");
  t.BeginForm("ab");
  t.RuleApplied(12, "", "b --> c", "ac");
  t.RuleApplied(4, "", "a --> d", "dc");
  t.EndForm("dc");
  // The rule set was edited between the two derivations: statement 4 is another rule now.
  t.BeginForm("a\r\nb");
  t.RuleApplied(4, "[] lenition\n", "a --> e", "eb");
  t.EndForm("eb", "eb");
  t.BeginForm("stopped");
  t.RuleApplied(2, "", "s --> z", "ztopped");
  EXPECT_EQ(t.Forms(), 2u);
  EXPECT_EQ(t.Cells(), (Grid{
                           {"Underlying form", "ab", "a  b"},
                           {"4: a --> d", "dc", "\u2014"},
                           {"4: lenition", "\u2014", "eb"},
                           {"12: b --> c", "ac", "\u2014"},
                           {"Surface form", "dc", "eb"},
                       }));
}

// The row of each application: a rule whose label changes and changes back, labels that
// differ only in what the cell cleaning takes away, rule numbers out of the usual range, and
// the rows again after the table was emptied.
TEST(DerivationTable, EachApplicationFindsTheRowOfItsRuleAndLabel) {
  DerivationTable t;
  t.BeginForm("abc");
  t.RuleApplied(3, "", "a --> b", "bbc");
  t.RuleApplied(3, "[] voicing", "a --> b", "bbc");
  t.RuleApplied(3, "", "a --> b", "bbc");
  t.RuleApplied(5, "  c\tc --> d", "cbd");
  t.RuleApplied(5, "c c --> d  ", "cbd");
  t.RuleApplied(5, "c\nc --> d", "cbe");
  t.RuleApplied(-2, "x --> y", "cby");
  t.RuleApplied(100000, "x --> y", "cbz");
  t.RuleApplied(100000, "x --> z", "cbw");
  t.EndForm("cbw");
  const Grid once = {
      {"Underlying form", "abc"},        {"-2: x --> y", "cby"},
      {"3: a --> b", "bbc (\u00d72)"},   {"3: voicing", "bbc"},
      {"5: c c --> d", "cbe (\u00d73)"}, {"100000: x --> y", "cbz"},
      {"100000: x --> z", "cbw"},        {"Surface form", "cbw"},
  };
  EXPECT_EQ(t.Cells(), once);
  t.Clear();
  t.BeginForm("ab");
  t.RuleApplied(5, "c c --> d", "bb");
  t.RuleApplied(3, "a --> b", "bc");
  t.EndForm("bc");
  EXPECT_EQ(t.Cells(), (Grid{
                           {"Underlying form", "ab"},
                           {"3: a --> b", "bc"},
                           {"5: c c --> d", "bb"},
                           {"Surface form", "bc"},
                       }));
}

TEST(DerivationTable, LabelIsTheRemarkOrElseTheRuleText) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"[] final devoicing", "d --> t / _#", "final devoicing"},
      {"  final devoicing []  ", "d --> t / _#", "final devoicing"},
      {"[]", "d --> t / _#", "d --> t / _#"},
      {"  [] ", " d --> t / _# ", "d --> t / _#"},
      {"", "d --> t / _#", "d --> t / _#"},
  };
  for (const auto& [remark, text, label] : cases) EXPECT_EQ(RuleLabel(remark, text), label);
}

TEST(DerivationTable, ErrorsAreReturnedNotWritten) {
  DerivationTable empty;
  for (const char* format : {"md", "tex", "csv", "html"}) {
    TableOutput out = empty.Write(format);
    EXPECT_EQ(out.error, TableError::NoDerivations) << format;
    EXPECT_TRUE(out.text.empty());
    EXPECT_NE(out.message.find("No derivations"), std::string::npos) << out.message;
  }
  const DerivationTable t = Fixture();
  for (const char* format : {"docx", "", "markdown", "m d"}) {
    TableOutput out = t.Write(format);
    EXPECT_EQ(out.error, TableError::UnknownFormat) << format;
    EXPECT_TRUE(out.text.empty());
    EXPECT_NE(out.message.find("\"" + std::string(format) + "\""), std::string::npos)
        << out.message;
    EXPECT_NE(out.message.find("md, tex, csv or html"), std::string::npos) << out.message;
  }
  EXPECT_EQ(t.Write("HTML").text, t.Write(TableFormat::Html).text);
  EXPECT_EQ(t.Write("Md").text, t.Write(TableFormat::Markdown).text);
}

TEST(DerivationTable, ClearEmptiesTheTable) {
  DerivationTable t = Fixture();
  t.Clear();
  EXPECT_EQ(t.Forms(), 0u);
  EXPECT_EQ(t.Write("csv").error, TableError::NoDerivations);
  t.BeginForm("a");
  t.EndForm("a");
  EXPECT_EQ(t.Write("csv").text, "Underlying form,a\r\nSurface form,a\r\n");
}

TEST(DerivationTable, FormLimitKeepsTheFirstColumnsAndCountsTheRest) {
  DerivationTable t;
  t.SetFormLimit(2);
  for (const char* form : {"a", "b", "c", "d"}) {
    // Kept while the table has room, and for the open form that took the last place.
    EXPECT_EQ(t.Keeping(), form[0] < 'c') << form;
    t.BeginForm(form);
    EXPECT_EQ(t.Keeping(), form[0] < 'c') << form;
    // A rule only the left-out forms use must not give the table a row.
    if (form[0] >= 'c') t.RuleApplied(4, "", "x --> y", "y");
    t.EndForm(form);
    // An expected form for a left-out column does not mark the last kept one.
    if (form[0] >= 'c') t.ExpectLast("z");
  }
  // A stopped derivation after the limit is not counted.
  t.BeginForm("e");
  t.AbandonForm();
  EXPECT_EQ(t.Forms(), 2u);
  EXPECT_EQ(t.FormsLeftOut(), 2u);
  EXPECT_EQ(t.Write("csv").text, "Underlying form,a,b\r\nSurface form,a,b\r\n");
  EXPECT_FALSE(t.Keeping());
  t.Clear();
  EXPECT_TRUE(t.Keeping());
  EXPECT_EQ(t.FormsLeftOut(), 0u);
  EXPECT_EQ(t.FormLimit(), 2u);
  // Without a limit every column is kept.
  t.SetFormLimit(0);
  for (int i = 0; i < 5; ++i) {
    t.BeginForm("f");
    t.EndForm("f");
  }
  EXPECT_EQ(t.Forms(), 5u);
  EXPECT_EQ(t.FormsLeftOut(), 0u);
}

}  // namespace
}  // namespace ravek::testing
