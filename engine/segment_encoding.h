// Between feature values and symbols: the phoneme that has a feature vector (or the mark of
// an unrepresentable segment), the three ways an output element rewrites a segment, the
// bindings of feature variables, and the printed text of segments and whole forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/rule_store.h"
#include "engine/text.h"
#include "engine/word_form.h"
#include "engine/workbench.h"

namespace ravek {

// The text of a segment that has no phoneme: code 176.
constexpr TextView kNoPhonemeText = U"\xB0";

// One feature variable: Value 1 for "+", 0 for "-"; BoundAt the position it was bound at,
// 0 while unbound (an unbound variable counts as "-").
struct VariableBinding {
  uint8_t Value = 0;
  uint8_t BoundAt = 0;
};
using VariableTable = std::array<VariableBinding, 8>;

// The name of the phoneme with exactly these values in the significant bytes, or the
// unrepresentable mark after message 64.
TextView PhonemeForVector(Workbench& wb, const FeatureVector& v);

// The phonemes found by feature vector, so that a vector met again is not searched for
// again. The memo holds for one inventory while its matrix version stays the same, and is
// kept from one derivation to the next; Forget empties it. A vector without a phoneme is
// not kept: every search for it reports message 64 again.
class PhonemeMemo {
 public:
  // The packed name of the phoneme with these values, as PhonemeForVector finds it.
  PackedText Find(Workbench& wb, const FeatureVector& v);
  void Forget() { inventory_ = nullptr; }

 private:
  // The search, for a vector not held or an inventory not seen yet.
  PackedText Search(Workbench& wb, uint32_t key, const FeatureVector& v);
  // Empties the slots and takes the inventory's address, version and significant bytes.
  void Renew(const SegmentInventory& inv);
  // The significant bytes of a vector as one number, byte 1 highest.
  uint32_t KeyOf(const FeatureVector& v) const {
    return (uint32_t{v[0]} << 16 | uint32_t{v[1]} << 8 | uint32_t{v[2]}) >> shift_;
  }
  // A key of one byte is its own slot.
  static size_t SlotOf(uint32_t key) { return key < kSlots ? key : (key * 0x9E3779B1u) >> 24; }

  // A vector of one significant byte has a slot of its own; longer ones are hashed.
  static constexpr int kSlots = 256;
  struct Slot {
    uint32_t key = 0;
    uint32_t generation = 0;
    PackedText text;
  };
  std::array<Slot, kSlots> slots_{};
  uint32_t generation_ = 0;
  const SegmentInventory* inventory_ = nullptr;
  uint64_t version_ = 0;
  // A vector's key is its three bytes as one number shifted right by this: the significant
  // bytes alone.
  int shift_ = 16;
};

// Every lookup of an application comes here: the answers held are given inline.
inline PackedText PhonemeMemo::Find(Workbench& wb, const FeatureVector& v) {
  const uint32_t key = KeyOf(v);
  const Slot& slot = slots_[SlotOf(key)];
  if (slot.generation == generation_ && slot.key == key && inventory_ == &wb.inventory &&
      version_ == wb.inventory.MatrixVersion)
    return slot.text;
  return Search(wb, key, v);
}

// Kind, Text and Features from a literal element; Mark and Id stay.
void SetFromLiteral(Segment& seg, const CompiledElement& element);
// The feature changes alone, without looking the phoneme up again.
inline void ApplyBundleFeatures(Segment& seg, const CompiledElement& bundle, int vector_bytes) {
  for (int b = 1; b <= vector_bytes && b <= 3; ++b)
    seg.Features[b - 1] =
        static_cast<uint8_t>(bundle.ValueByte(b) | (bundle.MaskByte(b) & seg.Features[b - 1]));
}
void ApplyVariableFeatures(Segment& seg, const CompiledElement& variables,
                           const VariableTable& table);
// Text := the phoneme for the segment's features.
void LookUpText(Workbench& wb, Segment& seg);
// A bundle (and the variable list that follows it, when there is one) and then one lookup.
void ApplyBundle(Workbench& wb, Segment& seg, const CompiledElement& bundle,
                 const CompiledElement* variables, const VariableTable& table);
void ApplyVariables(Workbench& wb, Segment& seg, const CompiledElement& variables,
                    const VariableTable& table);

// The printing state of one written form: the last character written and whether the
// last symbol had more than one character.
struct PrintState {
  Char last = ' ';
  bool long_symbol = false;
};
// Appends the printed text of a segment text (an atom by its name; with PadSymbols a blank
// between two symbols whose touching letters are of one class) and updates the state.
void AppendDisplayText(const Workbench& wb, TextView text, PrintState& state, Text& out);
Text SegmentDisplayText(const Workbench& wb, TextView text, PrintState& state);
// "=?" and the printed symbols of the working form, cut to 245 characters.
Text FormResidueText(const Workbench& wb, const WordForm& form);
// The same into out, whose storage is used again.
void WriteFormResidueText(const Workbench& wb, const WordForm& form, Text& out);

}  // namespace ravek
