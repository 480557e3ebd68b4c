// Speed of the derivation engine without display, as residue checking runs it: a cascade
// of ten feature rules on short forms, an iterative harmony loop on 20-segment forms, the
// cascade's rules each in a loop of its own on longer forms, and a worst case of nested
// ellipses and alternatives over a 119-segment form.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/derive.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/interpreter.h"
#include "shell/statement_entry.h"

namespace {

using namespace ravek;

struct Engine {
  ScriptedKeyboard keys;
  DosFiles files{"."};
  Interpreter in{keys, files, {}};

  explicit Engine(const std::vector<std::string>& statements) {
    ClearRuleStore(in);
    // Vowels and consonants closed under the changes the rules below make, so that every
    // result has a phoneme.
    SetUpMatrix(in.inventory, {"voc", "hi", "bk", "nas", "voi", "cont", "rnd", "lo"},
                {{"a", "+-+-+--+"},  {"e", "+---+---"}, {"i", "++--+---"},  {"u", "+++-+-+-"},
                 {"o", "+-+-+-+-"},  {"y", "++--+-+-"}, {"w", "+++-+---"},  {"q", "+---+-+-"},
                 {"v", "+-+-+---"},  {"p", "--------"}, {"b", "----+---"},  {"m", "---++---"},
                 {"n", "-+-++---"},  {"s", "-----+--"}, {"z", "----++--"},  {"t", "-+------"},
                 {"d", "-+--+---"},  {"k", "-++-----"}, {"g", "-++-+---"},  {"th", "-+---+--"},
                 {"dh", "-+--++--"}, {"x", "-++--+--"}, {"gh", "-++-++--"}, {"ng", "-++++---"}});
    for (const std::string& s : statements) {
      in.state.InputLine = TextFromCp437(s);
      in.state.LineOk = in.state.RuleOk = true;
      ProcessStatement(in);
      if (in.rules.NextRuleNumber <= 1 || !in.state.RuleOk) {
        std::fprintf(stderr, "statement refused: %s\n", s.c_str());
        std::abort();
      }
    }
  }
};

std::vector<Text> RandomForms(int count, int min_len, int max_len, unsigned seed) {
  static const char* const kSymbols[] = {"a", "e", "i", "u", "o", "y", "p", "b",
                                         "m", "n", "s", "z", "t", "d", "k", "g"};
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> len(min_len, max_len);
  std::uniform_int_distribution<int> sym(0, 15);
  std::vector<Text> forms;
  for (int f = 0; f < count; ++f) {
    std::string s;
    int n = len(gen);
    for (int k = 0; k < n; ++k) s += kSymbols[sym(gen)];
    forms.push_back(TextFromCp437(s));
  }
  return forms;
}

// Forms whose derivation left a segment without a phoneme (message 64 each time).
int Unrepresentable(Engine& e, const std::vector<Text>& forms) {
  int n = 0;
  for (const Text& f : forms) n += DeriveQuietly(e.in, f).find(Char{0xB0}) != Text::npos;
  return n;
}

// Derives the forms in turn, one each iteration (their number a power of two), after
// counting those the matrix cannot represent.
void DeriveInTurn(benchmark::State& state, Engine& e, const std::vector<Text>& forms) {
  state.counters["unrepresentable"] = Unrepresentable(e, forms);
  const size_t mask = forms.size() - 1;
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeriveQuietly(e.in, forms[k++ & mask]));
  }
  state.SetItemsProcessed(state.iterations());
}

// Ten feature rules of fixed length.
const std::vector<std::string>& CascadeRules() {
  static const std::vector<std::string> rules = {
      "{-voc} --> {+voi} / {+voc} __ {+voc}",
      "{+voc -hi -lo} --> {-bk} / __ {-voc} {+voc +hi -bk}",
      "{-voc +voi -nas} --> {+cont} / {+voc} __",
      "{+voc -hi -lo} --> {+hi} / __ {-voc +nas}",
      "{+voc +hi} --> {-bk} / __ {-voc +nas} {+voc -bk}",
      "{-voc +cont} --> {-voi} / __ {-voc -voi}",
      "{+voc +hi} --> {-rnd} / {-voc -bk} __",
      "{-voc -voi} --> {+voi} / {-voc +nas} __",
      "{+voc +lo} --> {-lo -rnd} / {+voc -bk} {-voc} __",
      "{-voc +hi -bk} --> {+bk} / __ {+voc +bk}",
  };
  return rules;
}

