// The three composition tables and their lookup.
#include "console/compose.h"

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

}  // namespace ravek
