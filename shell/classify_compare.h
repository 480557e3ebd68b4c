// The two inquiry tools of the matrix editor. Classify (F5) reads a bundle of feature values
// such as "+voc -cons" and shows the matrix reduced to the natural class it defines;
// Compare (F6) reads a list of phonemes and shows the values they share and the features on
// which they differ. Both write over the editor's screen, wait for RETURN and leave the
// editor to redraw the full matrix; neither changes the inventory.
#pragma once

#include <array>

#include "engine/segment_inventory.h"

namespace ravek {

struct Interpreter;
struct MatrixEditor;

// True when phoneme i has, for every feature 1..feature_count that the pattern gives as
// "+" or "-", the same sign.
bool PhonemeMatches(const SegmentInventory& inv, const std::array<char, kMaxFeatures>& pattern,
                    int feature_count, int i);

// Both return with ClassifyActive false, RedrawNeeded true and FirstVisible 1.
void Classify(Interpreter& in, MatrixEditor& ed);
void Compare(Interpreter& in, MatrixEditor& ed);

}  // namespace ravek
