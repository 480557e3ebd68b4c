// File services with the behaviour of DOS names on a Linux file system: names are compared
// without regard to case (the program upper-cases them, users' files are often lower-case),
// "\" and "/" both separate directories, and a leading drive letter with a colon is accepted.
// Text is written with CR LF line ends and read with CR LF or LF. A failure can be injected
// for tests, since tests run as root and cannot rely on file permissions.
//
// Names are code page 437 text; on disk they are UTF-8. A name is only ever resolved as a
// path below the root (or, when it starts with "\", from the host's root directory, which
// plays the part of the root of drive C:). A name holding a zero byte names no file.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/text_encoding.h"

namespace ravek {

struct DirEntry {
  // As spelled on disk, in code page 437 (a character the code page lacks shows as "?").
  std::string name;
  uint64_t size = 0;
  bool directory = false;
};

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
};

class DosFiles {
 public:
  // All names are relative to the directory root (the current directory of the program).
  explicit DosFiles(std::string root = ".");

  const std::string& Root() const { return root_; }

  // The host path for a DOS name: an existing file or directory is found whatever the case
  // of its letters, except a hidden one (beginning with "."), which only its exact spelling
  // finds; a name that does not exist keeps the spelling given. Empty for a name
  // that can name no file (empty, or holding a zero byte).
  std::string HostPath(std::string_view name) const;

  bool Exists(std::string_view name) const;  // a regular file of that name exists
  // True when what the name reaches on disk lies outside the root: through "..", from the
  // host's root, or through a symbolic link (also one that leads nowhere, since writing
  // through it would create its target).
  bool ReachesOutsideRoot(std::string_view name) const;
  bool IsDirectory(std::string_view name) const;

  // The whole file as bytes; nullopt if it cannot be read, or if it holds more than limit
  // bytes (looked at before anything is read, so a huge file costs nothing).
  std::optional<std::string> ReadAll(std::string_view name, uint64_t limit = UINT64_MAX) const;
  // The size of a regular file; nullopt if there is none of that name.
  std::optional<uint64_t> FileSize(std::string_view name) const;
  // Writes the bytes to a temporary file beside the target and renames it over the target
  // only when everything was written and synced: the old file survives every failure. An
  // existing target that is not a regular file (a directory, a device) is refused.
  bool WriteAll(std::string_view name, std::string_view bytes);
  // Appends (creating the file if needed); false on failure, and a regular file is cut back
  // to its old length so that no half-written text is left behind.
  bool Append(std::string_view name, std::string_view bytes);
  // As DOS does, fails when the new name already exists (unless it is the same file under
  // another spelling of case, which then takes the new spelling).
  bool Rename(std::string_view from, std::string_view to);
  // Puts the file from in the place of to in one step, replacing to's old file if there is
  // one: to names the old file or the new one, never neither. An existing to that is not a
  // regular file is refused. from is synced first.
  bool Replace(std::string_view from, std::string_view to);
  // Deletes a file; a directory is not removed.
  bool Remove(std::string_view name);

  // Directory search (find first / find next) by a DOS wildcard pattern, matched
  // case-insensitively; the pattern may start with a directory ("RULES\*.RVK"). Names that
  // start with "." are hidden unless the pattern starts with one. Only regular files unless
  // directories are asked for. The result is sorted by name, since the host's directory
  // order means nothing to a user.
  std::vector<DirEntry> Find(std::string_view pattern, bool include_directories = false) const;
  // DOS matching: the name and the pattern are split at their last "." into a base and an
  // extension, matched separately. "*" matches any run of characters, "?" any one character
  // or none at the end of its part (so "????????.MAX" finds A.MAX). "*.*" matches every
  // name, a pattern without a dot matches only names without an extension, and "NAME.*"
  // matches NAME too. Letters A-Z match regardless of case.
  static bool WildcardMatch(std::string_view pattern, std::string_view name);

  uint64_t FreeSpace() const;  // bytes free to the user on the file system of the root
  // The one drive there is: C, the letter DOS gives the first hard disk. The whole host
  // file system is that drive, its root directory the host's "/".
  char CurrentDrive() const;
  // The root as DOS would show it: drive, colon, the absolute path with "\" separators in
  // upper case, e.g. "C:\HOME\USER\WORK". Empty if the directory cannot be found.
  std::string CurrentDirectory() const;

  static DateTime Now();

  // Tests: make every write, append, rename and remove fail from now on. WriteAll fails at
  // the point of writing its temporary file, which must then be cleaned away.
  void InjectFailures(bool fail) { fail_ = fail; }
  bool FailuresInjected() const { return fail_; }
  // Tests: the n-th file operation from now on fails (1 is the next; 0 fails none). The
  // operations counted are each write, fsync, close, rename and remove of WriteAll,
  // Append, Rename and Remove. OperationsCounted tells how many there were since, so that
  // a test can walk n over every operation of a save.
  void FailOperation(unsigned n) {
    fail_at_ = n;
    operations_ = 0;
  }
  unsigned OperationsCounted() const { return operations_; }
  // Fuzzing: names that start from the host's root or climb out with ".." name no file,
  // so that a session driven by random input touches nothing outside the root.
  void ConfineToRoot(bool confine) { confined_ = confine; }

