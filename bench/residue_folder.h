// The folder the residue benchmarks run in: the demo's CONFIG.RVB, matrix and rule set,
// and BIG.RVB, the residue pairs of the demo's CHECK.RVB repeated to the number asked for,
// in the demo's code page 437 or in UTF-8.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/text_encoding.h"

namespace ravek::bench {

inline std::filesystem::path MakeResidueFolder(const std::string& tag, int pairs,
                                               bool utf8 = false) {
  namespace fs = std::filesystem;
  fs::path dir =
      fs::temp_directory_path() / ("ravek-bench-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = fs::path(RAVEK_SOURCE_DIR) / "examples";
  for (const char* name : {"CONFIG.RVB", "DEMO.MAX", "DEMO.RVK"})
    fs::copy_file(examples / name, dir / name);
  std::ifstream check(examples / "CHECK.RVB", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(check, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("<<", 0) == 0 || line.rfind("=?", 0) == 0) lines.push_back(line);
  }
  std::ofstream big(dir / "BIG.RVB", std::ios::binary);
  big << "// residue check\r\n";
  for (int n = 0; n < pairs; ++n) {
    size_t k = (2 * static_cast<size_t>(n)) % lines.size();
    for (size_t j : {k, k + 1}) big << (utf8 ? Utf8FromCp437(lines[j]) : lines[j]) << "\r\n";
  }
  return dir;
}

}  // namespace ravek::bench
