// Phoneme lookup by feature vector, the rewriting of one segment by a literal, a bundle or
// variables, and the printed text of segments and forms.
#include "engine/segment_encoding.h"

#include <algorithm>
#include <iterator>

#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/workbench.h"

namespace ravek {

namespace {

// The significant bytes of a vector as one number, byte 1 highest: numbers compare as the
// bytes do, one after the other.
uint32_t VectorKey(const FeatureVector& v, int bytes) {
  return (uint32_t{v[0]} << 16 | uint32_t{v[1]} << 8 | uint32_t{v[2]}) >> (8 * (3 - bytes));
}

int SignificantBytes(const SegmentInventory& inv) {
  return inv.VectorBytes < 1 ? 1 : (inv.VectorBytes > 3 ? 3 : inv.VectorBytes);
}

// The number of the phoneme with exactly these values in the significant bytes, or 0: a
// binary search over VectorOrder.
int PhonemeNumberForVector(const SegmentInventory& inv, const FeatureVector& v) {
  const int bytes = SignificantBytes(inv);
  const uint32_t key = VectorKey(v, bytes);
  int lo = 1;
  int hi = inv.PhonemeCount > kMaxPhonemes ? kMaxPhonemes : inv.PhonemeCount;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int p = inv.VectorOrder[mid];
    if (p < 1 || p > kMaxPhonemes) break;
    const uint32_t at = VectorKey(inv.Phonemes[p].Vector, bytes);
    if (at > key)
      hi = mid - 1;
    else if (at < key)
      lo = mid + 1;
    else
      return p;
  }
  return 0;
}

}  // namespace

TextView PhonemeForVector(Workbench& wb, const FeatureVector& v) {
  if (const int p = PhonemeNumberForVector(wb.inventory, v); p != 0)
    return wb.inventory.Phonemes[p].Name;
  Report(wb, 64);
  return kNoPhonemeText;
}

void PhonemeMemo::Renew(const SegmentInventory& inv) {
  if (++generation_ == 0) {
    slots_ = {};
    generation_ = 1;
  }
  inventory_ = &inv;
  version_ = inv.MatrixVersion;
  shift_ = 8 * (3 - SignificantBytes(inv));
}

PackedText PhonemeMemo::Search(Workbench& wb, uint32_t key, const FeatureVector& v) {
  const SegmentInventory& inv = wb.inventory;
  if (&inv != inventory_ || inv.MatrixVersion != version_) {
    Renew(inv);
    key = KeyOf(v);
  }
  const int p = PhonemeNumberForVector(inv, v);
  if (p == 0) {
    Report(wb, 64);
    return PackedText::Of(kNoPhonemeText);
  }
  slots_[SlotOf(key)] = Slot{key, generation_, PackedText::Of(inv.Phonemes[p].Name)};
  return PackedText::Of(inv.Phonemes[p].Name);
}

void SetFromLiteral(Segment& seg, const CompiledElement& element) {
  seg.Chars = element.chars;
  seg.Features = {element.b[6], element.b[7], element.b[8]};
  seg.Kind = element.Type();
}

void ApplyVariableFeatures(Segment& seg, const CompiledElement& variables,
                           const VariableTable& table) {
  for (int n = 1; n <= 9; ++n) {
    uint8_t entry = variables.VariableEntry(n);
    if (entry == 0) break;
    int x = entry >> 5;
    int f = entry & 0x1F;
    if (f < 1 || f > kMaxFeatures) continue;
    bool negated = n <= 8 && (variables.NegationBits() & (0x80u >> (n - 1))) != 0;
    uint8_t& byte = seg.Features[FeatureByteNumber(f) - 1];
    if ((table[x].Value != 0) != negated)
      byte |= FeatureBitMask(f);
    else
      byte &= static_cast<uint8_t>(~FeatureBitMask(f));
  }
}

