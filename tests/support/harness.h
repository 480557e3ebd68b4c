// Test harness: an interpreter in a fresh temporary directory, driven by scripted keys (or
// scripted lines, as a pipe would supply them), with helpers to read the virtual screen and
// the files the session wrote.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "shell/interpreter.h"
#include "support/cp437_text.h"

namespace ravek::testing {

// A directory under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Has(const std::string& name) const;
  // Every regular file of the directory with its bytes.
  std::map<std::string, std::string> Files() const;

 private:
  std::filesystem::path path_;
};

// A whole interpreter over a temporary directory.
struct Session {
  explicit Session(std::vector<std::string> args = {});
  TempDir dir;
  ScriptedKeyboard keys;
  DosFiles files;
  Interpreter in;

  // Runs the program body until it ends (the scripted keys run out: the prompt acts as X).
  int Run();
  // A fresh start without the line loop, for tests that then hand it single lines.
  void Start();
  // One input line as the main loop handles it (base form, command, help or statement);
  // true when no attention message stopped its work.
  bool Line(const std::string& line);
  std::string Row(int row) const { return in.screen.RowTrimmed(row); }
  // All rows of the screen, trimmed, joined by newlines (for failure messages).
  std::string ScreenText() const;
  // The first row whose trimmed text contains the needle, or 0.
  int FindRow(const std::string& needle) const;
};

// The same over scripted lines (line mode, as when standard input is not a terminal).
struct LineSession {
  explicit LineSession(std::vector<std::string> lines, std::vector<std::string> args = {});
  TempDir dir;
  ScriptedLines lines;
  DosFiles files;
  Interpreter in;
  int Run();
  std::string ScreenText() const;
  // As in Session: a fresh start, one input line, the first row holding a text.
  void Start();
  bool Line(const std::string& line);
  int FindRow(const std::string& needle) const;
};

// Code page 437 text from UTF-8 (for readable test expectations).
std::string Cp437(const std::string& utf8);

}  // namespace ravek::testing
