// What the fuzz targets that run whole sessions share: a private folder for the files the
// session reads and writes (their DosFiles are confined to it, since a command such as
// T/\ETC\NAME would otherwise write anywhere on the machine), and the splitting of an input into
// parts.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/interpreter.h"

namespace ravek::fuzz {

// A folder of this process under the temporary folder, emptied for every input and removed
// when the process ends.
inline const std::filesystem::path& WorkFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder()
        : path(std::filesystem::temp_directory_path() /
               ("ravek-fuzz-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

inline void EmptyWorkFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(WorkFolder(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

// Splits bytes into parts at every separator.
inline std::vector<std::string> Split(std::string_view bytes, char separator) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= bytes.size()) {
    size_t end = bytes.find(separator, start);
    if (end == std::string_view::npos) end = bytes.size();
    lines.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline void Require(bool condition) {
  if (!condition) std::abort();
}

inline void WriteWorkFile(const std::string& name, std::string_view bytes) {
  FILE* f = std::fopen((WorkFolder() / name).c_str(), "wb");
  Require(f != nullptr);
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The demo's matrix and rule set beside the session's files, so that its lines can load them.
inline void CopyDemo() {
  std::error_code ec;
  for (const char* name : {"DEMO.MAX", "DEMO.RVK"})
    std::filesystem::copy_file(std::filesystem::path(RAVEK_SOURCE_DIR) / "examples" / name,
                               WorkFolder() / name, ec);
}

// A whole session in the work folder: the arguments, then the keys, then the end of input.
// The exit status and the shell's counters must make sense however it went.
inline void RunSession(std::vector<std::string> args, std::string_view keys) {
  ScriptedKeyboard keyboard;
  keyboard.Type(std::string(keys));
  DosFiles files(WorkFolder().string());
  files.ConfineToRoot(true);
  auto in = std::make_unique<Interpreter>(keyboard, files, std::move(args));
  in->help.OtherDirectories.clear();
  const int status = RunInterpreter(*in);
  Require(status == 0 || status == 1);
  Require(in->state.ResidueCount >= 0 && in->state.ResidueCount <= in->state.ResidueForms);
  Require(in->rules.NextRuleNumber >= 1);
  Require(!in->state.TranscriptOpen);
}

}  // namespace ravek::fuzz
