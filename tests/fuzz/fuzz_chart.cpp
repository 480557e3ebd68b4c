// libFuzzer target for the feature-chart reader: any text either gives a chart or a list of
// faults; a chart that imports gives a matrix within the capacities, which written as a
// chart and read again is the same matrix. The first byte picks CSV or TSV, and the text
// is also tried as a selection.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/chart_characters.h"
#include "engine/feature_chart.h"
#include "fuzz/fuzz_require.h"

using ravek::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  if (size == 0) return 0;
  const ChartFormat format = (data[0] & 1) ? ChartFormat::Tsv : ChartFormat::Csv;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  ChartParse parse = ParseFeatureChart(text, format);
  Require(parse.chart.has_value() == parse.errors.empty());
  if (!parse.chart) return 0;
  for (const ChartRow& row : parse.chart->rows)
    Require(row.cells.size() == parse.chart->features.size());

  const ChartCharacters chars = ProgramChartCharacters();
  std::string error;
  if (auto picks = ParseChartSelection(text, &error))
    (void)ImportFeatureChart(*parse.chart, &*picks, chars);

  ChartImport import = ImportFeatureChart(*parse.chart, nullptr, chars);
  Require(import.ok == import.errors.empty());
  if (!import.ok) return 0;
  Require(import.features.size() <= static_cast<size_t>(kMaxFeatures));
  Require(import.phonemes.size() <= static_cast<size_t>(kMaxPhonemes));
  for (const Text& f : import.features)
    Require(!f.empty() && f.size() <= static_cast<size_t>(kFeatureNameCapacity));
  for (const PhonemeSpec& p : import.phonemes)
    Require(p.name.size() <= static_cast<size_t>(kPhonemeNameCapacity) &&
            p.signs.size() == import.features.size());

  ChartParse again =
      ParseFeatureChart(WriteFeatureChart(import.features, import.phonemes, format, chars), format);
  Require(again.chart.has_value());
  ChartImport back = ImportFeatureChart(*again.chart, nullptr, chars);
  Require(back.ok && back.features == import.features);
  Require(back.phonemes.size() == import.phonemes.size());
  for (size_t k = 0; k < back.phonemes.size(); ++k)
    Require(back.phonemes[k].name == import.phonemes[k].name &&
            back.phonemes[k].signs == import.phonemes[k].signs);
  return 0;
}
