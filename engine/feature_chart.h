// Feature charts as text: a spreadsheet's table of segments (rows) and features (columns)
// with cells "+", "-" and "0", read from CSV (quoted fields as spreadsheets write them) or
// TSV, narrowed to the segments a user keeps, and written back from a matrix. The
// program's character set comes in through ChartCharacters (chart_characters.h has the
// program's own), the matrix limits from segment_inventory.h. Every report is returned as
// lines of text; the interactive program shows them, the C interface hands them on.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/segment_inventory.h"

namespace ravek {

enum class ChartFormat { Csv, Tsv };

// The format of a file name by its extension (".CSV" or ".TSV", any letter case).
std::optional<ChartFormat> ChartFormatOf(std::string_view file_name);

// How names cross between the chart (UTF-8) and the program's own characters.
struct ChartCharacters {
  // A chart name in program characters; nullopt when some character has no program form.
  std::function<std::optional<Text>(std::string_view utf8)> to_program;
  // A program name as the chart writes it.
  std::function<std::string(TextView program)> to_chart;
};

// One row of a chart as read: the name as the file spells it (UTF-8), one cell per feature
// ('+', '-' or '0'), and the line on which the row starts.
struct ChartRow {
  std::string name;
  std::string cells;
  int line = 0;
};

struct FeatureChart {
  std::vector<std::string> features;  // as the header spells them (UTF-8)
  std::vector<ChartRow> rows;
};

// A chart, or the reasons there is none ("line N: ..." each).
struct ChartParse {
  std::optional<FeatureChart> chart;
  std::vector<std::string> errors;
};

// Reads the whole text of a chart file. A header row (a first cell naming the segment column,
// then the feature names), then one row per segment. Blank rows are skipped, blanks around a
// cell are dropped, a byte order mark is ignored. Refused: an empty file, a header without
// features, more than kMaxFeatures features, empty or repeated feature or segment names, a
// row whose cell count differs from the header's, a cell other than + - 0, an unclosed
// quote. All faults are listed, so that one pass over the file shows them.
ChartParse ParseFeatureChart(std::string_view text, ChartFormat format);

// One entry of a selection: a segment of the chart, kept under its own name or a new one.
struct ChartPick {
  std::string name;      // as the chart spells it (UTF-8)
  std::string new_name;  // empty: keep the chart's name
};

// A selection line: names separated by blanks, "name=newname" renames. nullopt (with the
// error in *error) for an entry with nothing before or after its "=".
std::optional<std::vector<ChartPick>> ParseChartSelection(std::string_view line,
                                                          std::string* error);

// A matrix ready to be set up (SetUpMatrix), with what the import has to tell.
struct ChartImport {
  bool ok = false;
  std::vector<Text> features;         // program names, at most kFeatureNameCapacity long
  std::vector<PhonemeSpec> phonemes;  // program names, '+'/'-' per feature
  std::vector<std::string> errors;    // why there is no matrix
  std::vector<std::string> notes;     // shortened names, "0" cells, duplicate vectors
};

// Builds the matrix of the chart: every row, or with a selection the rows it names in its
// order. Refused when a picked name is not in the chart or picked twice, when a name has no
// program form or is longer than the phoneme-name limit, when two segments would share a
// name, or when more than kMaxPhonemes segments remain. Feature names longer than the limit
// are shortened to unique names, "0" cells become "-" (counted per feature), and segments
// with equal feature values are named.
ChartImport ImportFeatureChart(const FeatureChart& chart, const std::vector<ChartPick>* selection,
                               const ChartCharacters& characters);

// The chart text of a matrix, in the layout ParseFeatureChart reads: a header whose first
// cell is "segment", one row per phoneme in table order, CR LF line ends.
std::string WriteFeatureChart(const std::vector<Text>& features,
                              const std::vector<PhonemeSpec>& phonemes, ChartFormat format,
                              const ChartCharacters& characters);

// The chart text of the first feature_count features and phoneme_count phonemes of the
// inventory's matrix, as WriteFeatureChart writes it.
std::string MatrixChartText(const SegmentInventory& inv, int feature_count, int phoneme_count,
                            ChartFormat format, const ChartCharacters& characters);

// The whole way from a chart's text to a matrix without a dialogue: the text read, the
// selection line (as ParseChartSelection reads it; blank: every row) parsed, the rows
// imported. The faults of whichever step refused are in errors.
ChartImport ImportChartText(std::string_view text, ChartFormat format, std::string_view selection,
                            const ChartCharacters& characters);

// Replaces the workbench's matrix by an import that succeeded (ClearInventory, then
// SetUpMatrix), as loading a matrix file does.
void InstallChartMatrix(Workbench& wb, const ChartImport& import);

}  // namespace ravek
