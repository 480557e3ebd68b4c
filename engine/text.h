// The program's text: strings of Char (engine/cp437.h), so that every character a user can
// type is held as itself, and the code page 437 values keep their meanings. Bytes exist only
// at the edges (files, arguments, the terminal, the C interface); these are the crossings.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cp437.h"

namespace ravek {

using Text = std::basic_string<Char>;
using TextView = std::basic_string_view<Char>;

// Each byte as the code page 437 character it is (the values 0..255 of Char).
Text TextFromCp437(std::string_view cp437);
// The code page bytes of the text; a character beyond the code page becomes "?".
std::string Cp437FromText(TextView text);
// True when every character of the text is one of code page 437.
bool FitsCp437(TextView text);
// UTF-8 in NFC, each character its Char; bytes that are no UTF-8 are left out.
Text TextFromUtf8(std::string_view utf8);
// The text in NFC (a letter and the marks after it as one character where Unicode has
// one); a text of code page characters alone is in NFC already and comes back as it is.
Text NfcText(TextView text);
// The text in UTF-8: code page characters as their glyphs, control values below 32 as
// themselves (line ends among them).
std::string Utf8FromText(TextView text);
void AppendUtf8FromText(std::string& out, TextView text);
// Whether two texts hold the same characters (compared as memory, not character by
// character as the ordering compare does).
inline bool SameText(TextView a, TextView b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0);
}
// A number in decimal digits.
Text NumberText(long long value);

// Up to three characters in one 64-bit word: character k (0..2) in bits 21k to 21k + 20 (a
// Char needs 21 bits), places after the last character 0. One compare of two words compares
// two short texts; a segment's text and a literal element's text are held this way.
struct PackedText {
  static constexpr int kCapacity = 3;
  static constexpr int kBits = 21;
  static constexpr uint64_t kCharMask = (uint64_t{1} << kBits) - 1;
  uint64_t bits = 0;

  Char At(int k) const { return static_cast<Char>((bits >> (kBits * k)) & kCharMask); }
  int Size() const {
    if (bits == 0) return 0;
    if ((bits >> kBits) == 0) return 1;
    return (bits >> (2 * kBits)) == 0 ? 2 : 3;
  }
  // The first three characters of t.
  static PackedText Of(TextView t) {
    PackedText p;
    for (size_t k = 0; k < t.size() && k < kCapacity; ++k)
      p.bits |= (static_cast<uint64_t>(t[k]) & kCharMask) << (kBits * k);
    return p;
  }
  static PackedText Of(Char c) { return PackedText{static_cast<uint64_t>(c) & kCharMask}; }
  Text ToText() const {
    Text t;
    for (int k = 0, n = Size(); k < n; ++k) t.push_back(At(k));
    return t;
  }
  bool operator==(const PackedText&) const = default;
};

}  // namespace ravek
