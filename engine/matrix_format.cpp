// The matrix file format: the bytes of a ".MAX" file read into the segment inventory and
// written from it.
#include "engine/matrix_format.h"

#include <algorithm>

#include "engine/diagnostics.h"
#include "engine/text.h"
#include "engine/unicode.h"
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
  // A name record's text after its length byte: code page bytes, or in the extended
  // layout a byte count and that many bytes of UTF-8 that hold exactly length characters.
  bool Name(int length, bool extended, Text& name) {
    if (!extended) {
      name.clear();
      for (int k = 0; k < length; ++k) name.push_back(Next());
      return true;
    }
    const size_t count = Next();
    if (pos_ + count > bytes_.size()) return false;
    const std::string_view utf8 = bytes_.substr(pos_, count);
    pos_ += count;
    if (!IsValidUtf8(utf8)) return false;
    name = TextFromUtf8(utf8);
    return name.size() == static_cast<size_t>(length);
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

void AppendName(std::string& out, const Text& name, size_t capacity, bool extended) {
  Text n = name.substr(0, capacity);
  if (n.empty()) n = U" ";
  out.push_back(static_cast<char>(n.size()));
  if (!extended) {
    out += Cp437FromText(n);
    return;
  }
  const std::string utf8 = Utf8FromText(n);
  out.push_back(static_cast<char>(utf8.size()));
  out += utf8;
}

}  // namespace

MatrixReadResult ReadMatrixBytes(std::string_view bytes, SegmentInventory& inv, size_t* used) {
  ++inv.MatrixVersion;
  auto fail = [&](MatrixReadResult why) {
    inv.FeatureCount = 0;
    inv.PhonemeCount = 0;
    return why;
  };
  const size_t head = 1 + kExtendedMatrixSignature.size() + 1;
  const bool extended = !bytes.empty() && bytes[0] == kExtendedMatrixMark;
  if (extended) {
    if (bytes.size() < head ||
        bytes.substr(1, kExtendedMatrixSignature.size()) != kExtendedMatrixSignature)
      return fail(MatrixReadResult::BadCounts);
    if (static_cast<uint8_t>(bytes[head - 1]) != kExtendedMatrixVersion)
      return fail(MatrixReadResult::BadVersion);
  }
  ByteSource src(extended ? bytes.substr(head) : bytes);
  const int f = src.Next() - 1;
  const int p = src.Next() - 1;
  if (f < 1 || f > kMaxFeatures || p < 1 || p > kMaxPhonemes)
    return fail(MatrixReadResult::BadCounts);

  for (int k = 1; k <= f; ++k) {
    const int length = src.Next();
    if (length < 1 || length > kFeatureNameCapacity) return fail(MatrixReadResult::BadFeature);
    FeatureEntry& e = inv.Features[k];
    if (!src.Name(length, extended, e.Name)) return fail(MatrixReadResult::BadFeature);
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
    if (!src.Name(length, extended, e.Name)) return fail(MatrixReadResult::BadPhoneme);
    e.Signs.fill('-');
    FeatureVector v{src.Next(), src.Next(), src.Next()};
    e.Vector = MaskToFeatures(v, f);
    for (int k = 1; k <= f; ++k)
      if (e.Vector[FeatureByteNumber(k) - 1] & FeatureBitMask(k)) e.Signs[k - 1] = '+';
  }
  inv.FeatureCount = static_cast<uint8_t>(f);
  inv.PhonemeCount = static_cast<uint8_t>(p);
  inv.VectorBytes = VectorBytesFor(f);
  if (used != nullptr) *used = std::min(src.Position() + (extended ? head : 0), bytes.size());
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

  bool extended = false;
  for (int k = 1; k <= feature_count; ++k)
    extended =
        extended || !FitsCp437(TextView(inv.Features[k].Name).substr(0, kFeatureNameCapacity));
  for (int i = 1; i <= phoneme_count; ++i)
    extended =
        extended || !FitsCp437(TextView(inv.Phonemes[i].Name).substr(0, kPhonemeNameCapacity));

  std::string out;
  if (extended) {
    out.push_back(kExtendedMatrixMark);
    out += kExtendedMatrixSignature;
    out.push_back(static_cast<char>(kExtendedMatrixVersion));
  }
  out.push_back(static_cast<char>(feature_count + 1));
  out.push_back(static_cast<char>(phoneme_count + 1));
  for (int k = 1; k <= feature_count; ++k)
    AppendName(out, inv.Features[k].Name, kFeatureNameCapacity, extended);
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.NameOrder[j]));
  for (int j = 1; j <= phoneme_count; ++j) out.push_back(static_cast<char>(inv.VectorOrder[j]));
  for (int i = 1; i <= phoneme_count; ++i) {
    const PhonemeEntry& e = inv.Phonemes[i];
    AppendName(out, e.Name, kPhonemeNameCapacity, extended);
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
