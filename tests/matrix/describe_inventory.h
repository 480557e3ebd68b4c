// A text of everything a matrix load builds in the inventory, for comparing two of them.
#pragma once

#include <string>

#include "engine/segment_inventory.h"
#include "engine/text.h"

namespace ravek {

// Everything a load builds, for comparing two inventories.
inline std::string Describe(const SegmentInventory& inv) {
  std::string d = "F" + std::to_string(inv.FeatureCount) + " P" + std::to_string(inv.PhonemeCount) +
                  " VB" + std::to_string(inv.VectorBytes) + " W" +
                  std::to_string(inv.NameColumnWidth) + " L" + Utf8FromText(inv.Letters) + "\n";
  for (int k = 1; k <= inv.FeatureCount; ++k) {
    const FeatureEntry& f = inv.Features[k];
    d += Utf8FromText(f.Name) + "/" + std::to_string(f.ByteNumber) + "/" +
         std::to_string(f.BitMask) + " ";
  }
  d += "\n";
  for (int i = 1; i <= inv.PhonemeCount; ++i) {
    const PhonemeEntry& p = inv.Phonemes[i];
    d += Utf8FromText(p.Name) + ":" + std::string(p.Signs.begin(), p.Signs.end()) + ":" +
         std::to_string(p.Vector[0]) + "," + std::to_string(p.Vector[1]) + "," +
         std::to_string(p.Vector[2]) + " n" + std::to_string(inv.NameOrder[i]) + " v" +
         std::to_string(inv.VectorOrder[i]) + "\n";
  }
  for (size_t j = 1; j <= inv.Letters.size(); ++j) d += std::to_string(inv.LetterTop[j]) + " ";
  return d;
}

}  // namespace ravek
