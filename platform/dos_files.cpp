// File services over the host file system with DOS name rules: case-insensitive lookup of
// names, "\" separators and drive letters, safe whole-file writes, appends, renames,
// deletes, wildcard directory searches, free space, the current directory and the clock.
#include "platform/dos_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/cp437.h"
#include "engine/text_encoding.h"
#include "engine/unicode.h"

namespace fs = std::filesystem;

namespace ravek {
namespace {

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

// A host (UTF-8) name in code page 437; what the code page cannot show becomes "?".
std::string DosSpelling(std::string_view host) {
  std::string out;
  size_t i = 0;
  while (i < host.size()) {
    Utf8Char u = DecodeUtf8(host.substr(i));
    if (u.status != Utf8Char::kOk) {
      out.push_back('?');
      i += u.length == 0 ? host.size() - i : u.length;
      continue;
    }
    i += u.length;
    if (u.code_point < 0x80) {
      out.push_back(static_cast<char>(u.code_point));
    } else {
      auto b = UnicodeToCp437(u.code_point);
      out.push_back(b && *b >= 0x80 ? static_cast<char>(*b) : '?');
    }
  }
  return out;
}

// Whether bytes given block by block are well-formed UTF-8 (a character may be cut between
// two blocks).
class Utf8Blocks {
 public:
  // False at the first byte that is not UTF-8.
  bool Add(std::string_view bytes) {
    if (!carry_.empty()) {
      carry_.append(bytes);
      bytes = carry_;
    }
    size_t i = 0;
    while (i < bytes.size()) {
      if (static_cast<unsigned char>(bytes[i]) < 0x80) {  // ASCII, nearly every byte
        ++i;
        continue;
      }
      Utf8Char u = DecodeUtf8(bytes.substr(i));
      if (u.status == Utf8Char::kInvalid) return false;
      if (u.status == Utf8Char::kIncomplete) break;
      i += u.length;
    }
    carry_ = std::string(bytes.substr(i));
    return true;
  }
  // At the end: no character was left cut off.
  bool Whole() const { return carry_.empty(); }

