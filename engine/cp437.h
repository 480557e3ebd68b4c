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

// The program's character. The values 0..255 are the code page 437 characters with their
// meanings; every other Unicode character is its code point, except that the code points
// U+0080..U+00FF the code page lacks are moved past U+10FFFF (kMovedLatin1 + code point),
// so that no value means two characters.
using Char = char32_t;
constexpr Char kMovedLatin1 = 0x110000;
Char CharFromCodePoint(char32_t code_point);
char32_t CodePointOfChar(Char c);
// Whole texts. Characters that code page 437 does not hold are dropped from the result.
std::string Utf8FromCp437(std::string_view cp437);
// The same appended to out; runs of printable ASCII are copied as they are.
void AppendUtf8FromCp437(std::string& out, std::string_view cp437);
std::string Cp437FromUtf8(std::string_view utf8);

}  // namespace ravek
