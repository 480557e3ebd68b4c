// Test harness implementation.
#include "support/harness.h"

#include <fstream>
#include <random>
#include <sstream>

#include "engine/cp437.h"
#include "shell/main_loop.h"

namespace ravek::testing {

// Gives each test an interpreter of its own over a new directory, and reads back what it showed
// and wrote. TempDir draws random names until create_directory reports a new one, so two runs
// never share a directory. Session and LineSession differ in their input, scripted keys or
// scripted lines, and share the static helpers for dispatching a line and searching the screen. A
// test either calls Run for the whole program or Start once and then Line for each input line.
TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    auto p = std::filesystem::temp_directory_path() /
             ("ravek-test-" + std::to_string(rd()) + std::to_string(rd()));
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      break;
    }
  }
}

// The error_code overload keeps a failed removal from throwing out of the destructor, which would
// end the test program.
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Binary mode keeps "\r\n" as written on every platform; an existing file is replaced.
void TempDir::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary);
  out << bytes;
}

// A missing file gives an empty string, just as an empty file does; Has tells them apart.
std::string TempDir::ReadFile(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Has(const std::string& name) const {
  return std::filesystem::exists(path_ / name);
}

std::map<std::string, std::string> TempDir::Files() const {
  std::map<std::string, std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(path_))
    if (e.is_regular_file()) out[e.path().filename().string()] = ReadFile(e.path().filename());
  return out;
}

static std::string JoinScreen(const TextScreen& screen) {
  std::string out;
  for (int r = 1; r <= kScreenRows; ++r) {
    out += Utf8FromCp437(screen.RowTrimmed(r));
    out += '\n';
  }
  return out;
}

// Members are built in the order of their declaration: dir must precede files, which takes its
// path, and in comes last. Destruction runs backwards, so the directory is removed last.
Session::Session(std::vector<std::string> args)
    : files(dir.path().string()), in(keys, files, std::move(args)) {}

int Session::Run() {
  return RunInterpreter(in);
}

static bool DispatchOneLine(Interpreter& in, const std::string& line) {
  // Set anew for each line, or a failure in an earlier line would still show in the result.
  in.state.LineOk = true;
  in.state.InputLine = T(line);
  DispatchLine(in);
  return in.state.LineOk;
}

// Rows count from 1, which leaves 0 free for "not found". The needle is compared with the row's
// code page 437 bytes, not with the UTF-8 of ScreenText.
static int FindScreenRow(const TextScreen& screen, const std::string& needle) {
  for (int r = 1; r <= kScreenRows; ++r)
    if (screen.RowTrimmed(r).find(needle) != std::string::npos) return r;
  return 0;
}

void Session::Start() {
  FreshStart(in);
}

bool Session::Line(const std::string& line) {
  return DispatchOneLine(in, line);
}

std::string Session::ScreenText() const {
  return JoinScreen(in.screen);
}

int Session::FindRow(const std::string& needle) const {
  return FindScreenRow(in.screen, needle);
}

// The parameter is not called lines because it would hide the member, and in must be given the
// member.
LineSession::LineSession(std::vector<std::string> l, std::vector<std::string> args)
    : lines(l), files(dir.path().string()), in(lines, files, std::move(args)) {}

int LineSession::Run() {
  return RunInterpreter(in);
}

std::string LineSession::ScreenText() const {
  return JoinScreen(in.screen);
}

void LineSession::Start() {
  FreshStart(in);
}

bool LineSession::Line(const std::string& line) {
  return DispatchOneLine(in, line);
}

int LineSession::FindRow(const std::string& needle) const {
  return FindScreenRow(in.screen, needle);
}

std::string Cp437(const std::string& utf8) {
  return Cp437FromUtf8(utf8);
}

}  // namespace ravek::testing
