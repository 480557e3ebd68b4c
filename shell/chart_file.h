// Feature-chart files (".CSV", ".TSV") in the interactive program: the load that builds the
// matrix from a chart (asking which segments to keep when the chart is too large or has
// names the matrix cannot hold), and the writing of the matrix as a chart. The chart text
// itself is read and written by the engine (engine/feature_chart.h, its names converted by
// engine/chart_characters.h); this file adds the dialogue, the screen lines and the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/chart_characters.h"
#include "engine/feature_chart.h"

namespace ravek {

struct Interpreter;

// A report line for the screen: control characters appear as <U+XXXX>, bytes that are no
// UTF-8 as "?".
Text ScreenTextOf(std::string_view utf8);

// Loads the chart named by CurrentFileName (checked for reading by the caller). The reports
// appear as screen lines between "Loading.." and "Loaded.". A chart that cannot be read, or
// a selection dialogue left with an empty answer, leaves the present matrix as it was. After
// the import the matrix is named like the chart with ".MAX" and counts as not saved.
void LoadChart(Interpreter& in);

// Writes the first feature_count features and phoneme_count phonemes of the matrix as the
// chart CurrentFileName (prepared for writing by the caller). False after a file error.
bool WriteChartFile(Interpreter& in, int feature_count, int phoneme_count);

// The command S/NAME.CSV or S/NAME.TSV: the matrix written as a chart.
void SaveChartCommand(Interpreter& in);

}  // namespace ravek
