// Reading residue pairs as the thread that reads them ahead does: the base form of each "<<"
// line split off, and both lines read into rooms used again from one window to the next,
// from a batch file of 100,000 pairs in code page 437 and in UTF-8.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "bench/residue_folder.h"
#include "engine/diagnostics.h"
#include "platform/dos_files.h"

namespace fs = std::filesystem;

namespace {

void BM_ReadPairLines(benchmark::State& state) {
  const size_t pairs = static_cast<size_t>(state.range(0));
  const fs::path dir =
      ravek::bench::MakeResidueFolder("reader", static_cast<int>(pairs), state.range(1) != 0);
  const ravek::DosFiles files(dir.string());
  constexpr size_t kRooms = 256;  // the pairs of one window
  std::vector<ravek::Text> bases(kRooms), lines(kRooms);
  ravek::Text other;
  size_t read = 0;
  for (auto _ : state) {
    ravek::TextReader reader;
    if (!reader.Open(files, "BIG.RVB")) {
      state.SkipWithError("the batch file cannot be opened");
      break;
    }
    reader.ReadLine(other, ravek::kInputLineCapacity);  // the comment before the pairs
    read = 0;
    for (size_t k = 0;; k = (k + 1) % kRooms) {
      if (reader.ReadLineAfter("<<", bases[k], other, ravek::kInputLineCapacity) !=
              ravek::TextReader::LineStart::kPrefix ||
          !reader.ReadLine(lines[k], ravek::kInputLineCapacity))
        break;
      ++read;
    }
    benchmark::DoNotOptimize(bases.data());
    benchmark::DoNotOptimize(lines.data());
  }
  if (read != pairs) state.SkipWithError("not every pair was read");
  state.counters["pairs/s"] =
      benchmark::Counter(static_cast<double>(pairs) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  fs::remove_all(dir);
}
BENCHMARK(BM_ReadPairLines)
    ->ArgNames({"pairs", "utf8"})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
