// Pairing a residue run's forms with the last run's, record by record within a window.
#include "shell/previous_forms.h"

#include <algorithm>
#include <cstring>

namespace ravek {

size_t PreviousForms::Hash(std::string_view base) {
  // FNV-1a: base forms are short, and a hash of few steps per byte serves them best.
  uint64_t h = 14695981039346656037ull;
  for (char c : base) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

bool PreviousForms::Open(const DosFiles& files, std::string_view name) {
  Close();
  if (!files.Exists(name) || !reader_.Open(files, name)) return false;
  ring_.resize(2 * kReach + 1);
  present_.assign(kPresentSize, 0);
  return true;
}

void PreviousForms::Close() {
  reader_.Close();
  ring_.clear();
  ring_.shrink_to_fit();
  present_.clear();
  present_.shrink_to_fit();
  expected_ = read_ = 0;
  base_.clear();
  line_.clear();
  have_base_ = false;
}

bool PreviousForms::ReadRecord() {
  // Records are compared in UTF-8, as the report keeps its forms, whichever encoding the
  // file is in.
  std::string& line = line_;
  while (reader_.ReadLineUtf8(line)) {
    if (line.starts_with("<<")) {
      base_.assign(line, 2);
      have_base_ = true;
    } else if (line.starts_with("=?") && have_base_) {
      Record& r = At(read_++);
      // The record it takes the place of is out of reach.
      if (r.counted) --Present(r.hash);
      r.hash = Hash(base_);
      r.counted = true;
      ++Present(r.hash);
      // Copied into the record's own storage (short strings swap dearer than they copy).
      r.base.assign(base_);
      r.form.assign(line);
      r.used = false;
      have_base_ = false;
      return true;
    }
  }
  return false;
}

std::optional<std::string_view> PreviousForms::Match(std::string_view base) {
  if (ring_.empty()) return std::nullopt;
  // The window reaches kReach records ahead of the expected one; the ring's slots beyond
  // that hold records more than kReach behind it, which no pair will want.
  while (read_ <= expected_ + kReach && ReadRecord()) {
  }
  const size_t hash = Hash(base);
  if (Present(hash) == 0) return std::nullopt;
  const int64_t first = std::max<int64_t>(0, expected_ - kReach);
  auto fits = [&](int64_t k) {
    if (k < first || k >= read_) return false;
    const Record& r = At(k);
    return !r.used && r.hash == hash && r.base.size() == base.size() &&
           std::memcmp(r.base.data(), base.data(), base.size()) == 0;
  };
  for (int64_t d = 0; d <= kReach; ++d) {
    // Ahead first: a record behind the expected one was passed over by the pairs since.
    for (int64_t k : {expected_ + d, expected_ - d}) {
      if (!fits(k)) continue;
      Record& r = At(k);
      r.used = true;
      r.counted = false;
      --Present(r.hash);
      // A pair found behind (it now comes later in the file) leaves the others where they
      // were.
      expected_ = std::max(expected_, k + 1);
      return r.form;
    }
    if (expected_ - d < first && expected_ + d >= read_) break;
  }
  // A pair the last run did not derive: the ones after it are expected where they were.
  return std::nullopt;
}

}  // namespace ravek
