// UTF-8 decoding and encoding by hand (they are short and sit on every hot path of input);
// normalisation, classes and widths from utf8proc, which keeps its tables in step with the
// Unicode versions.
#include "engine/unicode.h"

#include <utf8proc.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ravek {

Utf8Char DecodeUtf8(std::string_view text) {
  Utf8Char r;
  if (text.empty()) {
    r.status = Utf8Char::kIncomplete;
    r.length = 0;
    return r;
  }
  unsigned char c = static_cast<unsigned char>(text[0]);
  size_t len;
  char32_t cp;
  if (c < 0x80) {
    r.status = Utf8Char::kOk;
    r.code_point = c;
    return r;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
  } else {
    return r;  // invalid lead byte
  }
  for (size_t k = 1; k < len; ++k) {
    if (k >= text.size()) {
      r.status = Utf8Char::kIncomplete;
      r.length = 0;
      return r;
    }
    unsigned char cc = static_cast<unsigned char>(text[k]);
    if ((cc & 0xC0) != 0x80) return r;
    cp = (cp << 6) | (cc & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return r;
  r.status = Utf8Char::kOk;
  r.code_point = cp;
  r.length = len;
  return r;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    Utf8Char u = DecodeUtf8(text.substr(i));
    if (u.status != Utf8Char::kOk) return false;
    i += u.length;
  }
  return true;
}

std::string NormalizeNfc(std::string_view utf8) {
  // Text of characters below U+0300 (ASCII, Latin-1, the IPA letters and spacing
  // modifiers) is in NFC already: no combining mark follows to compose with, and none of
  // them decomposes to anything else for good. Bytes below 0xCC lead no character from
  // U+0300 on; bytes that are no UTF-8 come back as they are either way.
  bool below_marks = true;
  for (char c : utf8) below_marks &= static_cast<unsigned char>(c) < 0xCC;
  if (below_marks) return std::string(utf8);  // the common case costs nothing
  utf8proc_uint8_t* mapped = nullptr;
  utf8proc_ssize_t n =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()),
                   static_cast<utf8proc_ssize_t>(utf8.size()), &mapped,
                   static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (n < 0) return std::string(utf8);
  std::string out(reinterpret_cast<const char*>(mapped), static_cast<size_t>(n));
  std::free(mapped);
  return out;
}

bool IsCombiningMark(char32_t cp) {
  if (cp < 0x300) return false;
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(cp))) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return true;
    default:
      return false;
  }
}

int DisplayWidth(char32_t cp) {
  if (cp < 0x300) return 1;
  if (IsCombiningMark(cp)) return 0;
  int w = utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp));
  return w < 1 ? 1 : w;
}

std::string CodePointLabel(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

std::optional<char32_t> LookAlike(char32_t cp) {
  // Pairs of characters that print alike in most fonts, the keyboard's one first.
  static constexpr std::array<std::pair<char32_t, char32_t>, 19> kPairs = {{
      {U'g', U'\u0261'},       // Latin small g / IPA script g
      {U':', U'\u02D0'},       // colon / length mark
      {U'?', U'\u0294'},       // question mark / glottal stop
      {U'\'', U'\u02BC'},      // apostrophe / ejective mark
      {U'\'', U'\u02C8'},      // apostrophe / primary stress
      {U'\u2019', U'\u02BC'},  // right quotation mark / ejective mark
      {U'a', U'\u0251'},       // Latin a / open back unrounded vowel
      {U'\u03B5', U'\u025B'},  // Greek epsilon / open-mid front vowel
      {U'\u03C6', U'\u0278'},  // Greek phi / voiceless bilabial fricative
      {U'\u0398', U'\u03B8'},  // Greek capital theta / voiceless dental fricative
      {U'\u03B3', U'\u0263'},  // Greek gamma / voiced velar fricative
      {U'\u03B9', U'\u0269'},  // Greek iota / Latin iota
      {U'\u03C5', U'\u028A'},  // Greek upsilon / near-close back vowel
      {U'!', U'\u01C3'},       // exclamation mark / alveolar click
      {U'|', U'\u01C0'},       // vertical line / dental click
      {U'\u00B7', U'\u02D1'},  // middle dot / half-long mark
      {U',', U'\u02CC'},       // comma / secondary stress
      {U'-', U'\u2010'},       // hyphen-minus / hyphen
      {U'-', U'\u2212'},       // hyphen-minus / minus sign
  }};
  for (const auto& [plain, other] : kPairs) {
    if (cp == plain) return other;
    if (cp == other) return plain;
  }
  return std::nullopt;
}

}  // namespace ravek