 private:
  std::string carry_;
};

// Where the first line end ("\n") of the n bytes at p lies (n: none), and whether the bytes
// before it are all below 128: both looked for in one pass, sixteen or eight bytes at a time.
[[gnu::always_inline]] inline size_t FindLineEnd(const char* p, size_t n, bool& ascii) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  uint64_t high = 0;
  size_t k = 0;
#if defined(__SSE2__)
  // A mask of the line ends in sixteen bytes and one of their high bits.
  unsigned earlier = 0;  // all ones once a group before held a byte from 128 on
  for (; k + 16 <= n; k += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const unsigned ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n'))));
    const unsigned highs = static_cast<unsigned>(_mm_movemask_epi8(b));
    if (ends != 0) {
      // ends ^ (ends - 1): the first end's bit and the bits below it.
      ascii = ((earlier | highs) & (ends ^ (ends - 1))) == 0;
      return k + static_cast<size_t>(std::countr_zero(ends));
    }
    if (highs != 0) earlier = ~0u;
  }
  if (earlier != 0) high = kHigh;
#endif
  if constexpr (std::endian::native == std::endian::little) {
    for (; k + 8 <= n; k += 8) {
      uint64_t word;
      std::memcpy(&word, p + k, 8);
      // The bytes that are "\n" become zero; a zero byte gets its high bit set here (only
      // bytes above a zero can be marked wrongly, so the lowest mark is the first end).
      const uint64_t x = word ^ (kOnes * '\n');
      const uint64_t ends = (x - kOnes) & ~x & kHigh;
      if (ends != 0) {
        const int at = std::countr_zero(ends) / 8;
        const uint64_t before = at == 0 ? 0 : word & (~uint64_t{0} >> (64 - 8 * at));
        ascii = ((high | before) & kHigh) == 0;
        return k + static_cast<size_t>(at);
      }
      high |= word;
    }
  }
  for (; k < n && p[k] != '\n'; ++k) high |= static_cast<unsigned char>(p[k]);
  ascii = (high & kHigh) == 0;
  return k;
}

// Whether every byte is below 128, looked at eight at a time.
bool IsAscii(std::string_view bytes) {
  uint64_t high = 0;
  size_t k = 0;
  for (; k + 8 <= bytes.size(); k += 8) {
    uint64_t word;
    std::memcpy(&word, bytes.data() + k, 8);
    high |= word;
  }
  for (; k < bytes.size(); ++k) high |= static_cast<unsigned char>(bytes[k]);
  return (high & 0x8080808080808080ull) == 0;
}

// Whether a line of a UTF-8 file comes back as the same bytes once it is text: whole (not
// cut where a line is cut, which can split a character), in NFC (no character from U+0300
// on), and without the two characters below U+0300 that code page 437 keeps among its
// control values (pilcrow and section sign, which go out as those values).
bool Utf8AsItIs(std::string_view bytes) {
  if (bytes.size() + 1 >= TextReader::kMaxLineBytes) return false;
  for (size_t k = 0; k < bytes.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(bytes[k]);
    if (c >= 0xCC) return false;
    if (c == 0xC2 && k + 1 < bytes.size() && (bytes[k + 1] == '\xB6' || bytes[k + 1] == '\xA7'))
      return false;
  }
  return true;
}

bool LstatOk(const std::string& path, struct stat* st) {
  return ::lstat(path.c_str(), st) == 0;
}
bool StatOk(const std::string& path, struct stat* st) {
  return ::stat(path.c_str(), st) == 0;
}

bool WriteFully(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Splits a DOS name after its drive into parts; absolute is set for a leading separator.
std::vector<std::string> SplitName(std::string_view name, bool* absolute) {
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    name.remove_prefix(2);
  *absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  std::vector<std::string> parts;
  std::string part;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The entry of dir whose name equals part regardless of case; the exact spelling wins, and
// among several others the smallest, so that the choice does not depend on directory order.
// A hidden entry (a name beginning with ".") is found only by its exact spelling: an
// upper-cased name must not reach a user's ".profile" as ".PROFILE".
std::optional<std::string> FindIgnoringCase(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / part, ec))) return part;
  if (!part.empty() && part[0] == '.') return std::nullopt;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (SameIgnoringCase(n, part) && (!best || n < *best)) best = n;
  }
  return best;
}

// The temporary file of a whole-file write of base: ".BASE.<pid>.<serial>.tmp".
std::string TemporaryName(const std::string& base, long pid, unsigned serial) {
  return "." + base + "." + std::to_string(pid) + "." + std::to_string(serial) + ".tmp";
}

// Removes what interrupted writes of base left in dir: temporary files of base whose
// process no longer runs. This process's own are stale too, since it removes those of its
// failed writes at once (and a process that had its number before may have left some).
void RemoveStaleTemporaries(const fs::path& dir, const std::string& base) {
  const std::string prefix = "." + base + ".";
  const std::string suffix = ".tmp";
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.size() <= prefix.size() + suffix.size() || n.compare(0, prefix.size(), prefix) != 0 ||
        n.compare(n.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string middle =
        n.substr(prefix.size(), n.size() - prefix.size() - suffix.size());  // <pid>.<serial>
    const size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot > 9 || dot + 1 == middle.size() ||
        middle.find_first_not_of("0123456789.") != std::string::npos ||
        middle.find('.', dot + 1) != std::string::npos)
      continue;
    const long pid = std::stol(middle.substr(0, dot));
    const bool alive =
        pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
    struct stat st;
    if (!alive && LstatOk(it->path().string(), &st) && S_ISREG(st.st_mode))
      ::unlink(it->path().c_str());
  }
}

}  // namespace

DosFiles::DosFiles(std::string root) : root_(std::move(root)) {}

