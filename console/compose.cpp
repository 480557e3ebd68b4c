// The three two-keystroke composition tables, the IPA table, and their lookups.
#include "console/compose.h"

#include <array>
#include <string_view>

namespace ravek {

namespace {

// Accents: the character before the cursor picks the row, the typed letter the column; a
// blank means the pair does not compose.
constexpr std::string_view kAccentRowKeys = "'`^\"0aA";
constexpr std::string_view kAccentColumnKeys = "aeiouyAEOU";
constexpr uint8_t kAccentTable[7][10] = {
    {160, 130, 161, 162, 163, 32, 32, 144, 32, 32},     // '  á é í ó ú . . É . .
    {133, 138, 141, 149, 151, 32, 32, 32, 32, 32},      // `  à è ì ò ù
    {131, 136, 140, 147, 150, 32, 32, 32, 32, 32},      // ^  â ê î ô û
    {132, 137, 139, 148, 129, 152, 142, 32, 153, 154},  // "  ä ë ï ö ü ÿ Ä . Ö Ü
    {134, 32, 32, 32, 32, 32, 143, 32, 32, 32},         // 0  å . . . . . Å
    {32, 145, 32, 32, 32, 32, 32, 32, 32, 32},          // a  . æ
    {32, 32, 32, 32, 32, 32, 32, 146, 32, 32},          // A  . . . . . . . Æ
};

// Cedilla, tilde and the cent sign.
constexpr std::string_view kCedillaRowKeys = ",~|";
constexpr std::string_view kCedillaColumnKeys = "cCnN";
constexpr uint8_t kCedillaTable[3][4] = {
    {135, 128, 32, 32},  // ,  ç Ç
    {32, 32, 164, 165},  // ~  . . ñ Ñ
    {155, 32, 32, 32},   // |  ¢
};

// Greek letters after an ampersand.
constexpr std::string_view kGreekKeys = "abdefFGmOpsStT";
constexpr uint8_t kGreekLetters[14] = {224, 225, 235, 238, 237, 232, 226,
                                       230, 234, 227, 229, 228, 231, 233};

// The IPA table, in the manual's order: vowels, consonants (capitals, digits and signs as in
// the usual ASCII spelling of IPA), the small letters (retroflex ones are the letter itself),
// the spacing modifier letters, and the combining diacritics and tie bar.
constexpr IpaComposition kIpaTable[] = {
    // Vowels.
    {'I', 0x026A},  // ɪ
    {'Y', 0x028F},  // ʏ
    {'1', 0x0268},  // ɨ
    {'}', 0x0289},  // ʉ
    {'M', 0x026F},  // ɯ
    {'U', 0x028A},  // ʊ
    {'E', 0x025B},  // ɛ
    {'2', 0x00F8},  // ø
    {'9', 0x0153},  // œ
    {'3', 0x025C},  // ɜ
    {'@', 0x0259},  // ə
    {'8', 0x0275},  // ɵ
    {'7', 0x0264},  // ɤ
    {'O', 0x0254},  // ɔ
    {'{', 0x00E6},  // æ
    {'6', 0x0250},  // ɐ
    {'A', 0x0251},  // ɑ
    {'Q', 0x0252},  // ɒ
    {'V', 0x028C},  // ʌ
    {'&', 0x0276},  // ɶ
    // Consonants.
    {'B', 0x03B2},  // β
    {'C', 0x00E7},  // ç
    {'D', 0x00F0},  // ð
    {'F', 0x0271},  // ɱ
    {'G', 0x0263},  // ɣ
    {'H', 0x0265},  // ɥ
    {'J', 0x0272},  // ɲ
    {'K', 0x026C},  // ɬ
    {'L', 0x028E},  // ʎ
    {'N', 0x014B},  // ŋ
    {'P', 0x028B},  // ʋ
    {'R', 0x0281},  // ʁ
    {'S', 0x0283},  // ʃ
    {'T', 0x03B8},  // θ
    {'W', 0x028D},  // ʍ
    {'X', 0x03C7},  // χ
    {'Z', 0x0292},  // ʒ
    {'?', 0x0294},  // ʔ
    {'4', 0x027E},  // ɾ
    {'5', 0x026B},  // ɫ
    {'g', 0x0261},  // ɡ
    {'r', 0x0279},  // ɹ
    {'p', 0x0278},  // ɸ
    {'c', 0x0255},  // ɕ
    {'y', 0x029D},  // ʝ
    {'t', 0x0288},  // ʈ
    {'d', 0x0256},  // ɖ
    {'n', 0x0273},  // ɳ
    {'s', 0x0282},  // ʂ
    {'z', 0x0290},  // ʐ
    {'l', 0x026D},  // ɭ
    // Modifier letters: aspirated, labialised, palatalised, ejective, long, half-long,
    // primary and secondary stress, rhotic.
    {'h', 0x02B0},   // ʰ
    {'w', 0x02B7},   // ʷ
    {'j', 0x02B2},   // ʲ
    {'\'', 0x02BC},  // ʼ
    {':', 0x02D0},   // ː
    {';', 0x02D1},   // ˑ
    {'"', 0x02C8},   // ˈ
    {'%', 0x02CC},   // ˌ
    {'`', 0x02DE},   // ˞
    // Combining marks: nasalised, voiceless, syllabic, dental, non-syllabic, advanced,
    // retracted, acute, grave, caron; the tie bar.
    {'~', 0x0303},   // ◌̃
    {'0', 0x0325},   // ◌̥
    {'=', 0x0329},   // ◌̩
    {'[', 0x032A},   // ◌̪
    {'^', 0x032F},   // ◌̯
    {'+', 0x031F},   // ◌̟
    {'-', 0x0320},   // ◌̠
    {'/', 0x0301},   // ◌́
    {'\\', 0x0300},  // ◌̀
    {'v', 0x030C},   // ◌̌
    {'_', 0x0361},   // ◌͡
};

// The same table indexed by the mnemonic, for the lookup of a key.
constexpr std::array<char32_t, 128> kIpaByMnemonic = [] {
  std::array<char32_t, 128> by_key{};
  for (const IpaComposition& c : kIpaTable)
    by_key[static_cast<unsigned char>(c.mnemonic)] = c.code_point;
  return by_key;
}();

}  // namespace

std::optional<uint8_t> ComposeCharacter(uint8_t before, uint8_t typed) {
  const char b = static_cast<char>(before);
  const char t = static_cast<char>(typed);

  const size_t accent_row = kAccentRowKeys.find(b);
  const size_t accent_column = kAccentColumnKeys.find(t);
  if (accent_row != std::string_view::npos && accent_column != std::string_view::npos &&
      kAccentTable[accent_row][accent_column] != ' ')
    return kAccentTable[accent_row][accent_column];

  const size_t cedilla_row = kCedillaRowKeys.find(b);
  const size_t cedilla_column = kCedillaColumnKeys.find(t);
  if (cedilla_row != std::string_view::npos && cedilla_column != std::string_view::npos &&
      kCedillaTable[cedilla_row][cedilla_column] != ' ')
    return kCedillaTable[cedilla_row][cedilla_column];

  if (b == '&') {
    const size_t greek = kGreekKeys.find(t);
    if (greek != std::string_view::npos) return kGreekLetters[greek];
  }
  return std::nullopt;
}

std::span<const IpaComposition> IpaCompositions() {
  return kIpaTable;
}

std::optional<Char> ComposeIpa(Char mnemonic) {
  if (mnemonic >= kIpaByMnemonic.size() || kIpaByMnemonic[mnemonic] == 0) return std::nullopt;
  return CharFromCodePoint(kIpaByMnemonic[mnemonic]);
}

std::optional<Char> ComposeIpaKey(const Key& key) {
  if (key.Extended() || key.pasted) return std::nullopt;
  return ComposeIpa(key.code);
}

}  // namespace ravek
