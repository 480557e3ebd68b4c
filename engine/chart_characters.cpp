// Chart names in the program's characters (see chart_characters.h).
#include "engine/chart_characters.h"

#include <cstdint>

#include "engine/cp437.h"
#include "engine/unicode.h"

namespace ravek {
namespace {

// The code page 437 letter of an ASCII letter and a combining mark, if it has one.
std::optional<uint8_t> ComposedLetter(char base, char32_t mark) {
  struct Composition {
    char base;
    char32_t mark;
    uint8_t letter;
  };
  static constexpr Composition kLetters[] = {
      {'C', 0x327, 0x80}, {'u', 0x308, 0x81}, {'e', 0x301, 0x82}, {'a', 0x302, 0x83},
      {'a', 0x308, 0x84}, {'a', 0x300, 0x85}, {'a', 0x30A, 0x86}, {'c', 0x327, 0x87},
      {'e', 0x302, 0x88}, {'e', 0x308, 0x89}, {'e', 0x300, 0x8A}, {'i', 0x308, 0x8B},
      {'i', 0x302, 0x8C}, {'i', 0x300, 0x8D}, {'A', 0x308, 0x8E}, {'A', 0x30A, 0x8F},
      {'E', 0x301, 0x90}, {'o', 0x302, 0x93}, {'o', 0x308, 0x94}, {'o', 0x300, 0x95},
      {'u', 0x302, 0x96}, {'u', 0x300, 0x97}, {'y', 0x308, 0x98}, {'O', 0x308, 0x99},
      {'U', 0x308, 0x9A}, {'a', 0x301, 0xA0}, {'i', 0x301, 0xA1}, {'o', 0x301, 0xA2},
      {'u', 0x301, 0xA3}, {'n', 0x303, 0xA4}, {'N', 0x303, 0xA5},
  };
  for (const Composition& c : kLetters)
    if (c.base == base && c.mark == mark) return c.letter;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ProgramTextOf(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    Utf8Char c = DecodeUtf8(utf8);
    if (c.status != Utf8Char::kOk) return std::nullopt;
    utf8.remove_prefix(c.length);
    // Charts write accented letters as a letter and a combining mark; the code page has some
    // of them as one letter.
    if (!out.empty()) {
      if (std::optional<uint8_t> letter = ComposedLetter(out.back(), c.code_point)) {
        out.back() = static_cast<char>(*letter);
        continue;
      }
    }
    std::optional<uint8_t> byte = UnicodeToCp437(c.code_point);
    if (!byte || *byte < 32) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

ChartCharacters ProgramChartCharacters() {
  return ChartCharacters{ProgramTextOf,
                         [](std::string_view program) { return Utf8FromCp437(program); }};
}

}  // namespace ravek