std::string DosFiles::Resolve(std::string_view name, bool match_last) const {
  if (name.empty() || name.find('\0') != std::string_view::npos) return {};
  bool absolute = false;
  std::vector<std::string> parts = SplitName(name, &absolute);
  if (confined_ && (absolute || std::find(parts.begin(), parts.end(), "..") != parts.end()))
    return {};
  fs::path cur = absolute ? fs::path("/") : fs::path(root_);
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = Utf8FromCp437(parts[i]);
    bool last = i + 1 == parts.size();
    if (part != "." && part != ".." && (!last || match_last)) {
      if (auto found = FindIgnoringCase(cur, part)) part = *found;
    }
    cur /= part;
  }
  return cur.string();
}

std::string DosFiles::HostPath(std::string_view name) const {
  return Resolve(name, true);
}

bool DosFiles::Exists(std::string_view name) const {
  std::string path = HostPath(name);
  struct stat st;
  return !path.empty() && StatOk(path, &st) && S_ISREG(st.st_mode);
}

bool DosFiles::ReachesOutsideRoot(std::string_view name) const {
  const std::string path = HostPath(name);
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path root = fs::canonical(root_, ec);
  if (ec) return true;
  const fs::path p(path);
  // The folders on the way are resolved as they are; a link as the last part must lead to
  // something that exists.
  const fs::path real = fs::is_symlink(fs::symlink_status(p, ec)) ? fs::canonical(p, ec)
                                                                  : fs::weakly_canonical(p, ec);
  if (ec) return true;
  auto [r, t] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return r != root.end();
}

bool DosFiles::IsDirectory(std::string_view name) const {
  std::string path = HostPath(name);
  struct stat st;
  return !path.empty() && StatOk(path, &st) && S_ISDIR(st.st_mode);
}

