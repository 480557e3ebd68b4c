// The segment inventory: feature bits, the name and vector orders, the first-letter index,
// clearing, and what the symbol half refuses.
#include <gtest/gtest.h>

#include "engine/segment_inventory.h"
#include "engine/symbols.h"
#include "rules_fixture.h"

namespace ravek::testing {
namespace {

// Builds small feature matrices and compares what is derived from them with worked values: plus
// and minus signs become bit vectors, names and vectors become sorted lists of phoneme numbers,
// and the lookups search by name. The plain tests fill a local inventory through SetUpMatrix; the
// fixture tests call WithMatrix and then Enter, because they also need defined symbols. Phonemes,
// features and order entries count from 1, so Order skips slot 0, and a lookup result of 0 means
// no phoneme.
std::vector<int> Order(const std::array<uint8_t, kMaxPhonemes + 1>& order, int count) {
  return std::vector<int>(order.begin() + 1, order.begin() + 1 + count);
}

std::vector<std::string> Features(int n) {
  std::vector<std::string> f;
  for (int i = 1; i <= n; ++i) f.push_back("f" + std::to_string(i));
  return f;
}

TEST(Inventory, FeatureBitsAndVectorBytes) {
  struct Case {
    int features;
    int vector_bytes;
  } cases[] = {{1, 1}, {8, 1}, {9, 2}, {16, 2}, {17, 3}, {24, 3}};
  for (const Case& c : cases) {
    SegmentInventory inv;
    SetUpMatrix(inv, Features(c.features), {{"a", std::string(c.features, '+')}});
    EXPECT_EQ(inv.VectorBytes, c.vector_bytes) << c.features;
    for (int k = 1; k <= c.features; ++k) {
      // Bytes count from 1 and bits fill from the high end: feature 9 gives 8 / 8 + 1 = byte 2
      // with mask 0x80 >> 0, and feature 8 gives byte 1 with mask 0x80 >> 7 = 0x01.
      EXPECT_EQ(inv.Features[k].ByteNumber, (k - 1) / 8 + 1);
      EXPECT_EQ(inv.Features[k].BitMask, 0x80 >> ((k - 1) % 8));
    }
  }
  EXPECT_EQ(FeatureByteNumber(9), 2);
  EXPECT_EQ(FeatureBitMask(9), 0x80);
  EXPECT_EQ(FeatureByteNumber(24), 3);
  EXPECT_EQ(FeatureBitMask(24), 0x01);
  EXPECT_EQ(FeatureBitMask(8), 0x01);
}

TEST(Inventory, VectorsFromSigns) {
  SegmentInventory inv;
  std::string signs(24, '-');
  // The string counts from 0, so these are features 1, 9 and 24: the top bit of bytes 1 and 2 and
  // the lowest bit of byte 3.
  signs[0] = signs[8] = signs[23] = '+';
  SetUpMatrix(inv, Features(24), {{"a", signs}});
  EXPECT_EQ(inv.Phonemes[1].Vector, (FeatureVector{0x80, 0x80, 0x01}));
  // Positions above the feature count read "-" and give no bits.
  SetUpMatrix(inv, Features(3), {{"a", "+-++++"}});
  EXPECT_EQ(inv.Phonemes[1].Vector, (FeatureVector{0xa0, 0, 0}));
  EXPECT_EQ(inv.Phonemes[1].Signs[3], '-');
}

// LetterTop holds places in NameOrder, not phoneme numbers, and Letters runs downwards while the
// names run upwards. For a, b, ba the last name in b stands at place 3 and the last in a at place
// 1, hence "ba" with {3, 1}.
TEST(Inventory, NameOrderAndLetterIndex) {
  struct Case {
    std::vector<std::string> names;
    std::vector<int> name_order;
    std::string letters;
    std::vector<int> letter_top;
  } cases[] = {
      {{"t", "th", "ts"}, {1, 2, 3}, "t", {3}},
      {{"a", "b", "ba"}, {1, 2, 3}, "ba", {3, 1}},
      {{"ts", "t", "th"}, {2, 3, 1}, "t", {3}},
      {{"b", "a", "a"}, {3, 2, 1}, "ba", {3, 2}},  // a new equal name goes first
  };
  for (const Case& c : cases) {
    SegmentInventory inv;
    std::vector<PhonemeSpec> ph;
    for (const std::string& n : c.names) ph.push_back({n, "+"});
    SetUpMatrix(inv, Features(1), ph);
    int p = static_cast<int>(c.names.size());
    EXPECT_EQ(Order(inv.NameOrder, p), c.name_order) << c.names[0];
    EXPECT_EQ(S(inv.Letters), c.letters);
    EXPECT_EQ(std::vector<int>(inv.LetterTop.begin() + 1,
                               inv.LetterTop.begin() + 1 + static_cast<int>(c.letters.size())),
              c.letter_top);
  }
}

TEST(Inventory, LookupByNameFindsTheLongest) {
  SegmentInventory inv;
  SetUpMatrix(inv, Features(1), {{"t", "+"}, {"th", "-"}, {"ts", "+"}});
  struct Case {
    const char* text;
    int phoneme;
  } cases[] = {{"tsa", 3}, {"ta", 1}, {"thus", 2}, {"x", 0}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(PhonemeAtStart(inv, T(c.text)), c.phoneme) << c.text;
  // Unlike PhonemeAtStart, this needs the whole text to be the name, so "tha" finds nothing
  // although it begins with "th".
  EXPECT_EQ(FindPhonemeByName(inv, U"th"), 2);
  EXPECT_EQ(FindPhonemeByName(inv, U"tha"), 0);
}

TEST(Inventory, VectorOrder) {
  SegmentInventory inv;
  // b and d have identical vectors: the higher number stands first.
  SetUpMatrix(inv, Features(9),
              {{"a", "+--------"}, {"b", "-+-------"}, {"c", "--------+"}, {"d", "-+-------"}});
  // The first bytes are 0x80 for a, 0x40 for b and d, and 0 for c, so ascending order is c, d, b,
  // a.
  EXPECT_EQ(Order(inv.VectorOrder, 4), (std::vector<int>{3, 4, 2, 1}));
  EXPECT_TRUE(VectorLess({0, 0, 1}, {0, 1, 0}));
  EXPECT_TRUE(VectorLess({0x7f, 0xff, 0xff}, {0x80, 0, 0}));
  EXPECT_FALSE(VectorLess({1, 2, 3}, {1, 2, 3}));
  EXPECT_FALSE(VectorLess({0, 0, 2}, {0, 0, 1}));
}

TEST(Inventory, NameColumnWidth) {
  SegmentInventory inv;
  SetUpMatrix(inv, Features(1), {{"a", "+"}});
  EXPECT_EQ(inv.NameColumnWidth, 2);
  SetUpMatrix(inv, Features(1), {{"a", "+"}, {"ts", "+"}, {"dzh", "+"}, {"b", "+"}});
  // The width is the longest name plus one, 3 + 1 for "dzh", wherever that name stands in the
  // list.
  EXPECT_EQ(inv.NameColumnWidth, 4);
}

TEST(Inventory, RebuildOrdersAfterEditingSigns) {
  SegmentInventory inv;
  SetUpMatrix(inv, Features(2), {{"a", "+-"}, {"b", "-+"}});
  EXPECT_EQ(Order(inv.VectorOrder, 2), (std::vector<int>{2, 1}));
  inv.Phonemes[1].Signs[0] = '-';
  inv.Phonemes[1].Signs[1] = '-';
  // Vectors are derived from the signs, so an edit of the signs needs this call. Here a drops from
  // 0x80 to 0 and moves ahead of b, which stays at 0x40.
  RebuildOrders(inv);
  EXPECT_EQ(inv.Phonemes[1].Vector, (FeatureVector{0, 0, 0}));
  EXPECT_EQ(Order(inv.VectorOrder, 2), (std::vector<int>{1, 2}));
}

TEST_F(RulesTest, ClearInventoryEmptiesTheMatrixOnly) {
  WithMatrix();
  ASSERT_TRUE(Enter("][ kp =#"));
  s.in.state.MatrixFileName = "FEAT.MAX";
  s.in.inventory.CompiledAsString = true;
  s.in.state.MessageHistory = {1, 2, 3};
  ClearInventory(s.in);
  const SegmentInventory& inv = s.in.inventory;
  EXPECT_EQ(inv.FeatureCount, 0);
  EXPECT_EQ(inv.PhonemeCount, 0);
  EXPECT_FALSE(inv.CompiledAsString);
  EXPECT_FALSE(inv.MatrixLoaded);
  EXPECT_EQ(s.in.state.MatrixFileName, "");
  EXPECT_EQ(s.in.state.MessageHistory, (std::array<uint8_t, 3>{82, 82, 3}));
  for (int i = 1; i <= kMaxPhonemes; ++i) {
    EXPECT_TRUE(inv.Phonemes[i].Name.empty());
    // A cleared sign is the zero byte, not '-', so an empty slot differs from a phoneme with a
    // minus.
    EXPECT_EQ(inv.Phonemes[i].Signs[0], 0);
  }
  // Atoms and abbreviations stay defined.
  EXPECT_EQ(inv.Symbols.Count, 1);
  EXPECT_EQ(S(AtomName(inv, 1)), "kp");
  EXPECT_EQ(PhonemeAtStart(inv, U"a"), 0);
}

TEST_F(RulesTest, RefusedSymbolLeavesTheTableAsItWas) {
  WithMatrix();
  ASSERT_TRUE(Enter("][ kp gb =#"));
  // This is a copy, while now refers to the live table, so a name partly entered before its
  // refusal would show as a difference.
  SymbolTable before = s.in.inventory.Symbols;
  for (std::string_view name : {"kp", "th", "a"}) {
    EXPECT_FALSE(AddSymbol(s.in, T(name), 0)) << name;
    const SymbolTable& now = s.in.inventory.Symbols;
    EXPECT_EQ(now.Count, before.Count);
    EXPECT_EQ(now.Letters, before.Letters);
    EXPECT_EQ(now.AtomCount, before.AtomCount);
    for (int i = 1; i <= now.Count; ++i) EXPECT_EQ(now.Entries[i].Name, before.Entries[i].Name);
  }
}

}  // namespace
}  // namespace ravek::testing
