// Encoding of the table-of-contents and index records, help-file names, and the
// code page 437 to UTF-8 conversion used for console messages.
#include "helpbuild/help_formats.h"

#include <algorithm>

namespace helpbuild {

namespace {

// Copies at most capacity bytes, with no terminator and no padding: bytes after the text keep what
// the caller's record held.
void PutText(std::uint8_t* field, const std::string& text, std::size_t capacity) {
  std::size_t n = std::min(text.size(), capacity);
  for (std::size_t i = 0; i < n; ++i) field[i] = static_cast<std::uint8_t>(text[i]);
}

// Code points of the bytes 128..255 of code page 437.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

TocRecord EncodeTocRecord(const TocEntry& entry) {
  // The braces zero the whole record, which is what leaves 0 in the bytes PutText does not reach.
  TocRecord record{};
  // The same limit as PutText applies, so the stored length matches the bytes copied.
  std::size_t nameLength = std::min(entry.name.size(), kNameLength);
  record[0] = static_cast<std::uint8_t>(nameLength);
  PutText(&record[1], entry.name, kNameLength);
  record[9] = entry.indent;
  std::size_t titleLength = std::min(entry.title.size(), kTitleLength);
  record[10] = static_cast<std::uint8_t>(titleLength);
  // Offset 11 plus 55 characters ends exactly at the 66-byte record, so the title limit cannot
  // grow alone.
  PutText(&record[11], entry.title, kTitleLength);
  return record;
}

IndexRecord EncodeIndexRecord(const std::string& keyword, const std::vector<std::uint8_t>& files) {
  IndexRecord record{};
  std::size_t length = std::min(keyword.size(), kMaxKeywordLength);
  record[0] = static_cast<std::uint8_t>(length);
  PutText(&record[1], keyword, kMaxKeywordLength);
  std::size_t count = std::min(files.size(), kMaxFileNumbers);
  // Numbers start at offset 17, and the 25th lands on 41, the last byte.
  for (std::size_t i = 0; i < count; ++i) record[1 + kKeywordField + i] = files[i];
  return record;
}

std::string SectionFileName(const std::string& sectionNumber) {
  // Starting from "RH-00000" supplies both the prefix and the zero padding; digits overwrite it
  // from position 3.
  std::string name = kPreambleName;
  std::size_t at = 3;
  for (char c : sectionNumber) {
    if (c < '0' || c > '9') continue;
    // Digits after the fifth are dropped, which keeps the name at eight characters.
    if (at >= name.size()) break;
    name[at++] = c;
  }
  return name;
}

std::uint8_t NameIndent(const std::string& name) {
  // For "RH-23100" the last nonzero digit is at 5, giving 2 * (5 - 3) = 4. For "RH-00000" the
  // search stops at the hyphen, position 2, hence the test against 3.
  std::size_t last = name.find_last_not_of('0');
  if (last == std::string::npos || last < 3) return 0;
  return static_cast<std::uint8_t>(2 * (last - 3));
}

std::string Cp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, upper bytes would be negative and pass the ASCII test below.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    char16_t code = kUpperHalf[byte - 0x80];
    // Two bytes hold code points below 0x800: byte 0x81 is 0x00FC and becomes C3 BC.
    if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // The remaining table values need three bytes: byte 0xDB is 0x2588 and becomes E2 96 88.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

}  // namespace helpbuild
