// The calls the browser page makes, natively through the C interface, on the demo: the
// typed rule set, the 22 derivations with their rules, the residue check, the derivation
// table, and the PanPhon chart narrowed to a matrix. The page's test times the same calls
// in the WebAssembly build.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ravek.h"

namespace fs = std::filesystem;

namespace {

// The demo files, read from a copy in a temporary folder.
struct Demo {
  std::string matrix, rules, chart;
  std::vector<std::string> bases, expected;
  // These point into the strings of bases and expected, so they hold only while those vectors stay
  // unchanged and the Demo stays where it was built.
  std::vector<const char*> base_ptrs, expected_ptrs;

  Demo() {
    const fs::path dir = fs::temp_directory_path() / "ravek-bench-capi";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path examples = fs::path(RAVEK_SOURCE_DIR) / "examples";
    for (const char* name : {"DEMO.MAX", "DEMO.RVK", "CHECK.RVB", "IPABASES.CSV"})
      fs::copy_file(examples / name, dir / name);
    matrix = Read(dir / "DEMO.MAX");
    rules = Text(Read(dir / "DEMO.RVK"));
    chart = Read(dir / "IPABASES.CSV");
    const std::string check = Text(Read(dir / "CHECK.RVB"));
    size_t start = 0;
    // Takes each piece that ends in a newline. With "<<pat", newline, "=?bat", newline, the first
    // newline is at 5, so "pat" joins bases and start becomes 6; the next is at 11, and "bat"
    // joins expected.
    for (size_t end; (end = check.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = check.substr(start, end - start);
      if (line.rfind("<<", 0) == 0) bases.push_back(line.substr(2));
      if (line.rfind("=?", 0) == 0) expected.push_back(line.substr(2));
    }
    // Runs only after both vectors are full: a later push_back could move the strings and leave
    // the pointers dangling. Base k and expected k form a pair by position, so the file must hold
    // as many "=?" lines as "<<" lines.
    for (size_t k = 0; k < bases.size(); ++k) {
      base_ptrs.push_back(bases[k].c_str());
      expected_ptrs.push_back(expected[k].c_str());
    }
    // Everything needed is in memory by now, so the benchmarks never touch the folder.
    fs::remove_all(dir);
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // A file's lines as the page shows them (UTF-8).
  static std::string Text(const std::string& bytes) {
    // The first call, with no buffer, yields the length to allocate; the second fills the buffer,
    // and its return value cuts the string to the text itself.
    std::string text(ravek_file_text(bytes.data(), bytes.size(), nullptr, 0) + 1, '\0');
    text.resize(ravek_file_text(bytes.data(), bytes.size(), text.data(), text.size()));
    return text;
  }
  // The caller owns the workbench and must pass it to ravek_free. The matrix goes in before the
  // rules.
  ravek_workbench* Loaded() const {
    ravek_workbench* wb = ravek_create();
    ravek_load_matrix(wb, matrix.data(), matrix.size());
    ravek_enter_rules(wb, rules.c_str(), nullptr, nullptr);
    return wb;
  }
};

const Demo& TheDemo() {
  // Built on the first call and kept, so the files are read once, and outside the timed loops,
  // which start after each benchmark has its reference.
  static const Demo demo;
  return demo;
}

// The segments the page's test keeps from the chart too.
constexpr const char* kChartSelection = "p t k b d m n s l a e i o u";

void CountRule(void* user, int, const char*, const char*) {
  ++*static_cast<int*>(user);
}

void BM_PageEnterRules(benchmark::State& state) {
  const Demo& d = TheDemo();
  ravek_workbench* wb = d.Loaded();
  // Loaded has already entered these rules once, so even the first timed pass enters them over an
  // existing set.
  for (auto _ : state)
    benchmark::DoNotOptimize(ravek_enter_rules(wb, d.rules.c_str(), nullptr, nullptr));
  ravek_free(wb);
}
BENCHMARK(BM_PageEnterRules);

void BM_PageDeriveDemo(benchmark::State& state) {
  const Demo& d = TheDemo();
  ravek_workbench* wb = d.Loaded();
  int rules = 0;
  for (auto _ : state)
    for (const char* base : d.base_ptrs)
      benchmark::DoNotOptimize(ravek_derive(wb, base, CountRule, &rules));
  // An item is one derivation, not one pass: with 22 bases, 10 iterations count as 220 items.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.bases.size()));
  ravek_free(wb);
}
BENCHMARK(BM_PageDeriveDemo);

void BM_PageCheckDemo(benchmark::State& state) {
  const Demo& d = TheDemo();
  ravek_workbench* wb = d.Loaded();
  // The count is tested first, so the check runs only on 22 pairs; 0 means no residue. After
  // SkipWithError the timed loop runs no pass, but ravek_free is still reached.
  if (d.bases.size() != 22 || ravek_check(wb, d.base_ptrs.data(), d.expected_ptrs.data(),
                                          d.bases.size(), 1, nullptr, nullptr) != 0)
    state.SkipWithError("the demo's check is not 22 pairs without residue");
  for (auto _ : state)
    benchmark::DoNotOptimize(ravek_check(wb, d.base_ptrs.data(), d.expected_ptrs.data(),
                                         d.bases.size(), 1, nullptr, nullptr));
  ravek_free(wb);
}
BENCHMARK(BM_PageCheckDemo);

void BM_PageTableDemo(benchmark::State& state) {
  const Demo& d = TheDemo();
  ravek_workbench* wb = d.Loaded();
  if (ravek_table(wb, d.base_ptrs.data(), d.expected_ptrs.data(), d.bases.size(), "md") == nullptr)
    state.SkipWithError("no table");
  for (auto _ : state)
    benchmark::DoNotOptimize(
        ravek_table(wb, d.base_ptrs.data(), d.expected_ptrs.data(), d.bases.size(), "md"));
  ravek_free(wb);
}
BENCHMARK(BM_PageTableDemo);

void BM_PageLoadChart(benchmark::State& state) {
  const Demo& d = TheDemo();
  // Starts from an empty workbench rather than Loaded, since the chart takes the place of the demo
  // matrix.
  ravek_workbench* wb = ravek_create();
  const char* report = nullptr;
  // Here 1 is the result wanted, unlike ravek_check, where 0 is.
  if (ravek_load_chart(wb, d.chart.data(), d.chart.size(), RAVEK_CHART_CSV, kChartSelection,
                       &report) != 1)
    state.SkipWithError("the chart was refused");
  for (auto _ : state)
    benchmark::DoNotOptimize(ravek_load_chart(wb, d.chart.data(), d.chart.size(), RAVEK_CHART_CSV,
                                              kChartSelection, &report));
  ravek_free(wb);
}
BENCHMARK(BM_PageLoadChart);

}  // namespace

BENCHMARK_MAIN();
