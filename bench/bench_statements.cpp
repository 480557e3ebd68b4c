// Loading a full rule store through the statement path: 519 statements (feature rules with
// variables, conflation, index rules, conditions, declarations, remarks) with a matrix.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/interpreter.h"
#include "shell/statement_entry.h"

namespace {

using namespace ravek;

void LoadMatrix(SegmentInventory& inv) {
  // Each sign string has one sign per feature, in the order of the names: "p" with "-+------+-" is
  // plus for cons and ant and minus for the other eight.
  SetUpMatrix(inv, {"voc", "cons", "high", "back", "low", "nas", "voi", "cont", "ant", "cor"},
              {{"a", "+---+-+---"},
               {"e", "+-----+---"},
               {"i", "+-+---+---"},
               {"o", "+--+--+---"},
               {"u", "+-++--+---"},
               {"p", "-+------+-"},
               {"b", "-+----+-+-"},
               {"t", "-+------++"},
               {"th", "-+-----+++"},
               {"d", "-+----+-++"},
               {"k", "-+++------"},
               {"g", "-+++--+---"},
               {"n", "-+---++-++"},
               {"m", "-+---++-+-"},
               {"s", "-+-----+++"}});
}

std::vector<std::string> Statements() {
  // Order matters: the "where 2" condition follows the rule that holds "...2", and "[>" comes
  // before its "<]".
  const std::vector<std::string> cycle = {
      "{-cons A back} --> {A high} / __ {A back}",
      "i --> u / __ ...2 {+nas}",
      "where 2 contain t",
      "a --> e / {|p b|} __",
      "-i* {+nas}",
      "t --> th / __ i",
      "[] a remark",
      "][ skp+",
      "** #",
      "a t ==> 2,1",
      "{+cons -voi} --> {+voi} / {+voc} __ (s) {-A back}",
      "[> iter",
      "o --> u / # ... __",
      "<]",
  };
  std::vector<std::string> lines;
  // The 14 statements go round 37 times, which makes 518, and the first one is added once more, so
  // no loop is left open at the end.
  for (size_t i = 0; lines.size() < 519; ++i) lines.push_back(cycle[i % cycle.size()]);
  return lines;
}

void BM_Load519Statements(benchmark::State& state) {
  ScriptedKeyboard keys;
  DosFiles files(".");
  Interpreter in(keys, files, {});
  ClearInventory(in);
  LoadMatrix(in.inventory);
  const std::vector<std::string> lines = Statements();
  for (auto _ : state) {
    // Without this the second pass would add to the first and the count would reach 1038, not 519.
    // The clearing is part of the time measured; the matrix, loaded once above, stays.
    ClearRuleStore(in);
    for (const std::string& line : lines) {
      in.state.InputLine = TextFromCp437(line);
      // The state outlives each statement, so the flag is set afresh and one line's outcome does
      // not carry over to the next.
      in.state.LineOk = true;
      ProcessStatement(in);
    }
    if (in.rules.Count() != 519) {
      // SkipWithError does not leave a running loop by itself, hence the break.
      state.SkipWithError("not every statement was stored");
      break;
    }
    benchmark::DoNotOptimize(in.rules.NextElement);
  }
  // Read after the loop, so both counters describe the store as the last pass filled it, not a sum
  // over the passes.
  state.counters["elements"] = in.rules.NextElement - 1;
  state.counters["text"] = in.rules.NextTextPosition - 1;
}
BENCHMARK(BM_Load519Statements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
