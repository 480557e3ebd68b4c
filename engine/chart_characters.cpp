// Chart names in the program's characters (see chart_characters.h).
#include "engine/chart_characters.h"

#include "engine/text.h"
#include "engine/unicode.h"

namespace ravek {

std::optional<Text> ProgramTextOf(std::string_view utf8) {
  if (!IsValidUtf8(utf8)) return std::nullopt;
  Text out = TextFromUtf8(utf8);
  for (Char c : out)
    if (c < 32) return std::nullopt;
  return out;
}

ChartCharacters ProgramChartCharacters() {
  return ChartCharacters{ProgramTextOf, [](TextView program) { return Utf8FromText(program); }};
}

}  // namespace ravek