 private:
  friend class AppendFile;  // its writes are file operations too
  // Counts one file operation; true when it is to fail.
  bool Injected() {
    ++operations_;
    return fail_ || operations_ == fail_at_;
  }

  // Resolves a name; the last part is looked up case-insensitively only if match_last.
  std::string Resolve(std::string_view name, bool match_last) const;

  std::string root_;
  bool fail_ = false;
  bool confined_ = false;
  unsigned fail_at_ = 0;
  unsigned operations_ = 0;
  unsigned temp_serial_ = 0;  // makes the names of temporary files unique within a run
};

// A file kept open for appending (the transcript): each Write appends as DosFiles::Append
// does, cutting a regular file back to its old length when the write fails, without
// resolving the name and opening the file again every time. When the name has come to name
// another file meanwhile (renamed, removed or replaced), it is opened again by that name.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;
  AppendFile(AppendFile&& other) noexcept { *this = std::move(other); }
  AppendFile& operator=(AppendFile&& other) noexcept;

  // Opens (creating the file if needed); false where DosFiles::Append would fail.
  bool Open(DosFiles& files, std::string_view name);
  bool Write(std::string_view bytes);
  // Starts writing what was appended out to the disk without waiting for it, so that a
  // later fsync of the file (as Replace does) finds little left to do. A hint: nothing
  // changes in what the file holds.
  void StartWriteBack();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  bool OpenPath();

  DosFiles* files_ = nullptr;
  std::string path_;
  int fd_ = -1;
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
};

// Reads a text file as a stream, line by line or byte by byte: CR LF or LF ends a line. Only
// a block of the file is in memory at a time, so a batch file of any length costs the same.
// A file that is valid UTF-8 (its byte-order mark skipped) has its lines converted to code
// page 437; any other file is code page 437 already and its bytes are kept as they are. The
// encoding is found in one pass over the rest of the file at the first line that is not
// ASCII (or when it is asked for): a file of ASCII alone is never read twice. Bytes
// (ReadByte, PeekByte) are always the file's own.
class TextReader {
 public:
  // A line keeps at most this many bytes; the rest of a longer one is skipped.
  static constexpr size_t kMaxLineBytes = 4096;
  // The block read from the file at a time.
  static constexpr size_t kBlockBytes = 64 * 1024;

  // block_bytes: the size of the block (tests make it small to cut lines between blocks).
  explicit TextReader(size_t block_bytes = kBlockBytes);
  ~TextReader() { Close(); }
  TextReader(const TextReader&) = delete;
  TextReader& operator=(const TextReader&) = delete;
  TextReader(TextReader&& other) noexcept { *this = std::move(other); }
  TextReader& operator=(TextReader&& other) noexcept;

  bool Open(const DosFiles& files, std::string_view name);
  bool IsOpen() const { return fd_ >= 0; }
  // Decides the encoding now if no line has needed it yet (from the position reached on).
  TextEncoding Encoding();
  // The next line without its line end; nullopt at the end of the file.
  std::optional<Text> ReadLine();
  // The same into line, whose storage is used again, cut to max_chars characters; false
  // (line left as it was) at the end.
  bool ReadLine(Text& line, size_t max_chars = SIZE_MAX);
  // The same, for a line that may begin with prefix (ASCII characters): such a line goes
  // into rest without the prefix, any other whole into line (rest left as it was). A line
  // beyond ASCII is decoded into line first, whatever it begins with.
  enum class LineStart { kEnd, kPrefix, kOther };
  LineStart ReadLineAfter(std::string_view prefix, Text& rest, Text& line,
                          size_t max_chars = SIZE_MAX);
  // The next line in UTF-8, as ReadLine's text would be written; false at the end.
  bool ReadLineUtf8(std::string& line);
  // The next byte, or -1 at the end; PeekByte leaves it to be read.
  int ReadByte();
  int PeekByte();
  bool AtEnd();
  void Close();

 private:
  // The bytes of the next line (up to kMaxLineBytes, without the line end), valid until the
  // next read; false at the end of the file. ascii tells whether every byte is below 128:
  // then the bytes are the line's text as they are, else Decode gives it.
  bool NextLine(std::string_view& bytes, bool& ascii);
  // NextLine for a line that reaches the end of the block.
  void GatherLine(std::string_view& bytes, bool& ascii);
  // The line's bytes as text, deciding the encoding at the first line that is not ASCII.
  void Decode(std::string_view bytes, bool ascii, Text& line);
  // Reads the next block when the one held is used up; false at the end of the file.
  bool Fill() { return pos_ < end_ || Refill(); }
  bool Refill();
  void DecideEncoding();

  int fd_ = -1;
  std::vector<char> block_;
  size_t pos_ = 0, end_ = 0;  // the bytes of block_ not yet read
  uint64_t offset_ = 0;       // of the byte after block_'s last in the file
  bool decided_ = false;
  TextEncoding encoding_ = TextEncoding::kCp437;
  std::string line_;  // a line cut between blocks, its storage used again
  Text text_;         // a line on its way to UTF-8
};

}  // namespace ravek
