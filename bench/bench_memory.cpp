// Peak memory of residue checking as a user runs it: the program itself (build/ravek) in
// plain mode on a batch file of 10,000, 100,000 and 1,000,000 pairs, and a load of a huge
// file where a matrix is expected. The peak resident set of the child process is the
// measure ("peak_rss_MB"); it should not grow with the number of pairs.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/residue_folder.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

const fs::path kProgram = fs::path(RAVEK_BINARY_DIR) / "ravek";

// Runs the program in dir with the arguments; its peak resident set in kilobytes, or -1.
long PeakRssKb(const fs::path& dir, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int err = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return -1;
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
  return usage.ru_maxrss;
}

void Report(benchmark::State& state, long kb) {
  if (kb < 0) {
    state.SkipWithError("the program did not run");
    return;
  }
  state.counters["peak_rss_MB"] = static_cast<double>(kb) / 1024.0;
}

void BM_ResiduePeakMemory(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const fs::path dir = ravek::bench::MakeResidueFolder("memory", pairs);
  long kb = -1;
  for (auto _ : state) kb = PeakRssKb(dir, {"L/BIG.RVB", "X"});
  std::ifstream res(dir / "BIG.RES", std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(res)), {});
  if (report.find("Total Residue: 0 in " + std::to_string(pairs)) == std::string::npos)
    state.SkipWithError("the residue file did not come out with no residue");
  else
    Report(state, kb);
  fs::remove_all(dir);
}
BENCHMARK(BM_ResiduePeakMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A 1 GB file (sparse: it takes no disk) given as a matrix: refused before it is read.
void BM_HugeMatrixFilePeakMemory(benchmark::State& state) {
  const fs::path dir = ravek::bench::MakeResidueFolder("memory", 0);
  std::ofstream(dir / "HUGE.MAX").close();
  fs::resize_file(dir / "HUGE.MAX", uint64_t{1} << 30);
  long kb = -1;
  for (auto _ : state) kb = PeakRssKb(dir, {"L/HUGE.MAX", "X"});
  Report(state, kb);
  fs::remove_all(dir);
}
BENCHMARK(BM_HugeMatrixFilePeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
