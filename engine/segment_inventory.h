// The segment inventory: the feature matrix (features, phonemes with their vectors, the
// name and vector orders and the first-letter index) and the symbol half (atoms and
// abbreviations with their letter index and the expansion store). One object of fixed
// capacity lives in the workbench for the whole run; it is cleared, never freed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text.h"

namespace ravek {

struct Workbench;

constexpr int kMaxFeatures = 24;
constexpr int kMaxPhonemes = 60;
constexpr int kMaxSymbols = 100;
constexpr int kMaxExpansions = 45;
constexpr int kExpansionCapacity = 100;
constexpr int kSymbolNameCapacity = 15;
constexpr int kFeatureNameCapacity = 4;
constexpr int kPhonemeNameCapacity = 3;

// Three bytes, byte 1 first (index 0 here): feature k is bit 0x80 >> ((k - 1) mod 8) of
// byte (k - 1) div 8 + 1. A set bit means "+".
using FeatureVector = std::array<uint8_t, 3>;

// The byte (1..3) and bit of feature k (1..24).
constexpr uint8_t FeatureByteNumber(int k) {
  return static_cast<uint8_t>((k - 1) / 8 + 1);
}
constexpr uint8_t FeatureBitMask(int k) {
  return static_cast<uint8_t>(0x80u >> ((k - 1) % 8));
}

struct FeatureEntry {
  Text Name;  // 1 to 4 characters
  uint8_t ByteNumber = 0;
  uint8_t BitMask = 0;
};

struct PhonemeEntry {
  Text Name;  // 1 to 3 characters
  FeatureVector Vector{};
  std::array<char, kMaxFeatures> Signs{};  // '+' or '-' per feature position (index k - 1)
};

// An atom (ExpansionNumber 0) or an abbreviation (ExpansionNumber 1..45).
struct SymbolEntry {
  Text Name;  // up to 15 characters
  uint8_t ExpansionNumber = 0;
  // For an atom: its number, given in order of definition and never changed while the
  // table lives. Texts carry this number after the character code 1, so that an encoded
  // atom keeps meaning the same atom when later definitions shift the sorted table.
  uint8_t AtomNumber = 0;
};

// Symbols sorted by name ascending (positions 1..Count), with the letter index: Letters
// holds the distinct first characters in ascending order; First[j] and Last[j] (j 1-based,
// for Letters[j - 1]) are the first and last table positions of names with that letter.
struct SymbolTable {
  std::array<SymbolEntry, kMaxSymbols + 1> Entries{};  // 1..100 used
  uint8_t Count = 0;
  Text Letters;
  std::array<uint8_t, kMaxSymbols + 1> First{};
  std::array<uint8_t, kMaxSymbols + 1> Last{};
  // Atom number -> table position (0 when no such atom); AtomCount atoms defined so far.
  std::array<uint8_t, kMaxSymbols + 1> AtomPosition{};
  uint8_t AtomCount = 0;
};

// Expansion texts numbered 1..Count in order of storage.
struct ExpansionStore {
  std::array<Text, kMaxExpansions + 1> Texts{};  // 1..45 used
  uint8_t Count = 0;
};

struct SegmentInventory {
  // Matrix half. Tables are 1-based; index 0 is unused.
  std::array<FeatureEntry, kMaxFeatures + 1> Features{};
  std::array<PhonemeEntry, kMaxPhonemes + 1> Phonemes{};
  uint8_t FeatureCount = 0;  // a matrix is present when this is not 0
  uint8_t PhonemeCount = 0;
  uint8_t VectorBytes = 1;      // 1, 2 or 3
  uint8_t NameColumnWidth = 1;  // longest phoneme name + 1
  // Positions 1..PhonemeCount hold phoneme numbers.
  std::array<uint8_t, kMaxPhonemes + 1> NameOrder{};
  std::array<uint8_t, kMaxPhonemes + 1> VectorOrder{};
  // First-letter index of the phoneme names: Letters in descending byte order, LetterTop[j]
  // (j 1-based, for Letters[j - 1]) the highest NameOrder position with that first letter.
  Text Letters;
  std::array<uint8_t, kMaxPhonemes + 1> LetterTop{};
  // For a code page character: j of its entry in Letters, or 0. The lookup of every segment
  // of a form starts here.
  std::array<uint8_t, 256> CodePageLetter{};
  bool MatrixLoaded = false;
  // Changes whenever the matrix half may have changed: every clear, load, rebuilt order or
  // letter index and every pass through the matrix editor moves it on. What is worked out
  // from the phonemes and kept between derivations holds while this stays the same.
  uint64_t MatrixVersion = 1;

  // Symbol half.
  SymbolTable Symbols;
  ExpansionStore Expansions;

  // "No Matrix Loaded -- Compiled as String" has been shown since the last clear.
  bool CompiledAsString = false;
  // The exit sequence asks the matrix editor for its save-at-exit mode.
  bool ExitSave = false;
};

// Empties the matrix half (counts, phoneme entries, CompiledAsString, MatrixLoaded) and sets
// MatrixFileName empty and the two newest message-history entries to 82.
void ClearInventory(Workbench& wb);
// Empties the symbol half: counts 0, table, letter index and expansions zeroed.
void ClearSymbols(SegmentInventory& inv);

// Vectors from Signs, ByteNumber/BitMask from positions, NameOrder and VectorOrder anew.
void RebuildOrders(SegmentInventory& inv);
// Insert phoneme i into the sorted first i - 1 entries of the order.
void InsertByName(SegmentInventory& inv, int i);
void InsertByVector(SegmentInventory& inv, int i);
bool VectorLess(const FeatureVector& a, const FeatureVector& b);
// LetterIndex from NameOrder.
void BuildLetterIndex(SegmentInventory& inv);
// VectorBytes from FeatureCount.
uint8_t VectorBytesFor(int feature_count);

// Stores an expansion text (cut to 100): its new number, or 0 after message 8.
int AddExpansion(Workbench& wb, TextView text);
// Stores a symbol; false when refused (message 57 for a redefinition, 7 when full).
bool AddSymbol(Workbench& wb, TextView name, int expansion_number);

// The symbol whose whole name starts the text (longest first): its table position, or 0.
int FindSymbolAtStart(const SegmentInventory& inv, TextView text);
// The name of atom number n (as written after code 1 in texts); empty when unknown.
Text AtomName(const SegmentInventory& inv, uint8_t atom_number);
// The phoneme whose name equals the text exactly, or 0 (uses the letter index).
int FindPhonemeByName(const SegmentInventory& inv, TextView name);

// Builds a whole matrix in the inventory from feature names and phonemes given as
// (name, signs) with one '+' or '-' per feature, as a load would leave it: vectors,
// orders, letter index, VectorBytes, NameColumnWidth, MatrixLoaded. Used by tests and
// tools that need an inventory without a matrix file. Names and counts beyond the
// capacities are cut.
// Names may be given as program text or as code page 437 bytes.
struct PhonemeSpec {
  Text name;
  std::string signs;
  PhonemeSpec() = default;
  PhonemeSpec(Text n, std::string s) : name(std::move(n)), signs(std::move(s)) {}
  PhonemeSpec(std::string_view cp437, std::string s)
      : name(TextFromCp437(cp437)), signs(std::move(s)) {}
};
void SetUpMatrix(SegmentInventory& inv, const std::vector<std::string>& features,
                 const std::vector<PhonemeSpec>& phonemes);
// The same with feature names in program text.
void SetUpTextMatrix(SegmentInventory& inv, const std::vector<Text>& features,
                     const std::vector<PhonemeSpec>& phonemes);

}  // namespace ravek
