// Unicode at the edges of the program: decoding and encoding UTF-8 one character at a time,
// NFC normalisation, the classes and display widths of characters, and the look-alike pairs
// that phonologists mix up (ASCII g and the IPA letter, colon and length mark, ...). The
// tables of normalisation, class and width are utf8proc's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravek {

struct Utf8Char {
  enum Status { kOk, kIncomplete, kInvalid };
  Status status = kInvalid;
  char32_t code_point = 0;
  size_t length = 1;  // bytes used (kOk), or bytes to skip (kInvalid)
};

// The character at the start of text. kIncomplete when text ends inside a valid beginning;
// kInvalid (skip one byte) for a stray continuation byte, an overlong form, a surrogate or a
// value past U+10FFFF.
Utf8Char DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t code_point);
// True when every byte of text belongs to a well-formed UTF-8 character.
bool IsValidUtf8(std::string_view text);

// The text in normalisation form C. Text that is not valid UTF-8 comes back unchanged.
std::string NormalizeNfc(std::string_view utf8);

// A combining mark (general category Mn, Mc or Me): it belongs to the character before it
// and takes no column of its own.
bool IsCombiningMark(char32_t code_point);
// Columns the character takes on a terminal: 0 for a combining mark, 2 for a wide one.
int DisplayWidth(char32_t code_point);

// "U+0261": the code point as users look it up.
std::string CodePointLabel(char32_t code_point);

// The character that looks like this one but is another (g for U+0261, U+0261 for g, ...),
// if it belongs to a known look-alike pair.
std::optional<char32_t> LookAlike(char32_t code_point);

}  // namespace ravek