void LookUpText(Workbench& wb, Segment& seg) {
  seg.SetText(PhonemeForVector(wb, seg.Features));
}

void ApplyBundle(Workbench& wb, Segment& seg, const CompiledElement& bundle,
                 const CompiledElement* variables, const VariableTable& table) {
  ApplyBundleFeatures(seg, bundle, wb.inventory.VectorBytes);
  if (variables != nullptr) ApplyVariableFeatures(seg, *variables, table);
  LookUpText(wb, seg);
}

void ApplyVariables(Workbench& wb, Segment& seg, const CompiledElement& variables,
                    const VariableTable& table) {
  ApplyVariableFeatures(seg, variables, table);
  LookUpText(wb, seg);
}

namespace {

bool DigitOrCapital(Char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}
bool SmallLetter(Char c) {
  return c >= 'a' && c <= 'z';
}

// A symbol that is not an atom: its text as it is printed.
void AppendSymbol(const Workbench& wb, TextView s, PrintState& state, Text& out) {
  if (s.empty()) return;
  if (!wb.State().PadSymbols) {
    out.append(s);
    return;
  }
  bool this_long = s.size() > 1;
  if ((state.long_symbol || this_long) && ((DigitOrCapital(s[0]) && DigitOrCapital(state.last)) ||
                                           (SmallLetter(s[0]) && SmallLetter(state.last))))
    out.push_back(' ');
  out.append(s);
  state.last = s.back();
  state.long_symbol = this_long;
}

}  // namespace

void AppendDisplayText(const Workbench& wb, TextView text, PrintState& state, Text& out) {
  if (!text.empty() && text[0] == kAtomCode) {
    const Text atom = text.size() > 1 ? AtomName(wb.inventory, static_cast<uint8_t>(text[1])) : U"";
    AppendSymbol(wb, atom, state, out);
  } else {
    AppendSymbol(wb, text, state, out);
  }
}

Text SegmentDisplayText(const Workbench& wb, TextView text, PrintState& state) {
  Text out;
  AppendDisplayText(wb, text, state, out);
  return out;
}

void WriteFormResidueText(const Workbench& wb, const WordForm& form, Text& out) {
  constexpr size_t kCapacity = kInputLineCapacity;
  if (!wb.State().PadSymbols) {
    // Without padding each symbol is its text as it stands: the characters go straight from
    // the packed segment texts into one buffer, with room for the last symbol past the cut.
    Char line[kCapacity + kSymbolNameCapacity + PackedText::kCapacity];
    size_t n = 0;
    line[n++] = '=';
    line[n++] = '?';
    for (int p = 1; p <= form.Count && n < kCapacity; ++p) {
      const PackedText chars = form.Segments[p].Chars;
      const uint64_t bits = chars.bits;
      if ((bits >> PackedText::kBits) == 0) {
        // One character or none, the common case; an atom code alone names no atom.
        line[n] = static_cast<Char>(bits);
        n += bits != 0 && bits != kAtomCode;
      } else if (chars.At(0) == kAtomCode) {
        const Text atom = AtomName(wb.inventory, static_cast<uint8_t>(chars.At(1)));
        for (size_t k = 0; k < atom.size() && n < std::size(line); ++k) line[n++] = atom[k];
      } else {
        line[n++] = chars.At(0);
        line[n++] = chars.At(1);
        if (chars.At(2) != 0) line[n++] = chars.At(2);
      }
    }
    out.assign(line, std::min(n, kCapacity));
    return;
  }
  out.assign(U"=?");
  PrintState state;
  for (int p = 1; p <= form.Count && out.size() < kCapacity; ++p)
    AppendDisplayText(wb, form.Segments[p].TextOf(), state, out);
  if (out.size() > kCapacity) out.resize(kCapacity);
}

Text FormResidueText(const Workbench& wb, const WordForm& form) {
  Text out;
  WriteFormResidueText(wb, form, out);
  return out;
}

}  // namespace ravek
