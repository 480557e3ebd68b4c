// Reading, narrowing and writing feature charts (see feature_chart.h).
#include "engine/feature_chart.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/workbench.h"

namespace ravek {
namespace {

// Report lines fit a screen row after an indent of five.
constexpr size_t kReportWidth = 74;

std::string Num(size_t n) {
  return std::to_string(n);
}

std::string LinePrefix(int line) {
  return "Line " + Num(static_cast<size_t>(line)) + ": ";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string Trim(std::string_view text, char separator) {
  size_t a = 0;
  size_t b = text.size();
  // A tab is a separator in TSV, never a blank to drop.
  auto blank = [&](char c) { return IsBlank(c) && c != separator; };
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return std::string(text.substr(a, b - a));
}

struct Record {
  int line = 0;
  std::vector<std::string> fields;
  bool blank = true;  // no quoted field and every field empty
};

// Splits the text into records. Fields are separated by the separator and records by LF or
// CR LF. A field that starts with a double quote runs to the closing quote, "" standing for
// one quote inside; it may hold separators and line ends (RFC 4180).
std::vector<Record> SplitRecords(std::string_view text, char separator,
                                 std::vector<std::string>& errors) {
  std::vector<Record> records;
  size_t i = 0;
  int line = 1;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < text.size()) {
    Record rec;
    rec.line = line;
    bool record_done = false;
    while (!record_done) {
      size_t start = i;
      while (start < text.size() && IsBlank(text[start]) && text[start] != separator) ++start;
      std::string field;
      if (start < text.size() && text[start] == '"') {
        rec.blank = false;
        size_t j = start + 1;
        bool closed = false;
        while (j < text.size()) {
          if (text[j] == '"') {
            if (j + 1 < text.size() && text[j + 1] == '"') {
              field.push_back('"');
              j += 2;
              continue;
            }
            closed = true;
            ++j;
            break;
          }
          if (text[j] == '\n') ++line;
          field.push_back(text[j++]);
        }
        if (!closed) {
          errors.push_back(LinePrefix(rec.line) + "Quote Not Closed");
          return records;
        }
        while (j < text.size() && IsBlank(text[j]) && text[j] != separator) ++j;
        if (j < text.size() && text[j] != separator && text[j] != '\r' && text[j] != '\n') {
          errors.push_back(LinePrefix(line) + "Text After a Closing Quote");
          while (j < text.size() && text[j] != separator && text[j] != '\n') ++j;
        }
        i = j;
      } else {
        size_t j = i;
        while (j < text.size() && text[j] != separator && text[j] != '\n') ++j;
        std::string_view raw = text.substr(i, j - i);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        field = Trim(raw, separator);
        if (!field.empty()) rec.blank = false;
        i = j;
      }
      rec.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == '\r') ++i;
      if (i >= text.size()) {
        record_done = true;
      } else if (text[i] == separator) {
        ++i;
      } else {  // '\n'
        ++i;
        ++line;
        record_done = true;
      }
    }
    if (!rec.blank) records.push_back(std::move(rec));
  }
  return records;
}

char SeparatorOf(ChartFormat format) {
  return format == ChartFormat::Csv ? ',' : '\t';
}

// The one check of a phoneme name's length, in program characters.
std::optional<std::string> PhonemeNameFault(const Text& program_name) {
  if (program_name.size() > static_cast<size_t>(kPhonemeNameCapacity))
    return "at Most " + Num(kPhonemeNameCapacity) + " Characters";
  return std::nullopt;
}

// A unique name of at most kFeatureNameCapacity characters for a long feature name: its
// beginning, or its beginning with a number at the end.
Text ShortFeatureName(const Text& name, const std::set<Text>& taken) {
  const size_t cap = static_cast<size_t>(kFeatureNameCapacity);
  Text cut = name.substr(0, cap);
  if (!taken.count(cut)) return cut;
  for (int n = 1; n < 1000; ++n) {
    Text digits = NumberText(n);
    if (digits.size() >= cap) break;
    Text candidate = name.substr(0, cap - digits.size()) + digits;
    if (!taken.count(candidate)) return candidate;
  }
  return cut;  // unreachable with at most kMaxFeatures names
}

// Words joined by blanks into lines of at most `width` characters: the first after `lead`,
// the others indented by two.
void AppendWrapped(std::vector<std::string>& out, const std::string& lead,
                   const std::vector<std::string>& words, size_t width) {
  std::string line = lead;
  size_t start = lead.size();
  for (const std::string& w : words) {
    if (line.size() > start && line.size() + 1 + w.size() > width) {
      out.push_back(line);
      line = "  ";
      start = line.size();
    }
    if (line.size() > start) line += ' ';
    line += w;
  }
  if (line.size() > start) out.push_back(line);
}

bool NeedsQuotes(const std::string& field, char separator) {
  if (field.empty()) return false;
  if (IsBlank(field.front()) || IsBlank(field.back())) return true;
  return field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos;
}

void AppendField(std::string& out, const std::string& field, char separator) {
  if (!NeedsQuotes(field, separator)) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::optional<ChartFormat> ChartFormatOf(std::string_view file_name) {
  if (file_name.size() < 4) return std::nullopt;
  std::string ext(file_name.substr(file_name.size() - 4));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (ext == ".CSV") return ChartFormat::Csv;
  if (ext == ".TSV") return ChartFormat::Tsv;
  return std::nullopt;
}

ChartParse ParseFeatureChart(std::string_view text, ChartFormat format) {
  ChartParse result;
  std::vector<std::string>& errors = result.errors;
  std::vector<Record> records = SplitRecords(text, SeparatorOf(format), errors);
  if (!errors.empty()) return result;
  if (records.empty()) {
    errors.push_back("Empty File");
    return result;
  }

  FeatureChart chart;
  const Record& header = records.front();
  const std::string header_line = LinePrefix(header.line);
  std::map<std::string, size_t> feature_column;
  for (size_t c = 1; c < header.fields.size(); ++c) {
    const std::string& name = header.fields[c];
    if (name.empty()) {
      errors.push_back(header_line + "No Name for Feature Column " + Num(c + 1));
    } else if (!feature_column.emplace(name, c).second) {
      errors.push_back(header_line + "Feature " + name + " Twice");
    }
    chart.features.push_back(name);
  }
  if (chart.features.empty())
    errors.push_back(header_line + "No Features (Header: Segment Column, Then One per Feature)");
  if (chart.features.size() > static_cast<size_t>(kMaxFeatures))
    errors.push_back(header_line + Num(chart.features.size()) + " Features, at Most " +
                     Num(kMaxFeatures));
  if (records.size() == 1) errors.push_back("No Segments After the Header");

  std::map<std::string, int> segment_line;
  for (size_t r = 1; r < records.size(); ++r) {
    const Record& rec = records[r];
    const std::string at = LinePrefix(rec.line);
    if (rec.fields.size() != header.fields.size()) {
      errors.push_back(at + Num(rec.fields.size()) + " Cells, the Header Has " +
                       Num(header.fields.size()));
      continue;
    }
    ChartRow row;
    row.name = rec.fields[0];
    row.line = rec.line;
    if (row.name.empty()) {
      errors.push_back(at + "No Segment Name");
    } else if (auto [it, fresh] = segment_line.emplace(row.name, rec.line); !fresh) {
      errors.push_back(at + "Segment " + row.name + " Already on Line " +
                       Num(static_cast<size_t>(it->second)));
    }
    for (size_t c = 1; c < rec.fields.size(); ++c) {
      const std::string& cell = rec.fields[c];
      if (cell == "+" || cell == "-" || cell == "0") {
        row.cells.push_back(cell[0]);
      } else {
        errors.push_back(at + "Feature " + header.fields[c] + ": Value \"" + cell +
                         "\" (Use +, - or 0)");
        row.cells.push_back('-');
      }
    }
    chart.rows.push_back(std::move(row));
  }
  if (errors.empty()) result.chart = std::move(chart);
  return result;
}

std::optional<std::vector<ChartPick>> ParseChartSelection(std::string_view line,
                                                          std::string* error) {
  std::vector<ChartPick> picks;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    if (j == i) break;
    std::string_view entry = line.substr(i, j - i);
    i = j;
    ChartPick pick;
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) {
      pick.name = std::string(entry);
    } else {
      pick.name = std::string(entry.substr(0, eq));
      pick.new_name = std::string(entry.substr(eq + 1));
      if (pick.name.empty() || pick.new_name.empty()) {
        if (error) *error = "Rename as name=newname: " + std::string(entry);
        return std::nullopt;
      }
    }
    picks.push_back(std::move(pick));
  }
  return picks;
}

