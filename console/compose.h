// Composition of special letters. Two keystrokes: an accent, a cedilla or tilde, or an
// ampersand typed before a letter gives an accented Latin letter or a Greek letter. The IPA
// letters, modifier letters and diacritics come from one mnemonic key typed after the
// composing key, Ctrl-P (the table of the manual's section 8.2, close to the ASCII spelling
// of IPA that phonologists already know: N for eng, S for esh, @ for schwa, ...).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/cp437.h"
#include "platform/keyboard.h"

namespace ravek {

// The code page 437 letter that `before` followed by `typed` composes to, if any.
std::optional<uint8_t> ComposeCharacter(uint8_t before, uint8_t typed);

// The key that starts an IPA composition: the next key typed is a mnemonic of ComposeIpa.
constexpr uint8_t kComposeIpaKey = 16;  // Ctrl-P

struct IpaComposition {
  char mnemonic;        // a printable ASCII key
  char32_t code_point;  // the Unicode character it gives
};

// The whole IPA table, in the order the manual lists it.
std::span<const IpaComposition> IpaCompositions();

// The character the mnemonic key gives after the composing key, if it is in the table. A
// combining mark (a tilde, a ring below, the tie bar, ...) is returned as the mark alone: it
// belongs to the character before it.
std::optional<Char> ComposeIpa(Char mnemonic);

// The key starts an IPA composition: the composing key typed, not pasted.
inline bool IsComposeIpaKey(const Key& key) {
  return key.code == kComposeIpaKey && !key.pasted;
}
// What the key after the composing key gives: ComposeIpa of a typed printable key. An
// extended key, a pasted one or a key outside the table gives nothing (the caller beeps).
std::optional<Char> ComposeIpaKey(const Key& key);

}  // namespace ravek
