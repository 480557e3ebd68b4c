// libFuzzer target for the matrix file reader: any bytes either fill the inventory within
// its capacities (and then survive a write and a second read unchanged) or are refused and
// leave it empty. The lookups a loaded matrix serves must not fail on what was read.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/segment_inventory.h"
#include "fuzz/fuzz_require.h"
#include "shell/matrix_file.h"

using ravek::fuzzing::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto inv = std::make_unique<SegmentInventory>();
  if (ReadMatrixBytes(bytes, *inv) != MatrixReadResult::Ok) {
    Require(inv->FeatureCount == 0 && inv->PhonemeCount == 0);
    return 0;
  }
  const int f = inv->FeatureCount;
  const int p = inv->PhonemeCount;
  Require(f >= 1 && f <= kMaxFeatures && p >= 1 && p <= kMaxPhonemes);
  for (int k = 1; k <= f; ++k) {
    const FeatureEntry& e = inv->Features[k];
    Require(!e.Name.empty() && e.Name.size() <= kFeatureNameCapacity);
    Require(e.ByteNumber == FeatureByteNumber(k) && e.BitMask == FeatureBitMask(k));
  }
  for (int i = 1; i <= p; ++i) {
    const PhonemeEntry& e = inv->Phonemes[i];
    Require(!e.Name.empty() && e.Name.size() <= kPhonemeNameCapacity);
    Require(inv->NameOrder[i] >= 1 && inv->NameOrder[i] <= p);
    Require(inv->VectorOrder[i] >= 1 && inv->VectorOrder[i] <= p);
    for (int k = 1; k <= kMaxFeatures; ++k) {
      const bool bit = e.Vector[FeatureByteNumber(k) - 1] & FeatureBitMask(k);
      Require(bit == (e.Signs[k - 1] == '+'));
      Require(k <= f || !bit);
    }
  }

  // What a load does next, and the lookups that rely on the stored orders.
  BuildLetterIndex(*inv);
  for (int i = 1; i <= p; ++i) (void)FindPhonemeByName(*inv, inv->Phonemes[i].Name);

  const std::string once = MatrixBytes(*inv, f, p);
  auto again = std::make_unique<SegmentInventory>();
  Require(ReadMatrixBytes(once, *again) == MatrixReadResult::Ok);
  Require(MatrixBytes(*again, again->FeatureCount, again->PhonemeCount) == once);
  return 0;
}
