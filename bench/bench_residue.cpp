// Residue checking at scale: a batch file of 100,000 pairs through the demo rule set, run
// as a user runs it (the demo's CONFIG.RVB, then L/BIG.RVB and X), with plain output; with
// report=1 also with the run report the program attaches (statistics, the forms kept for the
// next run and compared with the last).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/residue_folder.h"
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

void BM_ResidueFile100k(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const bool with_report = state.range(1) != 0;
  fs::path dir = ravek::bench::MakeResidueFolder("residue", pairs, state.range(2) != 0);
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
