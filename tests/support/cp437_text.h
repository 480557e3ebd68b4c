// Program text in tests written as code page 437 bytes: T("...") for a text, S(text) for
// its bytes, so that a test compares what it compared when the program's text was bytes.
#pragma once

#include <string>
#include <string_view>

#include "engine/text.h"

namespace ravek::testing {

inline Text T(std::string_view cp437) {
  return TextFromCp437(cp437);
}
inline std::string S(TextView text) {
  return Cp437FromText(text);
}
// UTF-8 in tests of characters beyond the code page.
inline Text U8(std::string_view utf8) {
  return TextFromUtf8(utf8);
}

}  // namespace ravek::testing
