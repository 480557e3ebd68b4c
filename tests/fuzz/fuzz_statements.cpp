// Fuzz target for statement entry: random and mutated lines go through ProcessStatement, with
// and without a feature matrix and symbol definitions, into stores that are empty or nearly
// full. Every line must end as a stored statement or an attention message, and the store
// must stay consistent; a refused line's correction prompt meets the end of input.
//
// Input: one byte of settings, then lines separated by '\n'.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "platform/dos_files.h"
#include "platform/keyboard.h"
#include "shell/interpreter.h"
#include "shell/statement_entry.h"

namespace {

using namespace ravek;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void LoadMatrix(SegmentInventory& inv) {
  SetUpMatrix(inv, {"voc", "cons", "high", "back", "nas", "voi", "cont", "ant", "cor", "lat"},
              {{"a", "+----+----"},
               {"i", "+-+--+----"},
               {"u", "+-++-+----"},
               {"p", "-+-----+--"},
               {"b", "-+---+-+--"},
               {"t", "-+-----++-"},
               {"th", "-+----+++-"},
               {"ts", "-+-----+++"},
               {"n", "-+--++-++-"},
               {"l", "-+---+++++"}});
}

void Enter(Interpreter& in, const std::string& line) {
  in.state.InputLine = TextFromCp437(line);
  in.state.LineOk = true;
  ProcessStatement(in);
}

// Texts and elements back to back, counters inside their spaces, the zero entry behind.
void CheckStore(const RuleStore& rs) {
  Check(rs.NextRuleNumber >= 1 && rs.NextRuleNumber <= kStatementCapacity + 1);
  Check(rs.NextTextPosition >= 1 && rs.NextTextPosition <= kRuleTextCapacity + 1);
  Check(rs.NextElement >= 1 && rs.NextElement <= kCompiledRuleCapacity - 2);
  int text = 1;
  int element = 1;
  for (int i = 1; i < rs.NextRuleNumber; ++i) {
    const StatementEntry& e = rs.Entry(i);
    Check(e.TextStart == text && e.ElementStart == element);
    Check(e.Kind <= KindRule && e.Kind != KindDeclaration && e.Kind != KindDirective &&
          e.Kind != KindLoopStart);
    Check(IsCompiledKind(e.Kind) || e.ElementCount() == 0);
    Check(e.TextLength <= 245 && e.ElementCount() <= 119);
    text += e.TextLength;
    element += e.ElementCount();
  }
  Check(text == rs.NextTextPosition && element == rs.NextElement);
  Check(rs.Entry(rs.NextRuleNumber).Kind == 0 && rs.Entry(rs.NextRuleNumber).TextLength == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  ScriptedKeyboard keys;
  DosFiles files("/nonexistent-ravek-fuzz");
  Interpreter in(keys, files, {});
  ClearRuleStore(in);
  ClearInventory(in);
  if (settings & 1) LoadMatrix(in.inventory);
  in.state.LoadingQuiet = (settings & 2) != 0;
  if (settings & 4) {
    Enter(in, "][ kh gb =#");
    Enter(in, "][ V == {+voc}");
    Enter(in, "][ C == {| p b |}");
  }
  switch ((settings >> 3) & 3) {
    case 1:  // nearly out of statements
      for (int i = 0; i < 517; ++i) Enter(in, "[]");
      break;
    case 2:  // nearly out of text
      for (int i = 0; i < 56; ++i) Enter(in, "[]" + std::string(243, 'x'));
      break;
    case 3:  // nearly out of elements
      for (int i = 0; i < 23; ++i) Enter(in, "a --> / __ " + std::string(99, 'x'));
      break;
    default:
      break;
  }
  if (settings & 32) {
    Enter(in, "a --> b / {| p |} __");
    in.state.InsertMode = (settings & 64) != 0;
    in.state.RangeFrom = 1;
  }
  CheckStore(in.rules);

  std::string line;
  auto feed = [&]() {
    if (line.size() > 245) line.resize(245);
    int before = in.rules.NextRuleNumber;
    in.state.MessageHistory[0] = 0;
    Enter(in, line);
    bool stored = in.rules.NextRuleNumber == before + 1;
    Check(stored || (in.state.MessageHistory[0] >= 1 && in.state.MessageHistory[0] <= 55));
    Check(stored || in.rules.NextRuleNumber == before);
    CheckStore(in.rules);
    line.clear();
  };
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      if (!line.empty()) feed();
    } else {
      line.push_back(static_cast<char>(data[i]));
    }
  }
  if (!line.empty()) feed();
  return 0;
}
