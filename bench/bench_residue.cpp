// Residue checking at scale: a batch file of 100,000 pairs through the demo rule set, run
// as a user runs it (the demo's CONFIG.RVB, then L/BIG.RVB and X), with plain output; with
// report=1 also with the run report the program attaches (statistics, the forms kept for the
// next run and compared with the last).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/text_encoding.h"
#include "platform/keyboard.h"
#include "platform/plain_io.h"
#include "shell/interpreter.h"
#include "shell/run_report.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A directory with the demo and BIG.RVB: the pairs of the demo's CHECK.RVB repeated, in
// the demo's code page 437 or in UTF-8.
fs::path MakeDemoDirectory(int pairs, bool utf8) {
  fs::path dir = fs::temp_directory_path() / "ravek-bench-residue";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = fs::path(RAVEK_SOURCE_DIR) / "examples";
  for (const char* name : {"CONFIG.RVB", "DEMO.MAX", "DEMO.RVK"})
    fs::copy_file(examples / name, dir / name);
  std::istringstream check(ReadFile(examples / "CHECK.RVB"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(check, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("<<", 0) == 0 || line.rfind("=?", 0) == 0) lines.push_back(line);
  }
  std::ofstream big(dir / "BIG.RVB", std::ios::binary);
  big << "// residue check\r\n";
  for (int n = 0; n < pairs; ++n) {
    size_t k = (2 * static_cast<size_t>(n)) % lines.size();
    for (size_t j : {k, k + 1})
      big << (utf8 ? ravek::EncodeText(lines[j], ravek::TextEncoding::kUtf8) : lines[j]) << "\r\n";
  }
  return dir;
}

void BM_ResidueFile100k(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const bool with_report = state.range(1) != 0;
  fs::path dir = MakeDemoDirectory(pairs, state.range(2) != 0);
  for (auto _ : state) {
    fs::remove(dir / "BIG.RES");
    std::ofstream sink("/dev/null");
    ravek::PlainOutput out(sink);
    ravek::ScriptedLines keys({});
    ravek::DosFiles files(dir.string());
    ravek::Interpreter in(keys, files, {"L/BIG.RVB", "X"});
    in.screen.SetObserver(&out);
    ravek::RunReport report(ravek::ReportFormat::Text, nullptr, false, false);
    if (with_report) {
      in.report = &report;
      in.derive.Events = &report;
    }
    ravek::RunInterpreter(in);
    out.Finish(in.screen);
  }
  const std::string res = ReadFile(dir / "BIG.RES");
  if (res.find("Total Residue: 0 in " + std::to_string(pairs)) == std::string::npos)
    state.SkipWithError("the residue file did not come out with no residue");
  state.counters["forms/s"] =
      benchmark::Counter(static_cast<double>(pairs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_ResidueFile100k)
    ->ArgNames({"pairs", "report", "utf8"})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 0, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
