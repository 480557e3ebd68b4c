// The small feature matrix of the derivation tests and the derivation fuzzer.
#pragma once

#include "engine/segment_inventory.h"

namespace ravek::testing {

// Features 1 voc, 2 hi, 3 bk, 4 nas, 5 voi, 6 cont. A vowel with +nas has no phoneme.
inline void LoadDeriveMatrix(SegmentInventory& inv) {
  SetUpMatrix(inv, {"voc", "hi", "bk", "nas", "voi", "cont"},
              {
                  {"a", "+-+-+-"},
                  {"e", "+---+-"},
                  {"i", "++--+-"},
                  {"u", "+++-+-"},
                  {"p", "------"},
                  {"b", "----+-"},
                  {"m", "---++-"},
                  {"s", "-----+"},
                  {"z", "----++"},
                  {"th", "-+---+"},
              });
}

}  // namespace ravek::testing