ChartImport ImportFeatureChart(const FeatureChart& chart, const std::vector<ChartPick>* selection,
                               const ChartCharacters& characters) {
  ChartImport result;
  std::vector<std::string>& errors = result.errors;

  // Which rows, under which names.
  std::vector<ChartPick> picks;
  if (selection) {
    picks = *selection;
  } else {
    for (const ChartRow& row : chart.rows) picks.push_back(ChartPick{row.name, ""});
  }
  // A picked name is the chart's spelling, or failing that one with the same program form
  // (a letter and a combining mark in the chart, the one letter typed).
  std::map<std::string, const ChartRow*> row_of;
  std::map<Text, const ChartRow*> row_of_program_form;
  for (const ChartRow& row : chart.rows) {
    row_of.emplace(row.name, &row);
    if (std::optional<Text> form = characters.to_program(row.name))
      row_of_program_form.emplace(*form, &row);
  }
  auto find_row = [&](const std::string& name) -> const ChartRow* {
    if (auto it = row_of.find(name); it != row_of.end()) return it->second;
    if (std::optional<Text> form = characters.to_program(name))
      if (auto it = row_of_program_form.find(*form); it != row_of_program_form.end())
        return it->second;
    return nullptr;
  };

  if (picks.size() > static_cast<size_t>(kMaxPhonemes))
    errors.push_back(Num(picks.size()) + " Segments, at Most " + Num(kMaxPhonemes) +
                     ": Keep Fewer");

  std::vector<const ChartRow*> rows;
  std::set<std::string> picked;
  std::map<Text, std::string> chart_name_of;  // program name -> chart spelling
  for (const ChartPick& pick : picks) {
    const ChartRow* found = find_row(pick.name);
    if (!found) {
      errors.push_back("Not in the Chart: " + pick.name);
      continue;
    }
    if (!picked.insert(found->name).second) {
      errors.push_back("Picked Twice: " + pick.name);
      continue;
    }
    const std::string& wanted = pick.new_name.empty() ? pick.name : pick.new_name;
    const std::string hint = pick.new_name.empty() ? " (Rename: " + pick.name + "=new)" : "";
    std::optional<Text> program = characters.to_program(wanted);
    if (!program) {
      errors.push_back("Characters the Matrix Lacks: " + wanted + hint);
      continue;
    }
    if (std::optional<std::string> fault = PhonemeNameFault(*program)) {
      errors.push_back("Name Too Long (" + *fault + "): " + wanted + hint);
      continue;
    }
    if (auto [it, fresh] = chart_name_of.emplace(*program, pick.name); !fresh) {
      errors.push_back("Two Segments Named " + wanted + ": " + it->second + " and " + pick.name);
      continue;
    }
    rows.push_back(found);
    result.phonemes.push_back(PhonemeSpec{*program, ""});
  }

  // Feature names: program characters, long ones shortened to names no other feature has.
  std::set<Text> taken;
  std::vector<std::optional<Text>> converted;
  for (const std::string& name : chart.features) {
    converted.push_back(characters.to_program(name));
    if (!converted.back()) {
      errors.push_back("Characters the Matrix Lacks: Feature " + name);
    } else if (converted.back()->size() <= static_cast<size_t>(kFeatureNameCapacity) &&
               !taken.insert(*converted.back()).second) {
      errors.push_back("Feature " + name + " Twice in the Program's Characters");
    }
  }
  if (!errors.empty()) {
    result.phonemes.clear();
    return result;
  }
  for (size_t k = 0; k < converted.size(); ++k) {
    Text name = *converted[k];
    if (name.size() > static_cast<size_t>(kFeatureNameCapacity)) {
      Text short_name = ShortFeatureName(name, taken);
      result.notes.push_back("Feature " + chart.features[k] + " Shortened to " +
                             characters.to_chart(short_name));
      name = short_name;
      taken.insert(name);
    }
    result.features.push_back(name);
  }

  // Cells: "0" is "-" in a matrix of two values; how often that happened, per feature.
  std::vector<size_t> zeros(chart.features.size(), 0);
  for (size_t p = 0; p < rows.size(); ++p) {
    std::string& signs = result.phonemes[p].signs;
    for (size_t k = 0; k < rows[p]->cells.size(); ++k) {
      const char cell = rows[p]->cells[k];
      if (cell == '0') ++zeros[k];
      signs.push_back(cell == '+' ? '+' : '-');
    }
  }
  std::vector<std::string> zero_words;
  size_t zero_total = 0;
  for (size_t k = 0; k < zeros.size(); ++k) {
    if (zeros[k] == 0) continue;
    zero_total += zeros[k];
    zero_words.push_back(characters.to_chart(result.features[k]) + " " + Num(zeros[k]));
  }
  if (zero_total > 0)
    AppendWrapped(result.notes, "0 Read as - in " + Num(zero_total) + " Cells: ", zero_words,
                  kReportWidth);

  // Segments that the matrix cannot tell apart.
  std::map<std::string, std::vector<std::string>> by_signs;
  std::vector<std::string> order;
  for (size_t p = 0; p < rows.size(); ++p) {
    auto& names = by_signs[result.phonemes[p].signs];
    if (names.empty()) order.push_back(result.phonemes[p].signs);
    names.push_back(characters.to_chart(result.phonemes[p].name));
  }
  for (const std::string& signs : order) {
    const auto& names = by_signs[signs];
    if (names.size() > 1) AppendWrapped(result.notes, "Same Feature Values: ", names, kReportWidth);
  }
  result.ok = true;
  return result;
}

