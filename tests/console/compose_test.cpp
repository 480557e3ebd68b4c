// Composition of two keystrokes: every entry of the three tables, and nothing else.
#include "console/compose.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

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

}  // namespace
}  // namespace ravek
