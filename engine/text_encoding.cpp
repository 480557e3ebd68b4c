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

std::string DecodeText(std::string_view bytes, TextEncoding encoding,
                       std::vector<char32_t>& unavailable) {
  if (encoding == TextEncoding::kCp437 || !HasUpperHalf(bytes)) return std::string(bytes);
  const std::string nfc = NormalizeNfc(bytes);
  std::string out;
  out.reserve(nfc.size());
  size_t i = 0;
  while (i < nfc.size()) {
    Utf8Char u = DecodeUtf8(std::string_view(nfc).substr(i));
    if (u.status != Utf8Char::kOk) {  // not reached for text that passed detection
      i += u.length == 0 ? nfc.size() - i : u.length;
      continue;
    }
    i += u.length;
    if (auto b = UnicodeToCp437(u.code_point)) {
      out.push_back(static_cast<char>(*b));
    } else if (std::find(unavailable.begin(), unavailable.end(), u.code_point) ==
               unavailable.end()) {
      unavailable.push_back(u.code_point);
    }
  }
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
