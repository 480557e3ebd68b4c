// How names cross between a feature chart (UTF-8) and the program's own characters: the
// one place where chart text meets the program's character set. Used by the interactive
// program's chart load and by the C interface alike, so that both read a chart the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/feature_chart.h"

namespace ravek {

// A chart's name (UTF-8) in the program's characters, in NFC (a letter and a combining mark
// become one letter where Unicode has it); nullopt for bytes that are no UTF-8 or for a
// control character.
std::optional<Text> ProgramTextOf(std::string_view utf8);
// The conversions a chart needs, built on ProgramTextOf.
ChartCharacters ProgramChartCharacters();

}  // namespace ravek
