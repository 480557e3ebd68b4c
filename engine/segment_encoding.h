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

namespace ravek {

struct Workbench;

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

// The phonemes one derivation has found by feature vector, so that a vector met again is not
// searched for again. The inventory does not change within a derivation; Forget empties the
// memo for the next one. A vector without a phoneme is not kept: every search for it
// reports message 64 again.
class PhonemeMemo {
 public:
  // The packed name of the phoneme with these values, as PhonemeForVector finds it.
  PackedText Find(Workbench& wb, const FeatureVector& v);
  void Forget() {
    if (++generation_ == 0) {
      slots_ = {};
      generation_ = 1;
    }
  }

 private:
  static constexpr int kSlots = 64;
  struct Slot {
    uint32_t key = 0;
    uint32_t generation = 0;
    PackedText text;
  };
  std::array<Slot, kSlots> slots_{};
  uint32_t generation_ = 1;
};

// Kind, Text and Features from a literal element; Mark and Id stay.
void SetFromLiteral(Segment& seg, const CompiledElement& element);
// The feature changes alone, without looking the phoneme up again.
void ApplyBundleFeatures(Segment& seg, const CompiledElement& bundle, int vector_bytes);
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