std::optional<std::string> DosFiles::ReadAll(std::string_view name, uint64_t limit) const {
  std::string path = HostPath(name);
  struct stat st;
  if (path.empty() || !StatOk(path, &st) || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > limit) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read in blocks up to the limit: the file may have grown since it was looked at.
  std::string bytes;
  char block[65536];
  while (in.read(block, sizeof block) || in.gcount() > 0) {
    bytes.append(block, static_cast<size_t>(in.gcount()));
    if (bytes.size() > limit) return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::optional<uint64_t> DosFiles::FileSize(std::string_view name) const {
  std::string path = HostPath(name);
  struct stat st;
  if (path.empty() || !StatOk(path, &st) || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool DosFiles::WriteAll(std::string_view name, std::string_view bytes) {
  std::string target = HostPath(name);
  if (target.empty()) return false;
  struct stat st;
  bool existed = StatOk(target, &st);
  if (existed && !S_ISREG(st.st_mode)) return false;
  // Through a symbolic link the file it points to is replaced, not the link.
  struct stat lst;
  if (LstatOk(target, &lst) && S_ISLNK(lst.st_mode)) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(target, ec);
    if (ec) return false;
    target = real.string();
  }
  fs::path target_path(target);
  fs::path dir = target_path.parent_path();
  if (dir.empty()) dir = ".";
  std::string base = target_path.filename().string().substr(0, 200);

  RemoveStaleTemporaries(dir, base);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = (dir / TemporaryName(base, ::getpid(), ++temp_serial_)).string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = true;
  if (existed) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && !Injected() && WriteFully(fd, bytes);
  ok = ok && !Injected() && ::fsync(fd) == 0;
  if (Injected()) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = !Injected() && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool DosFiles::Append(std::string_view name, std::string_view bytes) {
  std::string path = HostPath(name);
  if (path.empty()) return false;
  struct stat st;
  // Only files and character devices: a pipe without a reader would block the program.
  if (StatOk(path, &st) && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return false;
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  off_t old_size = regular ? st.st_size : 0;
  bool ok = !Injected() && WriteFully(fd, bytes);
  if (Injected()) ok = false;
  if (!ok && regular) (void)::ftruncate(fd, old_size);
  if (::close(fd) != 0 && ok) {
    // The text may be on the disk in part: cut the file back through a new descriptor.
    ok = false;
    if (regular) (void)::truncate(path.c_str(), old_size);
  }
  return ok;
}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
  if (this != &other) {
    Close();
    files_ = other.files_;
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

bool AppendFile::OpenPath() {
  struct stat st;
  // Only files and character devices: a pipe without a reader would block the program.
  if (StatOk(path_, &st) && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) return false;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd_ < 0) return false;
  if (::fstat(fd_, &st) != 0) {
    Close();
    return false;
  }
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return true;
}

bool AppendFile::Open(DosFiles& files, std::string_view name) {
  Close();
  if (files.FailuresInjected()) return false;
  files_ = &files;
  path_ = files.HostPath(name);
  return !path_.empty() && OpenPath();
}

bool AppendFile::Write(std::string_view bytes) {
  if (files_ == nullptr || files_->FailuresInjected() || path_.empty()) return false;
  struct stat st;
  if (fd_ >= 0 && (!StatOk(path_, &st) || st.st_dev != device_ || st.st_ino != inode_)) Close();
  if (fd_ < 0 && !OpenPath()) return false;
  bool regular = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  off_t old_size = regular ? st.st_size : 0;
  bool ok = !files_->Injected() && WriteFully(fd_, bytes);
  if (!ok && regular) (void)::ftruncate(fd_, old_size);
  return ok;
}

void AppendFile::StartWriteBack() {
#if defined(__linux__)
  if (fd_ >= 0) (void)::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool DosFiles::Rename(std::string_view from, std::string_view to) {
  if (Injected()) return false;
  std::string src = HostPath(from);
  std::string dst = HostPath(to);
  struct stat sst, dst_st;
  if (src.empty() || dst.empty() || !LstatOk(src, &sst)) return false;
  if (LstatOk(dst, &dst_st)) {
    if (dst_st.st_dev != sst.st_dev || dst_st.st_ino != sst.st_ino) return false;
    // The same file under another spelling: it takes the spelling given.
    dst = Resolve(to, false);
    if (dst == src) return true;
  }
  return ::rename(src.c_str(), dst.c_str()) == 0;
}

bool DosFiles::Replace(std::string_view from, std::string_view to) {
  if (Injected()) return false;
  const std::string src = HostPath(from);
  const std::string dst = HostPath(to);
  struct stat sst, dst_st;
  if (src.empty() || dst.empty() || !LstatOk(src, &sst) || !S_ISREG(sst.st_mode)) return false;
  if (LstatOk(dst, &dst_st) && !S_ISREG(dst_st.st_mode)) return false;
  const int fd = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced && ::rename(src.c_str(), dst.c_str()) == 0;
}

bool DosFiles::Remove(std::string_view name) {
  if (Injected()) return false;
  std::string path = HostPath(name);
  struct stat st;
  if (path.empty() || !LstatOk(path, &st) || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool DosFiles::WildcardMatch(std::string_view pattern, std::string_view name) {
  auto split = [](std::string_view s) {
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos) return std::pair{s, std::string_view()};
    return std::pair{s.substr(0, dot), s.substr(dot + 1)};
  };
  // match[i][j]: p[i..] matches s[j..]. Built from the ends, so it is linear in both.
  auto part = [](std::string_view p, std::string_view s) {
    const size_t m = p.size(), n = s.size();
    std::vector<char> next(n + 1, 0), cur(n + 1, 0);
    next[n] = 1;  // empty pattern matches only the empty rest
    for (size_t i = m; i-- > 0;) {
      for (size_t j = n + 1; j-- > 0;) {
        bool ok;
        if (p[i] == '*') {
          ok = next[j] || (j < n && cur[j + 1]);
        } else if (j == n) {
          ok = p[i] == '?' && next[j];  // "?" also stands for nothing at the end
        } else {
          ok = (p[i] == '?' || UpperAscii(p[i]) == UpperAscii(s[j])) && next[j + 1];
        }
        cur[j] = ok;
      }
      std::swap(next, cur);
    }
    return next[0] != 0;
  };
  auto [pbase, pext] = split(pattern);
  auto [nbase, next] = split(name);
  return part(pbase, nbase) && part(pext, next);
}

std::vector<DirEntry> DosFiles::Find(std::string_view pattern, bool include_directories) const {
  std::vector<DirEntry> out;
  if (pattern.find('\0') != std::string_view::npos) return out;
  size_t sep = pattern.find_last_of("\\/");
  std::string_view dir_name, file_pattern = pattern;
  if (sep != std::string_view::npos) {
    dir_name = pattern.substr(0, sep + 1);
    file_pattern = pattern.substr(sep + 1);
  } else if (pattern.size() >= 2 && pattern[1] == ':') {
    dir_name = pattern.substr(0, 2);
    file_pattern = pattern.substr(2);
  }
  std::string dir = root_;
  if (!dir_name.empty()) {
    bool absolute = false;
    bool drive_only = SplitName(dir_name, &absolute).empty();
    dir = drive_only ? (absolute ? std::string("/") : root_) : HostPath(dir_name);
    if (confined_ && absolute) return out;
  }
  bool show_hidden = !file_pattern.empty() && file_pattern[0] == '.';
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string host_name = it->path().filename().string();
    if (host_name.empty() || (host_name[0] == '.' && !show_hidden)) continue;
    std::string name = DosSpelling(host_name);
    if (!WildcardMatch(file_pattern, name)) continue;
    std::error_code sec;
    fs::file_status status = it->status(sec);  // follows symbolic links
    if (sec) continue;
    DirEntry e;
    e.name = name;
    if (fs::is_directory(status)) {
      if (!include_directories) continue;
      e.directory = true;
    } else if (fs::is_regular_file(status)) {
      e.size = it->file_size(sec);
      if (sec) e.size = 0;
    } else {
      continue;  // devices, pipes and sockets are no files to the program
    }
    out.push_back(std::move(e));
  }
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) {
    std::string ua = a.name, ub = b.name;
    std::transform(ua.begin(), ua.end(), ua.begin(), UpperAscii);
    std::transform(ub.begin(), ub.end(), ub.begin(), UpperAscii);
    return ua != ub ? ua < ub : a.name < b.name;
  });
  return out;
}

uint64_t DosFiles::FreeSpace() const {
  struct statvfs vfs;
  if (::statvfs(root_.c_str(), &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

char DosFiles::CurrentDrive() const {
  return 'C';
}

std::string DosFiles::CurrentDirectory() const {
  std::error_code ec;
  fs::path abs = fs::canonical(root_, ec);
  if (ec) return {};
  std::string dos = DosSpelling(abs.string());
  std::replace(dos.begin(), dos.end(), '/', '\\');
  std::transform(dos.begin(), dos.end(), dos.begin(), UpperAscii);
  return std::string(1, CurrentDrive()) + ":" + dos;
}

DateTime DosFiles::Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm tm{};
  localtime_r(&now.tv_sec, &tm);
  return DateTime{tm.tm_year + 1900,
                  tm.tm_mon + 1,
                  tm.tm_mday,
                  tm.tm_hour,
                  tm.tm_min,
                  tm.tm_sec,
                  static_cast<int>(now.tv_nsec / 10000000)};
}

// Each of the n bytes at in as the character of that value, at out.
[[gnu::always_inline]] inline void WidenBytes(Char* out, const char* in, size_t n) {
#if defined(__SSE2__)
  // Lines are short: eight or four at a time, the last group overlapping the one before
  // (a loop left to the compiler widens sixteen at a time and the rest one by one).
  if (n >= 4) {
    const __m128i zero = _mm_setzero_si128();
    auto eight = [&](size_t k) {
      const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + k));
      const __m128i w = _mm_unpacklo_epi8(b, zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi16(w, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 4), _mm_unpackhi_epi16(w, zero));
    };
    auto four = [&](size_t k) {
      int32_t word;
      std::memcpy(&word, in + k, 4);
      const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi16(w, zero));
    };
    if (n < 8) {
      four(0);
      four(n - 4);
      return;
    }
    for (size_t k = 0; k + 8 < n; k += 8) eight(k);
    eight(n - 8);
    return;
  }
#endif
  for (size_t k = 0; k < n; ++k) out[k] = static_cast<unsigned char>(in[k]);
}

// The bytes as text into line's storage, written over what it held.
[[gnu::always_inline]] inline void AssignBytes(Text& line, std::string_view bytes) {
  const size_t n = bytes.size();
  size_t kept = std::min(n, line.size());
  // A growth by resize fills the new characters before they are written: a few are added
  // one by one instead (a resize that is no growth fills nothing).
  if (n - kept > 4) kept = n;
  line.resize(kept);
  WidenBytes(line.data(), bytes.data(), kept);
  for (size_t k = kept; k < n; ++k) line.push_back(static_cast<unsigned char>(bytes[k]));
}

TextReader::TextReader(size_t block_bytes) : block_(std::max<size_t>(block_bytes, 4)) {}

TextReader& TextReader::operator=(TextReader&& other) noexcept {
  if (this == &other) return *this;
  Close();
  fd_ = std::exchange(other.fd_, -1);
  block_ = std::move(other.block_);
  other.block_.assign(std::max<size_t>(block_.size(), 4), 0);
  pos_ = std::exchange(other.pos_, 0);
  end_ = std::exchange(other.end_, 0);
  offset_ = std::exchange(other.offset_, 0);
  decided_ = std::exchange(other.decided_, false);
  encoding_ = std::exchange(other.encoding_, TextEncoding::kCp437);
  return *this;
}

bool TextReader::Open(const DosFiles& files, std::string_view name) {
  Close();
  std::string path = files.HostPath(name);
  struct stat st;
  if (path.empty() || !StatOk(path, &st) || !S_ISREG(st.st_mode)) return false;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  // A file that starts with the byte-order mark is UTF-8 if the rest is (then the mark is
  // skipped); in code page 437 those three bytes are text.
  Fill();
  if (end_ >= 3 && SkipByteOrderMark(std::string_view(block_.data(), 3)).empty()) {
    pos_ = 3;
    DecideEncoding();
    if (encoding_ == TextEncoding::kCp437) pos_ = 0;
  }
  return true;
}

bool TextReader::Refill() {
  pos_ = end_ = 0;
  if (fd_ < 0) return false;
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // the end, or a file that cannot be read on
    end_ = static_cast<size_t>(n);
    offset_ += end_;
    return true;
  }
}

void TextReader::DecideEncoding() {
  // What was read so far is ASCII (or the mark): the rest of the file decides, the rest of
  // the block held first, then the file after it (read without moving on in it).
  Utf8Blocks check;
  bool ok = check.Add(std::string_view(block_.data() + pos_, end_ - pos_));
  if (ok && fd_ >= 0) {
    std::vector<char> chunk(std::max<size_t>(block_.size(), 65536));
    for (uint64_t at = offset_;;) {
      const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), static_cast<off_t>(at));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      at += static_cast<uint64_t>(n);
      if (!(ok = check.Add(std::string_view(chunk.data(), static_cast<size_t>(n))))) break;
    }
  }
  encoding_ = ok && check.Whole() ? TextEncoding::kUtf8 : TextEncoding::kCp437;
  decided_ = true;
}

