// What the line editor keeps between calls (its recall history) and reports to its callers.
#pragma once

#include <array>
#include <cstdint>

#include "engine/text.h"

namespace ravek {

constexpr int kLineHistoryBytes = 800;

// What the editor keeps between calls, and what it reports to its callers.
struct LineEditorState {
  // True when the user left the line with Esc, Ctrl-C or Ctrl-Y, or the input ended (the
  // keyboard's EndOfInput tells which); the line is then empty.
  bool LineAbandoned = false;
  // Earlier lines, newest first, each one its characters followed by a zero. The last
  // place is never written and stays zero.
  std::array<Char, kLineHistoryBytes> LineHistory{};
  // 1-based position in LineHistory of the next entry to recall; 1 is the newest.
  uint16_t RecallPointer = 1;
  // While the last key was a recall: the number of characters that recall inserted.
  bool RecallActive = false;
  uint8_t RecallLength = 0;
  // Where the cursor stands when the next edit begins (1-based; 0 is the line's start).
  // Each edit uses it once and sets it back to 0.
  int StartPlace = 0;
  // The composing key (Ctrl-P) was typed: the next key is a mnemonic of the IPA table.
  bool ComposePending = false;
};

}  // namespace ravek