// (a) Ten feature rules in a row, on forms of 6 to 12 segments.
void BM_FeatureCascade(benchmark::State& state) {
  Engine e(CascadeRules());
  std::vector<Text> forms = RandomForms(1024, 6, 12, 1);
  DeriveInTurn(state, e, forms);
}
BENCHMARK(BM_FeatureCascade);

// (b) Vowel harmony spreading left to right in an iterative loop, on 20-segment forms.
void BM_HarmonyLoop(benchmark::State& state) {
  Engine e({
      "[>",
      "{+voc -lo} --> {A bk B rnd} / {+voc A bk B rnd} {-voc} __",
      "{+voc -lo} --> {A bk} / {+voc A bk} __",
      "<]",
  });
  std::vector<Text> forms = RandomForms(256, 20, 20, 2);
  DeriveInTurn(state, e, forms);
}
BENCHMARK(BM_HarmonyLoop);

// (b) again, as a cascade of loops: each of (a)'s rules in an iterative loop of its own,
// applying again and again on forms of 15 to 27 segments; the argument 0 takes each loop
// statement by statement, 1 as one tight loop of searches and applications.
void BM_RuleLoops(benchmark::State& state) {
  std::vector<std::string> statements;
  for (const std::string& r : CascadeRules()) statements.insert(statements.end(), {"[>", r, "<]"});
  Engine e(statements);
  e.in.derive.DirectLoops = state.range(0) != 0;
  std::vector<Text> forms = RandomForms(1024, 15, 27, 3);
  DeriveInTurn(state, e, forms);
}
BENCHMARK(BM_RuleLoops)->Arg(0)->Arg(1);

// (c) Nested ellipses and alternatives that search a 119-segment form without finding
// their last element: every way of covering the form is tried.
void BM_WorstCaseSearch(benchmark::State& state) {
  const std::string rule = "a --> e / __ ... {|p|} ... {|b|} ... {|m|} ... g";
  auto column = [&](size_t nth) {
    size_t at = std::string::npos;
    for (size_t k = 0; k <= nth; ++k) at = rule.find("{|", at + 1);
    return at;
  };
  Engine e({
      rule,
      std::string(column(0), ' ') + "{|t|}",
      std::string(column(1), ' ') + "{|d|}",
      std::string(column(2), ' ') + "{|n|}",
  });
  std::string form = "a";
  const char* const kFill[] = {"p", "t", "b", "d", "m", "n"};
  for (int k = 1; k < 119; ++k) form += kFill[k % 6];
  const Text form_text = TextFromCp437(form);
  state.counters["unrepresentable"] = Unrepresentable(e, {form_text});
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeriveQuietly(e.in, form_text));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WorstCaseSearch)->Unit(benchmark::kMillisecond);

// (c) again, densely: every segment between the first and the last fits every group, and the
// last fits none, so the search tries every way of placing the groups over 117 positions
// before it fails (with n groups, n + 1 nested ellipses).
void BM_DenseSearch(benchmark::State& state) {
  std::string rule = "a --> e / __";
  for (int g = 0; g < state.range(0); ++g) rule += " ... {|p|}";
  rule += " ... g";
  std::vector<std::string> statements = {rule};
  std::string continuation(rule.size(), ' ');
  for (size_t at = rule.find("{|"); at != std::string::npos; at = rule.find("{|", at + 1))
    continuation.replace(at, 5, "{|b|}");
  statements.push_back(continuation);
  Engine e(statements);
  std::string form = "a" + std::string(117, 'p') + "t";
  const Text form_text = TextFromCp437(form);
  state.counters["unrepresentable"] = Unrepresentable(e, {form_text});
  for (auto _ : state) {
    benchmark::DoNotOptimize(DeriveQuietly(e.in, form_text));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DenseSearch)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
