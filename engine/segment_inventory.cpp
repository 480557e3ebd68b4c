// The segment inventory: clearing, the name and vector orders of the phonemes, the
// first-letter index, and the storing of atoms and abbreviations with their letter index.
#include "engine/segment_inventory.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/symbols.h"
#include "engine/workbench.h"

namespace ravek {

// Keeps the phoneme matrix and the symbol table sorted, so that a lookup can find the longest name
// at the front of a text. A matrix passes from signs to vectors, then into the name and vector
// orders, and last into the first-letter index, which is read from the name order and must follow
// it. Symbols are inserted one by one into a sorted table, whose letter index is rebuilt after
// every insertion. Table positions start at 1, which leaves 0 free to mean "none".
void ClearInventory(Workbench& wb) {
  SegmentInventory& inv = wb.inventory;
  ++inv.MatrixVersion;
  inv.FeatureCount = 0;
  inv.PhonemeCount = 0;
  inv.CompiledAsString = false;
  inv.MatrixLoaded = false;
  for (PhonemeEntry& p : inv.Phonemes) p = PhonemeEntry{};
  wb.State().MatrixFileName.clear();
  wb.State().MessageHistory[0] = 82;
  wb.State().MessageHistory[1] = 82;
}

// AtomCount goes back to 0 with the table, so atom numbers start again at 1 and a code written
// into a text before the clear no longer stands for its old atom.
void ClearSymbols(SegmentInventory& inv) {
  inv.Symbols = SymbolTable{};
  inv.Expansions = ExpansionStore{};
}

uint8_t VectorBytesFor(int feature_count) {
  if (feature_count <= 8) return 1;
  if (feature_count <= 16) return 2;
  return 3;
}

// Byte 1 decides first, so feature 1 weighs most: a phoneme with "+" there sorts after every
// phoneme with "-". Equal vectors give false both ways, as a strict order must.
bool VectorLess(const FeatureVector& a, const FeatureVector& b) {
  for (int k = 0; k < 3; ++k) {
    if (a[k] < b[k]) return true;
    if (a[k] > b[k]) return false;
  }
  return false;
}

namespace {

// Byte-string order: the first differing byte decides; a prefix is smaller.
bool NameLess(TextView a, TextView b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<Char>(a[i]);
    auto y = static_cast<Char>(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// Inserts i into the sorted first i - 1 entries of order; a new entry goes before every
// entry it is not greater than.
template <typename Less>
void InsertInto(std::array<uint8_t, kMaxPhonemes + 1>& order, int i, Less less) {
  if (i < 1 || i > kMaxPhonemes) return;
  order[i] = static_cast<uint8_t>(i);
  int pos = 1;
  while (pos < i && less(order[pos], i)) ++pos;
  if (pos < i) {
    // Moves entries up from the top end, so that none is overwritten before it has been copied.
    // With order 2, 1 and phoneme 3 belonging at position 2, the result is 2, 3, 1.
    for (int k = i - 1; k >= pos; --k) order[k + 1] = order[k];
    order[pos] = static_cast<uint8_t>(i);
  }
}

// Relies on Entries being sorted, so that names with one first letter are neighbours. For "ab",
// "ac", "ba" Letters becomes "ab", First holds 1 and 3, and Last holds 2 and 3.
void RebuildSymbolLetterIndex(SymbolTable& t) {
  t.Letters.clear();
  t.First.fill(0);
  t.Last.fill(0);
  for (int pos = 1; pos <= t.Count; ++pos) {
    const Text& name = t.Entries[pos].Name;
    Char c = name.empty() ? '\0' : name[0];
    if (t.Letters.empty() || t.Letters.back() != c) {
      t.Letters.push_back(c);
      t.First[t.Letters.size()] = static_cast<uint8_t>(pos);
    }
    t.Last[t.Letters.size()] = static_cast<uint8_t>(pos);
  }
  // An insertion shifts the positions behind it while atom numbers stay, so this map has to be
  // worked out anew each time.
  t.AtomPosition.fill(0);
  for (int pos = 1; pos <= t.Count; ++pos) {
    const SymbolEntry& e = t.Entries[pos];
    if (e.ExpansionNumber == 0 && e.AtomNumber != 0)
      t.AtomPosition[e.AtomNumber] = static_cast<uint8_t>(pos);
  }
}

}  // namespace

void InsertByName(SegmentInventory& inv, int i) {
  ++inv.MatrixVersion;
  InsertInto(inv.NameOrder, i,
             [&](int a, int b) { return NameLess(inv.Phonemes[a].Name, inv.Phonemes[b].Name); });
}

void InsertByVector(SegmentInventory& inv, int i) {
  ++inv.MatrixVersion;
  InsertInto(inv.VectorOrder, i, [&](int a, int b) {
    return VectorLess(inv.Phonemes[a].Vector, inv.Phonemes[b].Vector);
  });
}

// Phonemes are inserted in rising number because each insertion expects the earlier ones to be
// sorted already. The vector of a phoneme must be complete before InsertByVector compares it. A
// "+" for feature 10, for instance, sets bit 0x40 of byte 2.
void RebuildOrders(SegmentInventory& inv) {
  ++inv.MatrixVersion;
  int f = std::min<int>(inv.FeatureCount, kMaxFeatures);
  int p = std::min<int>(inv.PhonemeCount, kMaxPhonemes);
  for (int i = 1; i <= p; ++i) {
    PhonemeEntry& ph = inv.Phonemes[i];
    ph.Vector = FeatureVector{};
    for (int k = 1; k <= f; ++k)
      if (ph.Signs[k - 1] == '+') ph.Vector[FeatureByteNumber(k) - 1] |= FeatureBitMask(k);
    for (int k = 1; k <= f; ++k) {
      inv.Features[k].ByteNumber = FeatureByteNumber(k);
      inv.Features[k].BitMask = FeatureBitMask(k);
    }
    InsertByName(inv, i);
    InsertByVector(inv, i);
  }
}

void BuildLetterIndex(SegmentInventory& inv) {
  ++inv.MatrixVersion;
  inv.Letters.clear();
  inv.LetterTop.fill(0);
  inv.CodePageLetter.fill(0);
  int p = std::min<int>(inv.PhonemeCount, kMaxPhonemes);
  // Going down from the top, the first name met with a letter sits at that letter's highest
  // position. Names "a", "b", "ba" give Letters "ba" with LetterTop 3 and 1.
  for (int pos = p; pos >= 1; --pos) {
    const Text& name = inv.Phonemes[inv.NameOrder[pos]].Name;
    Char c = name.empty() ? '\0' : name[0];
    if (inv.Letters.empty() || inv.Letters.back() != c) {
      inv.Letters.push_back(c);
      inv.LetterTop[inv.Letters.size()] = static_cast<uint8_t>(pos);
      // Characters from 256 up have no slot in this table; PhonemeAtStart searches Letters for
      // them instead.
      if (c < 256 && inv.CodePageLetter[c] == 0)
        inv.CodePageLetter[c] = static_cast<uint8_t>(inv.Letters.size());
    }
  }
}

int AddExpansion(Workbench& wb, TextView text) {
  ExpansionStore& store = wb.inventory.Expansions;
  if (store.Count >= kMaxExpansions) {
    Report(wb, 8);
    return 0;
  }
  ++store.Count;
  store.Texts[store.Count] = Text(text.substr(0, kExpansionCapacity));
  return store.Count;
}

bool AddSymbol(Workbench& wb, TextView name_in, int expansion_number) {
  SegmentInventory& inv = wb.inventory;
  SymbolTable& t = inv.Symbols;
  Text name(name_in.substr(0, kSymbolNameCapacity));

  // The name of a phoneme cannot be redefined.
  Text probe = name;
  // The lookup may strip a leading blank from its argument, hence the copy. It returns the longest
  // phoneme that fits, so a phoneme equal to the whole name cannot be hidden by a shorter one.
  int p = FindPhonemeAtStart(wb, probe);
  if (p > 0 && inv.Phonemes[p].Name == name) {
    ReportWith(wb, 57, U"Phoneme: " + name);
    return false;
  }

  // Called only after the checks have passed, so a refused definition uses up no atom number.
  // Abbreviations get 0.
  auto atom_number = [&]() -> uint8_t {
    if (expansion_number != 0) return 0;
    return ++t.AtomCount;
  };

  if (t.Count == 0) {
    t.Entries[1] = SymbolEntry{name, static_cast<uint8_t>(expansion_number), 0};
    t.Entries[1].AtomNumber = atom_number();
    t.Count = 1;
    RebuildSymbolLetterIndex(t);
    return true;
  }
  if (t.Count >= kMaxSymbols) {
    Report(wb, 7);
    return false;
  }
  int new_count = t.Count + 1;
  int pos = 1;
  while (pos < new_count && NameLess(t.Entries[pos].Name, name)) ++pos;
  if (pos <= t.Count && t.Entries[pos].Name == name) {
    ReportWith(wb, 57, (t.Entries[pos].ExpansionNumber == 0 ? U"Atom: " : U"Abbrev.: ") + name);
    return false;
  }
  for (int k = t.Count; k >= pos; --k) t.Entries[k + 1] = t.Entries[k];
  t.Entries[pos] = SymbolEntry{name, static_cast<uint8_t>(expansion_number), 0};
  t.Entries[pos].AtomNumber = atom_number();
  t.Count = static_cast<uint8_t>(new_count);
  RebuildSymbolLetterIndex(t);
  return true;
}

int FindSymbolAtStart(const SegmentInventory& inv, TextView text) {
  const SymbolTable& t = inv.Symbols;
  if (text.empty() || t.Count == 0) return 0;
  size_t k = t.Letters.find(text[0]);
  if (k == Text::npos) return 0;
  // A name sorts before its own extensions, so walking down tries the longer ones first: with "ab"
  // and "abc" defined, the text "abcd" finds "abc".
  for (int pos = t.Last[k + 1]; pos >= t.First[k + 1] && pos >= 1; --pos) {
    const Text& name = t.Entries[pos].Name;
    if (!name.empty() && text.substr(0, name.size()) == name) return pos;
  }
  return 0;
}

Text AtomName(const SegmentInventory& inv, uint8_t atom_number) {
  const SymbolTable& t = inv.Symbols;
  // The number may come from a text and can be as high as 255, beyond the end of AtomPosition.
  if (atom_number == 0 || atom_number > kMaxSymbols) return {};
  int pos = t.AtomPosition[atom_number];
  if (pos == 0) return {};
  return t.Entries[pos].Name;
}

// The lookup accepts a phoneme that is only the beginning of the name, so the comparison is
// needed: with "p" and "ph" defined, "pha" finds "ph" and gives 0.
int FindPhonemeByName(const SegmentInventory& inv, TextView name) {
  int p = PhonemeAtStart(inv, name);
  return (p > 0 && inv.Phonemes[p].Name == name) ? p : 0;
}

void SetUpMatrix(SegmentInventory& inv, const std::vector<std::string>& features,
                 const std::vector<PhonemeSpec>& phonemes) {
  std::vector<Text> names;
  for (const std::string& f : features) names.push_back(TextFromCp437(f));
  SetUpTextMatrix(inv, names, phonemes);
}

void SetUpTextMatrix(SegmentInventory& inv, const std::vector<Text>& features,
                     const std::vector<PhonemeSpec>& phonemes) {
  int f = std::min<int>(static_cast<int>(features.size()), kMaxFeatures);
  int p = std::min<int>(static_cast<int>(phonemes.size()), kMaxPhonemes);
  for (int k = 1; k <= kMaxFeatures; ++k) inv.Features[k] = FeatureEntry{};
  for (int k = 1; k <= f; ++k)
    inv.Features[k].Name = features[k - 1].substr(0, kFeatureNameCapacity);
  for (PhonemeEntry& ph : inv.Phonemes) ph = PhonemeEntry{};
  inv.FeatureCount = static_cast<uint8_t>(f);
  inv.PhonemeCount = static_cast<uint8_t>(p);
  inv.VectorBytes = VectorBytesFor(f);
  inv.NameColumnWidth = 1;
  for (int i = 1; i <= p; ++i) {
    PhonemeEntry& ph = inv.Phonemes[i];
    ph.Name = phonemes[i - 1].name.substr(0, kPhonemeNameCapacity);
    for (int k = 1; k <= kMaxFeatures; ++k) {
      const std::string& s = phonemes[i - 1].signs;
      // Anything but "+" counts as "-", including signs missing from a short string and positions
      // beyond the feature count.
      ph.Signs[k - 1] =
          (k <= f && static_cast<size_t>(k) <= s.size() && s[k - 1] == '+') ? '+' : '-';
    }
    // Widens only when a name would leave no spare column: names of 1, 3 and 2 characters move the
    // width from 1 to 2, then to 4, where it stays.
    if (ph.Name.size() >= inv.NameColumnWidth)
      inv.NameColumnWidth = static_cast<uint8_t>(ph.Name.size() + 1);
  }
  RebuildOrders(inv);
  BuildLetterIndex(inv);
  inv.MatrixLoaded = true;
}

}  // namespace ravek
