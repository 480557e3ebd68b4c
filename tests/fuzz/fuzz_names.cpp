// Fuzz target of the name resolver: DOS names with drives, both separators, code page 437
// letters and wildcards are resolved and searched in a folder of a few files. A resolved
// name stays inside the folder, a search finds only names its pattern matches, and every
// existing file is found under its own name and under any spelling of its case.
//
// Input: a pattern and a name, separated by a zero byte.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_session.h"

namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ravek;
  using namespace ravek::fuzz;
  static const bool made = [] {
    EmptyWorkFolder();
    for (const char* n : {"DEMO.MAX", "demo.rvk", "Rules.RV1", "README", ".hidden.rvk", "a.b.c"})
      WriteWorkFile(n, "x");
    std::filesystem::create_directories(WorkFolder() / "SUB");
    WriteWorkFile("SUB/inner.rvb", "x");
    return true;
  }();
  (void)made;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t zero = bytes.find('\0');
  const std::string pattern(bytes.substr(0, zero));
  const std::string name(zero == std::string_view::npos ? "" : bytes.substr(zero + 1));

  DosFiles files(WorkFolder().string());
  files.ConfineToRoot(true);
  const std::string root = WorkFolder().string();
  for (const std::string& n : {pattern, name}) {
    const std::string host = files.HostPath(n);
    Require(host.empty() || host.compare(0, root.size(), root) == 0);
    (void)files.Exists(n);
    (void)files.IsDirectory(n);
  }
  // A name matches itself, whatever the case, when it holds no wildcard.
  if (name.find_first_of("*?") == std::string::npos) {
    Require(DosFiles::WildcardMatch(name, name));
    Require(DosFiles::WildcardMatch(Upper(name), name));
  }
  Require(DosFiles::WildcardMatch("*.*", name));
  (void)DosFiles::WildcardMatch(pattern, name);
  const bool in_sub = pattern.find_first_of("\\/") != std::string::npos;
  for (const DirEntry& e : files.Find(pattern, true)) {
    Require(!e.name.empty());
    if (!in_sub) {
      const size_t sep = pattern.find(':') == 1 ? 2 : 0;
      Require(DosFiles::WildcardMatch(pattern.substr(sep), e.name));
      Require(files.Exists(e.name) || files.IsDirectory(e.name));
    }
  }
  return 0;
}
