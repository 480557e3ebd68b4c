// Peak memory of residue checking as a user runs it: the program itself (build/ravek) in
// plain mode on a batch file of 10,000, 100,000 and 1,000,000 pairs, and a load of a huge
// file where a matrix is expected. The peak resident set of the child process is the
// measure ("peak_rss_MB"); it should not grow with the number of pairs. The residue file
// is checked a first time, a second time (compared with the forms the first run kept), or
// a second time after every kept form was altered (every pair reported as changed); with
// --jobs 1, --jobs 4 or the default. RAVEK_BENCH_PROGRAM names another build of the
// program to measure instead (an older one, to compare in the same run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/residue_folder.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

fs::path Program() {
  const char* other = std::getenv("RAVEK_BENCH_PROGRAM");
  return other && *other ? fs::path(other) : fs::path(RAVEK_BINARY_DIR) / "ravek";
}

// Runs the program in dir with the arguments; its peak resident set in kilobytes, or -1.
long PeakRssKb(const fs::path& dir, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const fs::path program = Program();
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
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

// Every "=?" line of the kept forms with a letter added, so that each form has changed.
bool AlterKeptForms(const fs::path& dir) {
  std::ifstream in(dir / "BIG.PRV", std::ios::binary);
  std::ofstream out(dir / "BIG.NEW", std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=?", 0) == 0) line.insert(2, "x");
    out << line << '\n';
  }
  out.close();
  if (!in.eof() || !out) return false;
  fs::rename(dir / "BIG.NEW", dir / "BIG.PRV");
  return true;
}

enum Run { kFirst, kSecond, kChanged };

void BM_ResiduePeakMemory(benchmark::State& state) {
  const int pairs = static_cast<int>(state.range(0));
  const int jobs = static_cast<int>(state.range(1));
  const Run run = static_cast<Run>(state.range(2));
  const fs::path dir = ravek::bench::MakeResidueFolder("memory", pairs);
  std::vector<std::string> args{"L/BIG.RVB", "X"};
  if (jobs > 0) args.insert(args.begin(), {"--jobs", std::to_string(jobs)});
  if (run != kFirst && (PeakRssKb(dir, args) < 0 || (run == kChanged && !AlterKeptForms(dir)))) {
    state.SkipWithError("the first run did not leave its forms");
    fs::remove_all(dir);
    return;
  }
  fs::remove(dir / "BIG.RES");
  long kb = -1;
  for (auto _ : state) kb = PeakRssKb(dir, args);
  std::ifstream res(dir / "BIG.RES", std::ios::binary);
  const std::string report((std::istreambuf_iterator<char>(res)), {});
  if (report.find("Total Residue: 0 in " + std::to_string(pairs)) == std::string::npos)
    state.SkipWithError("the residue file did not come out with no residue");
  else
    Report(state, kb);
  fs::remove_all(dir);
}
BENCHMARK(BM_ResiduePeakMemory)
    ->ArgNames({"pairs", "jobs", "run"})
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 4, 0}, {kFirst, kSecond, kChanged}})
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
