// Turns the bytes a terminal sends into PC keys: escape sequences of function and cursor
// keys become extended keys, typed UTF-8 becomes code page 437 bytes, Backspace and Enter
// take their PC codes. Pure: it works on a byte buffer and a table of sequences, so it can
// be tested without a terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace ravek {

struct KeySequence {
  std::string bytes;
  Key key;
};

// The sequences terminfo gives for the keys the program uses (kf1..kf10, kcuu1, kcud1,
// kcub1, kcuf1, khome, kend, kpp, knp, kich1, kdch1, kLFT5, kRIT5, kent). lookup answers a
// capability name with its string, or nullopt. Only sequences that start with Esc are used.
std::vector<KeySequence> TerminfoKeySequences(
    const std::function<std::optional<std::string>(const char*)>& lookup);

// The sequences of the common terminals (xterm in normal and application cursor mode, the
// Linux console, rxvt, VT220), used after the terminal's own.
std::vector<KeySequence> CommonKeySequences();

class KeyDecoder {
 public:
  // Earlier sequences win when two give the same bytes different meanings.
  explicit KeyDecoder(const std::vector<KeySequence>& sequences);

  struct Result {
    // kPasteStart and kPasteEnd: the markers around pasted text (CSI 200~ and 201~).
    enum Kind { kKey, kNeedMore, kIgnored, kPasteStart, kPasteEnd };
    Kind kind = kNeedMore;
    Key key;
    size_t consumed = 0;
    // kIgnored for a typed character that code page 437 lacks: the character.
    char32_t unavailable = 0;
  };

  // Decodes the key at the start of bytes. With more_may_come, a beginning that could still
  // grow into a longer sequence (a lone Esc, half a UTF-8 character) asks for more bytes;
  // without it, every non-empty buffer gives a key or is ignored, consuming at least a byte.
  // Escape sequences of unknown keys are ignored whole, so their bytes do not arrive as text,
  // and so are control strings (OSC, DCS and their kind) that a terminal may send.
  Result Decode(std::string_view bytes, bool more_may_come) const;

 private:
  static std::optional<Result> ComposedLetter(std::string_view bytes, size_t base_length);
  std::optional<Result> DecodeGenericCsi(std::string_view bytes, bool more_may_come) const;
  std::optional<Result> DecodeGenericSs3(std::string_view bytes, bool more_may_come) const;
  Result DecodeControlString(std::string_view bytes, bool more_may_come) const;

  // The longest CSI and SS3 sequences taken as keys, and the part in which an unending
  // control string is dropped.
  static constexpr size_t kLongestCsi = 64;
  static constexpr size_t kLongestSs3 = 8;
  static constexpr size_t kLongestControlString = 4096;

  std::map<std::string, Key, std::less<>> table_;
  size_t longest_ = 0;
};

}  // namespace ravek
