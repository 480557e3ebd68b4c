// The matrix file format: the bytes of a ".MAX" file read into the segment inventory and
// written from it.
#include "engine/matrix_format.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

constexpr uint8_t kEndOfFile = static_cast<uint8_t>(kMatrixFileEnd);

// Bytes one at a time; past the physical end every read yields 26.
class ByteSource {
 public:
  explicit ByteSource(std::string_view bytes) : bytes_(bytes) {}
  uint8_t Next() {
    if (pos_ >= bytes_.size()) return kEndOfFile;
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  size_t Position() const { return pos_; }
  std::string Name(int length) {
    std::string name;
    for (int k = 0; k < length; ++k) name.push_back(static_cast<char>(Next()));
    return name;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// The bits of the vector that belong to features 1..feature_count.
FeatureVector MaskToFeatures(FeatureVector v, int feature_count) {
  for (int byte = 0; byte < 3; ++byte) {
    int first = byte * 8 + 1;  // feature number of the byte's top bit
    uint8_t keep = 0;
    for (int k = first; k < first + 8 && k <= feature_count; ++k) keep |= FeatureBitMask(k);
    v[byte] &= keep;
  }
  return v;
}

void AppendName(std::string& out, const std::string& name, size_t capacity) {
  std::string n = name.substr(0, capacity);
  if (n.empty()) n = " ";
  out.push_back(static_cast<char>(n.size()));
  out += n;
}

}  // namespace

MatrixReadResult ReadMatrixBytes(std::string_view bytes, SegmentInventory& inv, size_t* used) {
  ByteSource src(bytes);
  auto fail = [&](MatrixReadResult why) {
    inv.FeatureCount = 0;
    inv.PhonemeCount = 0;
    return why;
  };
  const int f = src.Next() - 1;
  const int p = src.Next() - 1;
  if (f < 1 || f > kMaxFeatures || p < 1 || p > kMaxPhonemes)
    return fail(MatrixReadResult::BadCounts);

  for (int k = 1; k <= f; ++k) {
    const int length = src.Next();
    if (length < 1 || length > kFeatureNameCapacity) return fail(MatrixReadResult::BadFeature);
    FeatureEntry& e = inv.Features[k];
    e.Name = src.Name(length);
    e.ByteNumber = FeatureByteNumber(k);
    e.BitMask = FeatureBitMask(k);
  }

  // The orders are taken as stored, but only phoneme numbers that exist: every lookup
  // indexes the phoneme table with them.
  for (int j = 1; j <= p; ++j) inv.NameOrder[j] = src.Next();
  for (int j = 1; j <= p; ++j) inv.VectorOrder[j] = src.Next();
  for (int j = 1; j <= p; ++j)
    if (inv.NameOrder[j] < 1 || inv.NameOrder[j] > p || inv.VectorOrder[j] < 1 ||
        inv.VectorOrder[j] > p)
      return fail(MatrixReadResult::BadOrder);

  inv.NameColumnWidth = 1;
  for (int i = 1; i <= p; ++i) {
    const int length = src.Next();
    if (length < 1 || length > kPhonemeNameCapacity) return fail(MatrixReadResult::BadPhoneme);
    PhonemeEntry& e = inv.Phonemes[i];
    if (length >= inv.NameColumnWidth) inv.NameColumnWidth = static_cast<uint8_t>(length + 1);
    e.Name = src.Name(length);
    e.Signs.fill('-');
    FeatureVector v{src.Next(), src.Next(), src.Next()};
    e.Vector = MaskToFeatures(v, f);
    for (int k = 1; k <= f; ++k)
      if (e.Vector[FeatureByteNumber(k) - 1] & FeatureBitMask(k)) e.Signs[k - 1] = '+';
  }
  inv.FeatureCount = static_cast<uint8_t>(f);
  inv.PhonemeCount = static_cast<uint8_t>(p);
  inv.VectorBytes = VectorBytesFor(f);
  if (used != nullptr) *used = std::min(src.Position(), bytes.size());
  return MatrixReadResult::Ok;
}

std::string MatrixBytes(SegmentInventory& inv, int feature_count, int phoneme_count) {
  // RebuildOrders works on the inventory's counts: give it the real ones for the moment.
  const uint8_t keep_f = inv.FeatureCount;
  const uint8_t keep_p = inv.PhonemeCount;
  inv.FeatureCount = static_cast<uint8_t>(feature_count);
  inv.PhonemeCount = static_cast<uint8_t>(phoneme_count);
  RebuildOrders(inv);
  inv.FeatureCount = keep_f;
  inv.PhonemeCount = keep_p;

  std::string out;
  out.push_back(static_cast<char>(feature_count + 1));
  out.push_back(static_cast<char>(phoneme_count + 1));
  for (int k = 1; k <= feature_count; ++k)
    AppendName(out, inv.Features[k].Name, kFeatureNameCapacity);
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.NameOrder[j]));
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.VectorOrder[j]));
  for (int i = 1; i <= phoneme_count; ++i) {
    const PhonemeEntry& e = inv.Phonemes[i];
    AppendName(out, e.Name, kPhonemeNameCapacity);
    for (uint8_t b : e.Vector) out.push_back(static_cast<char>(b));
  }
  return out;
}

bool InstallMatrix(Workbench& wb, std::string_view bytes, size_t* used) {
  if (ReadMatrixBytes(bytes, wb.inventory, used) != MatrixReadResult::Ok) {
    Report(wb, 10);
    // Empty exactly as ClearInventory leaves it, but with message 10 kept as the newest
    // message for the help on the last messages.
    const auto history = wb.State().MessageHistory;
    ClearInventory(wb);
    wb.State().MessageHistory = history;
    return false;
  }
  wb.inventory.MatrixLoaded = true;
  BuildLetterIndex(wb.inventory);
  return true;
}

bool LoadMatrixBytes(Workbench& wb, std::string_view bytes) {
  ClearInventory(wb);
  return InstallMatrix(wb, bytes);
}

}  // namespace ravek
