// Composition of special letters from two keystrokes: an accent, a cedilla or tilde, or an
// ampersand typed before a letter gives an accented Latin letter or a Greek letter.
#pragma once

#include <cstdint>
#include <optional>

namespace ravek {

// The code page 437 letter that `before` followed by `typed` composes to, if any.
std::optional<uint8_t> ComposeCharacter(uint8_t before, uint8_t typed);

}  // namespace ravek