TextEncoding TextReader::Encoding() {
  if (!decided_ && IsOpen()) DecideEncoding();
  return encoding_;
}

[[gnu::always_inline]] inline bool TextReader::NextLine(std::string_view& bytes, bool& ascii) {
  if (!Fill()) return false;
  // Most lines lie within the block: they are taken where they are.
  const char* start = block_.data() + pos_;
  const size_t rest = end_ - pos_;
  size_t n = FindLineEnd(start, rest, ascii);
  if (n == rest) [[unlikely]] {
    GatherLine(bytes, ascii);
    return true;
  }
  pos_ += n + 1;
  if (n > kMaxLineBytes) [[unlikely]] {
    n = kMaxLineBytes;
    ascii = IsAscii(std::string_view(start, n));
  }
  if (n > 0 && start[n - 1] == '\r') --n;
  bytes = std::string_view(start, n);
  return true;
}

void TextReader::GatherLine(std::string_view& bytes, bool& ascii) {
  // As much of it as is kept.
  const char* start = block_.data() + pos_;
  size_t n = end_ - pos_;
  line_.assign(start, std::min(n, kMaxLineBytes));
  pos_ = end_;
  while (Fill()) {
    start = block_.data() + pos_;
    n = end_ - pos_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', n));
    if (newline) n = static_cast<size_t>(newline - start);
    if (line_.size() < kMaxLineBytes)
      line_.append(start, std::min(n, kMaxLineBytes - line_.size()));
    pos_ += newline ? n + 1 : n;
    if (newline) break;
  }
  bytes = line_;
  if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
  ascii = IsAscii(bytes);
}

