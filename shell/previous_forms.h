// The forms the last residue run of a file derived (NAME.PRV, "<<" base lines each followed
// by its "=?" line), read as a stream beside the run that compares with them. Records are in
// batch order, so the record a pair wants is nearly always the next one; a pair is paired
// with the unused record of its base form nearest to where it is expected, within kReach
// records either way. Only that window is held, however long the file. Used by the run
// report (run_report.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"

namespace ravek {

class PreviousForms {
 public:
  // How far (in records) a pair may have moved and still find its record.
  static constexpr int64_t kReach = 1000;

  // False (and nothing to pair with) when there is no such file.
  bool Open(const DosFiles& files, std::string_view name);
  void Close();

  // The "=?" line the last run derived for the next pair of this run, whose base form is
  // given; nullopt for a pair the last run did not derive within reach. Each record is
  // given at most once. The text stays valid until the next call.
  std::optional<std::string_view> Match(std::string_view base);

 private:
  struct Record {
    size_t hash = 0;
    std::string base;
    std::string form;
    bool used = false;
    bool counted = false;  // in present_
  };
  // Unused records read, by the low bits of their hash: a base form whose count is zero is
  // known new without a search of the window.
  static constexpr size_t kPresentSize = size_t{1} << 16;
  uint16_t& Present(size_t hash) { return present_[hash & (kPresentSize - 1)]; }

  static size_t Hash(std::string_view base);
  // Reads the next record into its place in the ring; false at the end of the file.
  bool ReadRecord();
  Record& At(int64_t index) { return ring_[static_cast<size_t>(index) % ring_.size()]; }

  TextReader reader_;
  // Records expected_ - kReach .. read_ - 1, each at its index modulo the ring's size.
  std::vector<Record> ring_;
  std::vector<uint16_t> present_;
  int64_t expected_ = 0;  // the record the next pair is expected to want
  int64_t read_ = 0;      // records read so far
  std::string base_;      // of a "<<" line waiting for its "=?" line
  std::string line_;      // the line being read, its storage used again
  bool have_base_ = false;
};

}  // namespace ravek
