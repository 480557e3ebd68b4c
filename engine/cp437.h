// Code page 437 <-> Unicode: the glyph of every byte, and the byte of a typed character.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravek {

// The Unicode code point shown for a code page 437 byte (0 as a blank; 1..31 as their glyphs).
char32_t Cp437ToUnicode(uint8_t byte);
// The code page 437 byte for a code point, if the code page holds it.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);
// Whole texts. Characters that code page 437 does not hold are dropped from the result.
std::string Utf8FromCp437(std::string_view cp437);
// The same appended to out; runs of printable ASCII are copied as they are.
void AppendUtf8FromCp437(std::string& out, std::string_view cp437);
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace ravek