void TextReader::Decode(std::string_view bytes, bool ascii, Text& line) {
  // Lines of ASCII mean the same in both encodings: the file's is decided at its first line
  // that is not, by that line and one pass over the rest.
  if (!ascii && !decided_) {
    DecideEncoding();
    if (!IsValidUtf8(bytes)) encoding_ = TextEncoding::kCp437;
  }
  if (!ascii && encoding_ == TextEncoding::kUtf8) {
    line = DecodeText(bytes, encoding_);
    return;
  }
  AssignBytes(line, bytes);
}

bool TextReader::ReadLine(Text& line, size_t max_chars) {
  std::string_view bytes;
  bool ascii = true;
  if (!NextLine(bytes, ascii)) return false;
  if (ascii) {
    // Its text is its bytes: the cut comes first, and no more is widened than is kept.
    AssignBytes(line, std::string_view(bytes.data(), std::min(bytes.size(), max_chars)));
    return true;
  }
  Decode(bytes, false, line);
  if (line.size() > max_chars) line.resize(max_chars);
  return true;
}

TextReader::LineStart TextReader::ReadLineAfter(std::string_view prefix, Text& rest, Text& line,
                                                size_t max_chars) {
  std::string_view bytes;
  bool ascii = true;
  if (!NextLine(bytes, ascii)) return LineStart::kEnd;
  if (ascii) {
    bytes = std::string_view(bytes.data(), std::min(bytes.size(), max_chars));
    if (bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin())) {
      AssignBytes(rest,
                  std::string_view(bytes.data() + prefix.size(), bytes.size() - prefix.size()));
      return LineStart::kPrefix;
    }
    AssignBytes(line, bytes);
    return LineStart::kOther;
  }
  Decode(bytes, false, line);
  if (line.size() > max_chars) line.resize(max_chars);
  if (line.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), line.begin()))
    return LineStart::kOther;
  rest.assign(TextView(line).substr(prefix.size()));
  return LineStart::kPrefix;
}

std::optional<Text> TextReader::ReadLine() {
  Text line;
  if (!ReadLine(line)) return std::nullopt;
  return line;
}

bool TextReader::ReadLineUtf8(std::string& line) {
  std::string_view bytes;
  bool ascii = true;
  if (!NextLine(bytes, ascii)) return false;
  if (ascii || (decided_ && encoding_ == TextEncoding::kUtf8 && Utf8AsItIs(bytes))) {
    line.assign(bytes);
    return true;
  }
  Decode(bytes, ascii, text_);
  line.clear();
  AppendUtf8FromText(line, text_);
  return true;
}

int TextReader::ReadByte() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(block_[pos_++]);
}

int TextReader::PeekByte() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(block_[pos_]);
}

bool TextReader::AtEnd() {
  return PeekByte() < 0;
}

void TextReader::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pos_ = end_ = 0;
  offset_ = 0;
  encoding_ = TextEncoding::kCp437;
  decided_ = false;
}

}  // namespace ravek
