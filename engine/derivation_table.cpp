// Derivation tables: collecting the columns and writing the four formats (see the header).
#include "engine/derivation_table.h"

#include <algorithm>

namespace ravek {

namespace {

constexpr std::string_view kUnderlyingLabel = "Underlying form";
constexpr std::string_view kSurfaceLabel = "Surface form";
constexpr std::string_view kNotApplied = "\u2014";  // em dash
constexpr std::string_view kTimes = "\u00d7";
// Rule numbers up to this one have their last row remembered (a rule set has fewer).
constexpr int kRememberedRules = 4096;

// Cells hold one line: control characters (line ends, tabs) become blanks. Into out, whose
// storage is used again.
void AssignOneLine(std::string& out, std::string_view text) {
  out.assign(text);
  // Every character is stored, changed or not: the loop then runs over whole vectors.
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    c = u < 0x20 || u == 0x7f ? ' ' : c;
  }
}

std::string OneLine(std::string_view text) {
  std::string out;
  AssignOneLine(out, text);
  return out;
}

// Without blanks and control characters at either end.
std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Characters of UTF-8 text (continuation bytes do not count), for lining up Markdown columns.
size_t Width(std::string_view s) {
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

using Grid = std::vector<std::vector<std::string>>;

// GitHub-flavoured Markdown: a backslash before every character that would be read as markup
// inside a cell (the pipe ends the cell; emphasis, code, links, tags, entities, math).
std::string MarkdownCell(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (std::string_view("\\|`*_[]<&~$").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string WriteMarkdown(const Grid& grid) {
  Grid cells;
  for (const auto& row : grid) {
    cells.emplace_back();
    for (const std::string& cell : row) cells.back().push_back(MarkdownCell(cell));
  }
  std::vector<size_t> width(cells.front().size(), 3);  // a delimiter needs three dashes
  for (const auto& row : cells)
    for (size_t i = 0; i < row.size(); ++i) width[i] = std::max(width[i], Width(row[i]));
  auto line = [&](const std::vector<std::string>& row) {
    std::string out = "|";
    for (size_t i = 0; i < row.size(); ++i)
      out += " " + row[i] + std::string(width[i] - Width(row[i]), ' ') + " |";
    return out + "\n";
  };
  std::string out = line(cells.front());
  out += "|";
  for (size_t w : width) out += std::string(w + 2, '-') + "|";
  out += "\n";
  for (size_t r = 1; r < cells.size(); ++r) out += line(cells[r]);
  return out;
}

// LaTeX text mode: the characters special to TeX, and those that font encodings or TeX
// ligatures would turn into other glyphs (< > | " ` ' and a dash before a dash).
std::string LatexCell(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    switch (c) {
      case '#':
      case '$':
      case '%':
      case '&':
      case '_':
      case '{':
      case '}':
        out += '\\';
        out += c;
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      case '"':
        out += "\\textquotedbl{}";
        break;
      case '`':
        out += "\\textasciigrave{}";
        break;
      case '\'':
        out += "\\textquotesingle{}";
        break;
      case '-':
        out += (i + 1 < s.size() && s[i + 1] == '-') ? "-{}" : "-";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string WriteLatex(const Grid& grid) {
  const size_t forms = grid.front().size() - 1;
  std::string out = "% Derivation table (UTF-8; for XeLaTeX or LuaLaTeX)\n";
  out += "\\begin{tabular}{l|" + std::string(forms, 'l') + "}\n";
  for (size_t r = 0; r < grid.size(); ++r) {
    if (r + 1 == grid.size() && r > 1) out += "\\hline\n";
    std::string line;
    for (size_t i = 0; i < grid[r].size(); ++i) line += (i ? " & " : "") + LatexCell(grid[r][i]);
    out += line + " \\\\\n";
    if (r == 0) out += "\\hline\n";
  }
  return out + "\\end{tabular}\n";
}

// RFC 4180: fields with a comma, a quote or a line end are quoted, quotes doubled; CR LF ends
// every record.
std::string CsvField(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::string WriteCsv(const Grid& grid) {
  std::string out;
  for (const auto& row : grid) {
    for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + CsvField(row[i]);
    out += "\r\n";
  }
  return out;
}

std::string HtmlText(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A page that reads as a table without its style sheet too: header cells for the underlying
// forms and the row labels, the surface row in its own body; the style only draws the rules.
std::string WriteHtml(const Grid& grid) {
  std::string out =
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
      "<table>\n";
  auto row = [&](const std::vector<std::string>& cells, bool header) {
    std::string line = "<tr>";
    for (size_t i = 0; i < cells.size(); ++i) {
      if (header || i == 0)
        line += std::string("<th scope=\"") + (header ? "col" : "row") + "\">" +
                HtmlText(cells[i]) + "</th>";
      else
        line += "<td>" + HtmlText(cells[i]) + "</td>";
    }
    return line + "</tr>\n";
  };
  out += "<thead>\n" + row(grid.front(), true) + "</thead>\n";
  if (grid.size() > 2) {
    out += "<tbody>\n";
    for (size_t r = 1; r + 1 < grid.size(); ++r) out += row(grid[r], false);
    out += "</tbody>\n";
  }
  out += "<tbody>\n" + row(grid.back(), false) + "</tbody>\n";
  return out + "</table>\n</body>\n</html>\n";
}

}  // namespace

std::optional<TableFormat> TableFormatByName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += Lower(c);
  if (lower == "md") return TableFormat::Markdown;
  if (lower == "tex") return TableFormat::Latex;
  if (lower == "csv") return TableFormat::Csv;
  if (lower == "html") return TableFormat::Html;
  return std::nullopt;
}

std::string RuleLabel(std::string_view remark, std::string_view rule_text) {
  std::string bare;
  for (size_t i = 0; i < remark.size(); ++i) {
    if (remark.substr(i, 2) == "[]")
      ++i;
    else
      bare += remark[i];
  }
  std::string_view label = Trim(bare);
  return std::string(label.empty() ? Trim(rule_text) : label);
}

size_t DerivationTable::RowFor(int rule, std::string_view label) {
  // A rule is mostly given the same label each time: the row found for it last is kept with
  // the label as given, so that only a new or changed label is cleaned and looked for.
  LastRow* last = nullptr;
  if (rule >= 0 && rule <= kRememberedRules) {
    if (last_rows_.size() <= static_cast<size_t>(rule))
      last_rows_.resize(static_cast<size_t>(rule) + 1);
    last = &last_rows_[static_cast<size_t>(rule)];
    if (last->known && last->given == label) return last->row;
  }
  AssignOneLine(clean_label_, Trim(label));
  size_t row = 0;
  while (row < rows_.size() && !(rows_[row].rule == rule && rows_[row].label == clean_label_))
    ++row;
  if (row == rows_.size()) rows_.push_back(Row{rule, clean_label_});
  if (last) {
    last->known = true;
    last->given.assign(label);
    last->row = row;
  }
  return row;
}

void DerivationTable::BeginForm(std::string_view base_form) {
  skipping_ = limit_ != 0 && columns_.size() >= limit_;
  if (skipping_) {
    open_.reset();
    return;
  }
  open_ = Column{};
  open_->base = OneLine(Trim(base_form));
}

void DerivationTable::RuleApplied(int rule, std::string_view label, std::string_view form_after) {
  if (!open_) return;
  const size_t row = RowFor(rule, label);
  auto step = std::find_if(open_->steps.begin(), open_->steps.end(),
                           [row](const Step& s) { return s.row == row; });
  if (step == open_->steps.end()) step = open_->steps.insert(open_->steps.end(), Step{row, {}, 0});
  AssignOneLine(step->form, form_after);
  ++step->count;
}

void DerivationTable::RuleApplied(int rule, std::string_view remark, std::string_view rule_text,
                                  std::string_view form_after) {
  RuleApplied(rule, RuleLabel(remark, rule_text), form_after);
}

void DerivationTable::EndForm(std::string_view surface_form,
                              std::optional<std::string_view> expected) {
  if (skipping_) {
    skipping_ = false;
    last_left_ = true;
    ++left_out_;
    return;
  }
  if (!open_) return;
  last_left_ = false;
  open_->surface = OneLine(surface_form);
  if (expected) open_->expected = OneLine(*expected);
  columns_.push_back(std::move(*open_));
  open_.reset();
}

void DerivationTable::ExpectLast(std::string_view expected) {
  if (!last_left_ && !columns_.empty()) columns_.back().expected = OneLine(expected);
}

void DerivationTable::Clear() {
  rows_.clear();
  last_rows_.clear();
  columns_.clear();
  open_.reset();
  left_out_ = 0;
  skipping_ = false;
  last_left_ = false;
}

std::vector<std::vector<std::string>> DerivationTable::Cells() const {
  // Only rows some finished column uses: a dropped column may have named rules of its own.
  std::vector<bool> used(rows_.size(), false);
  for (const Column& c : columns_)
    for (const Step& s : c.steps) used[s.row] = true;
  std::vector<size_t> order;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (used[i]) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rows_[a].rule < rows_[b].rule; });

  Grid grid;
  grid.push_back({std::string(kUnderlyingLabel)});
  for (const Column& c : columns_) grid.front().push_back(c.base);
  for (size_t row : order) {
    grid.push_back({std::to_string(rows_[row].rule) + ": " + rows_[row].label});
    for (const Column& c : columns_) {
      auto step = std::find_if(c.steps.begin(), c.steps.end(),
                               [row](const Step& s) { return s.row == row; });
      if (step == c.steps.end())
        grid.back().emplace_back(kNotApplied);
      else if (step->count == 1)
        grid.back().push_back(step->form);
      else
        grid.back().push_back(step->form + " (" + std::string(kTimes) +
                              std::to_string(step->count) + ")");
    }
  }
  grid.push_back({std::string(kSurfaceLabel)});
  for (const Column& c : columns_) {
    if (c.expected && *c.expected != c.surface)
      grid.back().push_back("*" + c.surface + " (expected " + *c.expected + ")");
    else
      grid.back().push_back(c.surface);
  }
  return grid;
}

TableOutput DerivationTable::Write(TableFormat format) const {
  TableOutput out;
  if (columns_.empty()) {
    out.error = TableError::NoDerivations;
    out.message = "No derivations to write: derive at least one base form first";
    return out;
  }
  const Grid grid = Cells();
  switch (format) {
    case TableFormat::Markdown:
      out.text = WriteMarkdown(grid);
      break;
    case TableFormat::Latex:
      out.text = WriteLatex(grid);
      break;
    case TableFormat::Csv:
      out.text = WriteCsv(grid);
      break;
    case TableFormat::Html:
      out.text = WriteHtml(grid);
      break;
  }
  return out;
}

TableOutput DerivationTable::Write(std::string_view format_name) const {
  std::optional<TableFormat> format = TableFormatByName(format_name);
  if (!format) {
    TableOutput out;
    out.error = TableError::UnknownFormat;
    out.message = "Unknown table format \"" + OneLine(format_name) + "\": use md, tex, csv or html";
    return out;
  }
  return Write(*format);
}

}  // namespace ravek