std::string WriteFeatureChart(const std::vector<Text>& features,
                              const std::vector<PhonemeSpec>& phonemes, ChartFormat format,
                              const ChartCharacters& characters) {
  const char sep = SeparatorOf(format);
  std::string out = "segment";
  for (const Text& f : features) {
    out += sep;
    AppendField(out, characters.to_chart(f), sep);
  }
  out += "\r\n";
  for (const PhonemeSpec& p : phonemes) {
    AppendField(out, characters.to_chart(p.name), sep);
    for (size_t k = 0; k < features.size(); ++k) {
      out += sep;
      out += (k < p.signs.size() && p.signs[k] == '+') ? '+' : '-';
    }
    out += "\r\n";
  }
  return out;
}

std::string MatrixChartText(const SegmentInventory& inv, int feature_count, int phoneme_count,
                            ChartFormat format, const ChartCharacters& characters) {
  std::vector<Text> features;
  for (int k = 1; k <= feature_count; ++k) features.push_back(inv.Features[k].Name);
  std::vector<PhonemeSpec> phonemes;
  for (int i = 1; i <= phoneme_count; ++i) {
    const PhonemeEntry& p = inv.Phonemes[i];
    phonemes.push_back(
        PhonemeSpec{p.Name, std::string(p.Signs.begin(), p.Signs.begin() + feature_count)});
  }
  return WriteFeatureChart(features, phonemes, format, characters);
}

ChartImport ImportChartText(std::string_view text, ChartFormat format, std::string_view selection,
                            const ChartCharacters& characters) {
  ChartImport result;
  ChartParse parse = ParseFeatureChart(text, format);
  if (!parse.chart) {
    result.errors = std::move(parse.errors);
    return result;
  }
  std::string error;
  std::optional<std::vector<ChartPick>> picks = ParseChartSelection(selection, &error);
  if (!picks) {
    result.errors.push_back(error);
    return result;
  }
  return ImportFeatureChart(*parse.chart, picks->empty() ? nullptr : &*picks, characters);
}

void InstallChartMatrix(Workbench& wb, const ChartImport& import) {
  ClearInventory(wb);
  SetUpTextMatrix(wb.inventory, import.features, import.phonemes);
}

}  // namespace ravek
