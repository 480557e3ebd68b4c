// libFuzzer target for the decoding of text files: any bytes give lines within the line
// capacity; program text written in UTF-8, or in code page 437 that is not also valid
// UTF-8, reads back unchanged.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/rule_text.h"
#include "engine/text_encoding.h"
#include "fuzz/fuzz_require.h"

using ravek::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TextEncoding encoding;
  for (const Text& line : DecodeRuleFile(bytes, encoding))
    Require(line.size() <= static_cast<size_t>(kInputLineCapacity));
  // The bytes as program text (no line ends, no byte 26): written and read back unchanged.
  Text text = TextFromCp437(bytes);
  std::replace_if(
      text.begin(), text.end(), [](Char c) { return c == '\r' || c == '\n' || c == 26; }, ' ');
  for (TextEncoding e : {TextEncoding::kCp437, TextEncoding::kUtf8}) {
    const std::string written = EncodeText(text, e);
    const Text read = DecodeText(written, DetectTextEncoding(written));
    // Code page text that happens to be valid UTF-8 is read as UTF-8: that is the one case
    // in which a file's encoding is not the one it was written in.
    if (e == TextEncoding::kUtf8 || DetectTextEncoding(written) == TextEncoding::kCp437)
      Require(read == text);
  }
  return 0;
}
