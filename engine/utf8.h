// Decoding one UTF-8 character at a time, for the edges where host text (typed keys, file
// names, piped lines) comes in, and encoding one for the way out.
#pragma once

#include <cstddef>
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
inline Utf8Char DecodeUtf8(std::string_view text) {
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

// Appends the UTF-8 bytes of a code point (at most U+10FFFF).
inline void AppendUtf8(std::string& out, char32_t cp) {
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

}  // namespace ravek
