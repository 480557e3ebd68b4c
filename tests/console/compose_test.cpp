// Composition of two keystrokes: every entry of the three tables, and nothing else. The IPA
// table after the composing key: the manual lists exactly what the function gives, every
// result is an IPA character in normal form, and no other key gives anything.
#include "console/compose.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/unicode.h"
#include "support/harness.h"

namespace ravek {
namespace {

using testing::Cp437;

struct Composition {
  char before;
  char typed;
  const char* result;  // UTF-8 glyph of the composed code page 437 letter
};

// Written from the glyphs, so the byte values in the tables are checked independently.
const Composition kCompositions[] = {
    // Accents.
    {'\'', 'a', "á"},
    {'\'', 'e', "é"},
    {'\'', 'i', "í"},
    {'\'', 'o', "ó"},
    {'\'', 'u', "ú"},
    {'\'', 'E', "É"},
    {'`', 'a', "à"},
    {'`', 'e', "è"},
    {'`', 'i', "ì"},
    {'`', 'o', "ò"},
    {'`', 'u', "ù"},
    {'^', 'a', "â"},
    {'^', 'e', "ê"},
    {'^', 'i', "î"},
    {'^', 'o', "ô"},
    {'^', 'u', "û"},
    {'"', 'a', "ä"},
    {'"', 'e', "ë"},
    {'"', 'i', "ï"},
    {'"', 'o', "ö"},
    {'"', 'u', "ü"},
    {'"', 'y', "ÿ"},
    {'"', 'A', "Ä"},
    {'"', 'O', "Ö"},
    {'"', 'U', "Ü"},
    {'0', 'a', "å"},
    {'0', 'A', "Å"},
    {'a', 'e', "æ"},
    {'A', 'E', "Æ"},
    // Cedilla, tilde, cent.
    {',', 'c', "ç"},
    {',', 'C', "Ç"},
    {'~', 'n', "ñ"},
    {'~', 'N', "Ñ"},
    {'|', 'c', "¢"},
    // Greek.
    {'&', 'a', "α"},
    {'&', 'b', "ß"},
    {'&', 'd', "δ"},
    {'&', 'e', "ε"},
    {'&', 'f', "φ"},
    {'&', 'F', "Φ"},
    {'&', 'G', "Γ"},
    {'&', 'm', "µ"},
    {'&', 'O', "Ω"},
    {'&', 'p', "π"},
    {'&', 's', "σ"},
    {'&', 'S', "Σ"},
    {'&', 't', "τ"},
    {'&', 'T', "Θ"},
};

TEST(ComposeCharacter, EveryTableEntryComposes) {
  for (const auto& c : kCompositions) {
    const std::string expected = Cp437(c.result);
    ASSERT_EQ(expected.size(), 1u) << c.result;
    auto got = ComposeCharacter(static_cast<uint8_t>(c.before), static_cast<uint8_t>(c.typed));
    ASSERT_TRUE(got.has_value()) << c.before << c.typed;
    EXPECT_EQ(*got, static_cast<uint8_t>(expected[0])) << c.before << c.typed;
  }
}

TEST(ComposeCharacter, NoOtherPairComposes) {
  std::map<std::pair<uint8_t, uint8_t>, bool> listed;
  for (const auto& c : kCompositions)
    listed[{static_cast<uint8_t>(c.before), static_cast<uint8_t>(c.typed)}] = true;
  std::string unexpected;
  for (int b = 0; b < 256; ++b)
    for (int t = 0; t < 256; ++t)
      if (ComposeCharacter(b, t) && !listed.count({b, t}))
        unexpected += std::to_string(b) + "+" + std::to_string(t) + " ";
  EXPECT_EQ(unexpected, "");
}

TEST(ComposeCharacter, BlankEntriesAndNearMissesDoNotCompose) {
  const std::pair<char, char> kNone[] = {
      {'\'', 'y'}, {'\'', 'A'}, {'\'', 'O'}, {'`', 'E'}, {'^', 'y'}, {'"', 'E'},
      {'0', 'e'},  {'a', 'a'},  {'A', 'e'},  {'a', 'E'}, {'e', 'a'}, {',', 'n'},
      {'~', 'c'},  {'|', 'C'},  {'|', 'n'},  {'&', 'c'}, {'&', 'A'}, {'&', 'P'},
      {'&', '&'},  {'e', '\''}, {' ', 'e'},  {'@', 't'},
  };
  for (auto [before, typed] : kNone)
    EXPECT_FALSE(ComposeCharacter(static_cast<uint8_t>(before), static_cast<uint8_t>(typed)))
        << before << typed;
  // A composed letter does not compose further, and is no accent key itself.
  EXPECT_FALSE(ComposeCharacter(130, 'e'));
  EXPECT_FALSE(ComposeCharacter('&', 130));
}

// The IPA table of the manual's section 8.2: the table rows that follow the comment naming
// it, each "label:  K¤G¤¤¤K¤G..." (K the key, G the character, a mark written on a dotted
// circle).
std::vector<std::pair<char, char32_t>> ManualIpaTable() {
  std::ifstream in(std::string(RAVEK_SOURCE_DIR) + "/docs/ravek.src", std::ios::binary);
  std::vector<std::pair<char, char32_t>> table;
  std::string line;
  bool in_table = false;
  const std::string kNoBreak = "\u00a4", kCircle = "\u25cc";
  while (std::getline(in, line)) {
    if (line.rfind(";; The IPA composition table", 0) == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    if (line.empty() || line[0] != '|') break;
    // The cells start after the label's run of blanks (or the continuation row's indent).
    size_t at = line.find("  ", 3);
    at = line.find_first_not_of(' ', at);
    const std::string cells = line.substr(at) + kNoBreak + kNoBreak + kNoBreak;
    size_t pos = 0;
    while (pos < cells.size()) {
      const size_t end = cells.find(kNoBreak + kNoBreak + kNoBreak, pos);
      std::string cell = cells.substr(pos, end - pos);
      pos = end + 3 * kNoBreak.size();
      EXPECT_EQ(cell.substr(1, kNoBreak.size()), kNoBreak) << line;
      std::string glyph = cell.substr(1 + kNoBreak.size());
      if (glyph.rfind(kCircle, 0) == 0) glyph.erase(0, kCircle.size());
      const Utf8Char u = DecodeUtf8(glyph);
      EXPECT_EQ(u.status, Utf8Char::kOk) << cell;
      EXPECT_EQ(u.length, glyph.size()) << "one character per cell: " << cell;
      table.emplace_back(cell[0], u.code_point);
    }
  }
  return table;
}

std::string Label(char key, char32_t cp) {
  return std::string(1, key) + " " + CodePointLabel(cp);
}

TEST(ComposeIpa, TheManualListsExactlyTheTable) {
  const auto manual = ManualIpaTable();
  ASSERT_FALSE(manual.empty()) << "no IPA table in docs/ravek.src section 8.2";
  std::vector<std::string> listed, built;
  for (auto [key, cp] : manual) listed.push_back(Label(key, cp));
  for (const IpaComposition& c : IpaCompositions())
    built.push_back(Label(c.mnemonic, c.code_point));
  EXPECT_EQ(listed, built);
  // The key gives the listed character, as the program holds it when it is typed directly.
  for (auto [key, cp] : manual) {
    auto got = ComposeIpa(static_cast<Char>(key));
    ASSERT_TRUE(got.has_value()) << key;
    EXPECT_EQ(*got, CharFromCodePoint(cp)) << Label(key, cp);
  }
}

TEST(ComposeIpa, EachKeyAndEachCharacterOnce) {
  std::set<char> keys;
  std::set<char32_t> characters;
  for (const IpaComposition& c : IpaCompositions()) {
    EXPECT_TRUE(c.mnemonic > ' ' && c.mnemonic < 127) << "not a printable key: " << int(c.mnemonic);
    EXPECT_TRUE(keys.insert(c.mnemonic).second) << "key twice: " << c.mnemonic;
    EXPECT_TRUE(characters.insert(c.code_point).second)
        << "character twice: " << CodePointLabel(c.code_point);
  }
}

// The blocks the IPA draws on, and the few letters it takes from Latin-1, Latin Extended-A and
// Greek. A mark belongs to the combining block and nothing else is a mark.
TEST(ComposeIpa, EveryResultIsAnIpaCharacterInNormalForm) {
  const std::set<char32_t> kBorrowed = {0x00E6, 0x00E7, 0x00F0, 0x00F8, 0x0153,
                                        0x014B, 0x03B2, 0x03B8, 0x03C7};
  for (const IpaComposition& c : IpaCompositions()) {
    const char32_t cp = c.code_point;
    const bool ipa = cp >= 0x0250 && cp <= 0x02AF;
    const bool modifier = cp >= 0x02B0 && cp <= 0x02FF;
    const bool combining = cp >= 0x0300 && cp <= 0x036F;
    EXPECT_TRUE(ipa || modifier || combining || kBorrowed.count(cp)) << Label(c.mnemonic, cp);
    EXPECT_EQ(IsCombiningMark(cp), combining) << Label(c.mnemonic, cp);
    std::string utf8;
    AppendUtf8(utf8, cp);
    EXPECT_EQ(NormalizeNfc(utf8), utf8) << Label(c.mnemonic, cp);
  }
}

TEST(ComposeIpa, KeysOutsideTheTableGiveNothing) {
  std::set<Char> listed;
  for (const IpaComposition& c : IpaCompositions()) listed.insert(static_cast<Char>(c.mnemonic));
  std::string unexpected;
  for (Char k = 0; k < 0x400; ++k)
    if (ComposeIpa(k).has_value() != (listed.count(k) > 0)) unexpected += std::to_string(k) + " ";
  const Char kBeyond[] = {0x014B, kMovedLatin1 + 0xF0, kMovedLatin1 + 0x7F, 0x10FFFF, 0xFFFFFFFF};
  for (Char k : kBeyond)
    if (ComposeIpa(k)) unexpected += std::to_string(k) + " ";
  EXPECT_EQ(unexpected, "");
  // Space, the letters typed as themselves in IPA, and the composed letters stay out.
  for (char k : {' ', 'a', 'b', 'e', 'i', 'k', 'm', 'o', 'u', 'x', '|', '#', '<', '>'})
    EXPECT_FALSE(ComposeIpa(static_cast<Char>(k))) << k;
}

}  // namespace
}  // namespace ravek
