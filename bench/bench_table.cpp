// Speed of derivation tables at the size of a large residue file: collecting 10,000 forms
// under a rule set of 40 rules, five of which apply to each form, and writing the table.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/derivation_table.h"

namespace {

using namespace ravek;

DerivationTable Collect(int forms) {
  DerivationTable t;
  for (int f = 0; f < forms; ++f) {
    const std::string base = "form" + std::to_string(f);
    t.BeginForm(base);
    for (int k = 0; k < 5; ++k) {
      const int rule = 1 + (f * 7 + k * 8) % 40;
      t.RuleApplied(rule, "[] rule " + std::to_string(rule), "a --> b / _#", base + "x");
    }
    t.EndForm(base + "x", base + "x");
  }
  return t;
}

void BM_CollectForms(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Collect(static_cast<int>(state.range(0))));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CollectForms)->Arg(10000);

void BM_WriteTable(benchmark::State& state) {
  const DerivationTable t = Collect(10000);
  const auto format = static_cast<TableFormat>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(t.Write(format));
}
BENCHMARK(BM_WriteTable)
    ->Arg(static_cast<int>(TableFormat::Markdown))
    ->Arg(static_cast<int>(TableFormat::Latex))
    ->Arg(static_cast<int>(TableFormat::Csv))
    ->Arg(static_cast<int>(TableFormat::Html));

}  // namespace

BENCHMARK_MAIN();
