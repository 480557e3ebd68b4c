// The help files on disk: where the "rvkhelp" folder is found (the current directory, beside
// the program, the installed data directory), reading its files, and loading the index and
// the table of contents into the interpreter's help state with their checks.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/diagnostics.h"
#include "engine/workbench.h"
#include "help/help_viewer.h"

namespace fs = std::filesystem;

namespace ravek {

std::string_view HelpIndexRecord::Key() const {
  const size_t length = std::min<size_t>(bytes[0], kHelpKeyLength + 1);
  return {reinterpret_cast<const char*>(bytes.data() + 1), length};
}

uint8_t HelpIndexRecord::File(int j) const {
  if (j < 1 || j > kHelpFileSlots) return 0;
  return bytes[static_cast<size_t>(kHelpKeyLength + 1 + j)];
}

std::string_view HelpTocRecord::Name() const {
  const size_t length = std::min<size_t>(bytes[0], kHelpNameLength);
  return {reinterpret_cast<const char*>(bytes.data() + 1), length};
}

uint8_t HelpTocRecord::Indent() const {
  return bytes[kHelpNameLength + 1];
}

std::string_view HelpTocRecord::Title() const {
  const size_t length = std::min<size_t>(bytes[kHelpNameLength + 2], kHelpTitleLength);
  return {reinterpret_cast<const char*>(bytes.data() + kHelpNameLength + 3), length};
}

std::vector<std::string> DefaultHelpDirectories() {
  std::vector<std::string> dirs;
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && !exe.empty()) dirs.push_back((exe.parent_path() / kHelpFolder).string());
#ifdef RAVEK_DATADIR
  dirs.push_back((fs::path(RAVEK_DATADIR) / kHelpFolder).string());
#endif
  return dirs;
}

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto up = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
           return up(x) == up(y);
         });
}

// A regular file in a host folder, its name matched without regard to case (the files may
// have been copied there from a system that spells them otherwise).
std::optional<std::string> ReadHostFile(const std::string& dir, std::string_view name) {
  std::error_code ec;
  fs::path path = fs::path(dir) / std::string(name);
  if (!fs::is_regular_file(path, ec)) {
    path.clear();
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (SameNameIgnoringCase(it->path().filename().string(), name)) {
        path = it->path();
        break;
      }
    }
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
  }
  const auto size = fs::file_size(path, ec);
  if (ec || size > kHelpFileLimit) return std::nullopt;
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  if (file.bad()) return std::nullopt;
  return bytes.str();
}

// A file of the help folder `dir` (empty: "rvkhelp" of the current directory).
std::optional<std::string> ReadFrom(const HelpDesk& in, const std::string& dir,
                                    std::string_view name) {
  if (dir.empty())
    return in.files.ReadAll(std::string(kHelpFolder) + "\\" + std::string(name), kHelpFileLimit);
  return ReadHostFile(dir, name);
}

// Help-file names are joined to a folder: only plain name characters are accepted, so that a
// damaged record can never name a file outside the help folder.
bool PlainFileName(std::string_view name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_' || c == '.';
  });
}

}  // namespace

std::optional<std::string> ReadHelpFile(const HelpDesk& in, std::string_view name) {
  return ReadFrom(in, in.help.Directory, name);
}

void LoadHelpIndex(HelpDesk& in) {
  HelpState& h = in.help;
  h.IndexLoaded = false;

  std::vector<std::string> dirs{std::string()};
  dirs.insert(dirs.end(), h.OtherDirectories.begin(), h.OtherDirectories.end());
  std::optional<std::string> index;
  std::string dir;
  for (const std::string& d : dirs) {
    index = ReadFrom(in, d, kHelpIndexFile);
    if (index) {
      dir = d;
      break;
    }
  }
  if (!index) {
    Report(in.wb, 17);
    return;
  }
  const std::optional<std::string> toc = ReadFrom(in, dir, kHelpTocFile);
  if (!toc) {
    ReportWith(in.wb, 18, " " + std::string(kHelpTocFile));
    return;
  }

  // The index, between its two sentinels.
  const size_t index_records = index->size() / kHelpIndexRecordSize;
  if (index_records > static_cast<size_t>(kHelpIndexFileRecords)) {
    Report(in.wb, 20);
    return;
  }
  if (index->size() % kHelpIndexRecordSize != 0) {
    Report(in.wb, 10);
    return;
  }
  h.Index = {};
  h.Index[1].bytes[0] = 1;
  h.Index[1].bytes[1] = 0;
  for (size_t r = 0; r < index_records; ++r) {
    HelpIndexRecord& record = h.Index[r + 2];
    const char* from = index->data() + r * kHelpIndexRecordSize;
    std::copy(from, from + kHelpIndexRecordSize, record.bytes.begin());
    if (record.bytes[0] < 1 || record.bytes[0] > kHelpKeyLength) {
      Report(in.wb, 10);
      return;
    }
  }
  const size_t high = index_records + 2;
  h.Index[high].bytes[0] = 1;
  h.Index[high].bytes[1] = 0xFF;
  // The search halves the index: keys out of order would make every search fail, so such
  // an index is reported as damaged.
  for (size_t r = 2; r <= high; ++r) {
    if (!(h.Index[r - 1].Key() < h.Index[r].Key())) {
      ReportWith(in.wb, 10, std::string(kHelpIndexFile));
      return;
    }
  }

  // The table of contents.
  const size_t toc_records = toc->size() / kHelpTocRecordSize;
  if (toc_records > static_cast<size_t>(kHelpTocCapacity)) {
    Report(in.wb, 21);
    return;
  }
  if (toc->size() % kHelpTocRecordSize != 0) {
    Report(in.wb, 10);
    return;
  }
  h.Toc = {};
  for (size_t r = 0; r < toc_records; ++r) {
    HelpTocRecord& record = h.Toc[r + 1];
    const char* from = toc->data() + r * kHelpTocRecordSize;
    std::copy(from, from + kHelpTocRecordSize, record.bytes.begin());
    if (record.bytes[0] > kHelpNameLength || !PlainFileName(record.Name()) ||
        record.bytes[kHelpNameLength + 2] > kHelpTitleLength) {
      Report(in.wb, 10);
      return;
    }
  }

  h.IndexCount = static_cast<int16_t>(high);
  h.TocCount = static_cast<int16_t>(toc_records);
  h.Directory = dir;
  h.IndexLoaded = true;
}

}  // namespace ravek
