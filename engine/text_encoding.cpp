// Detecting, decoding and encoding the text of files (see text_encoding.h).
#include "engine/text_encoding.h"

#include "engine/cp437.h"
#include "engine/unicode.h"

namespace ravek {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::string_view SkipByteOrderMark(std::string_view bytes) {
  // substr stops at the end of the input, so fewer than three bytes compare unequal and come back
  // whole.
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
    bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

TextEncoding DetectTextEncoding(std::string_view bytes) {
  // One malformed byte makes the whole input code page 437, as with a, 0x82. Empty input counts as
  // UTF-8.
  return IsValidUtf8(SkipByteOrderMark(bytes)) ? TextEncoding::kUtf8 : TextEncoding::kCp437;
}

Text DecodeText(std::string_view bytes, TextEncoding encoding) {
  // Here a leading EF BB BF is not skipped but stays as three characters.
  if (encoding == TextEncoding::kCp437) return TextFromCp437(bytes);
  return TextFromUtf8(SkipByteOrderMark(bytes));
}

std::string EncodeText(TextView text, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp437) return Cp437FromText(text);
  return Utf8FromText(text);
}

}  // namespace ravek
