// Detecting, decoding and encoding the text of files (see text_encoding.h).
#include "engine/text_encoding.h"

#include <algorithm>

#include "engine/cp437.h"
#include "engine/unicode.h"

namespace ravek {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool HasUpperHalf(std::string_view bytes) {
  return std::any_of(bytes.begin(), bytes.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::string_view SkipByteOrderMark(std::string_view bytes) {
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  return IsValidUtf8(SkipByteOrderMark(bytes)) ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

namespace {

// Appends the code page bytes of UTF-8 text (valid, as detection found it); a character the
// code page lacks goes to unavailable. With stop_at_marks it stops, returning false, at the
// first code point from U+0300 on: below it every character is already in NFC.
bool AppendDecoded(std::string_view utf8, std::string& out, std::vector<char32_t>& unavailable,
                   bool stop_at_marks) {
  size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    Utf8Char u = DecodeUtf8(utf8.substr(i));
    if (u.status != Utf8Char::kOk) {  // not reached for text that passed detection
      i += u.length == 0 ? utf8.size() - i : u.length;
      continue;
    }
    if (stop_at_marks && u.code_point >= 0x300) return false;
    i += u.length;
    if (auto b = UnicodeToCp437(u.code_point)) {
      out.push_back(static_cast<char>(*b));
    } else if (std::find(unavailable.begin(), unavailable.end(), u.code_point) ==
               unavailable.end()) {
      unavailable.push_back(u.code_point);
    }
  }
  return true;
}

}  // namespace

std::string DecodeText(std::string_view bytes, TextEncoding encoding,
                       std::vector<char32_t>& unavailable) {
  if (encoding == TextEncoding::kCp437 || !HasUpperHalf(bytes)) return std::string(bytes);
  bytes = SkipByteOrderMark(bytes);
  std::string out;
  out.reserve(bytes.size());
  const size_t known = unavailable.size();
  if (AppendDecoded(bytes, out, unavailable, true)) return out;
  // A character from U+0300 on: combining marks may compose, so the text is put in NFC.
  out.clear();
  unavailable.resize(known);
  AppendDecoded(NormalizeNfc(bytes), out, unavailable, false);
  return out;
}

std::string EncodeText(std::string_view cp437, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437 || !HasUpperHalf(cp437)) return std::string(cp437);
  std::string out;
  out.reserve(cp437.size() + cp437.size() / 2);
  for (char c : cp437) {
    if (static_cast<unsigned char>(c) < 0x80)
      out.push_back(c);
    else
      out += Utf8FromCp437(std::string_view(&c, 1));
  }
  return out;
}

}  // namespace ravek
