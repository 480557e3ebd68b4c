// Statement entry: capacity checks, the rewritten working line, classification by remark,
// arrow or prefix, declarations, directives, loops and blocks, compilation of rules and
// conditions, storing, and the "Rec: " prompt that offers a refused line for correction.
#include "rules/statements.h"

#include <array>
#include <string_view>

#include "console/line_editor.h"
#include "console/text_output.h"
#include "rules/compiler.h"
#include "rules/conditions.h"
#include "rules/notation.h"
#include "rules/symbols.h"
#include "shell/interpreter.h"
#include "shell/messages.h"

namespace ravek {
namespace {

bool Contains(std::string_view text, std::string_view what) {
  return text.find(what) != std::string_view::npos;
}

struct Keyword {
  std::string_view word;
  uint8_t kind;
};

// Declarations, searched in this order; the first present wins.
constexpr std::array<Keyword, 13> kSwitches = {{
    {"skp-", KindSkipPlainOff},
    {"skp+", KindSkipPlainOn},
    {"ssc+", KindStrictCycleOn},
    {"ssc-", KindStrictCycleOff},
    {"atdf+", KindCycleOuterOnlyOn},
    {"atdf-", KindCycleOuterOnlyOff},
    {"ats+", KindCycleInnermostOn},
    {"ats-", KindCycleInnermostOff},
    {"rbi!", KindRebuildBrackets},
    {"dbc+", KindCycleRebuildOn},
    {"dbc-", KindCycleRebuildOff},
    {"mcpi+", KindCyclePeripheryOn},
    {"mcpi-", KindCyclePeripheryOff},
}};

constexpr std::array<Keyword, 5> kDirectives = {{
    {"gen", KindRemark},
    {"hide", KindHide},
    {"show", KindShow},
    {"step", KindStep},
    {"run", KindRun},
}};

// A cyclic category label "][ ... CYC ... CAT ...: label": the working line loses everything
// up to the colon and the kind becomes 6 or 35. False when the line is no label.
bool TakeCyclicLabel(std::string& working, CompileState& st) {
  size_t colon = working.find(':');
  if (colon == std::string::npos) return false;
  size_t p = colon + 1;  // 1-based position of the colon
  if (p <= 5) return false;
  std::string head = working.substr(0, p);
  UpperCaseText(head);
  size_t cat = head.find("CAT");
  if (cat == std::string::npos || cat < 3 || !Contains(head, "CYC")) return false;
  if (!Contains(working, "[")) return false;
  working.erase(0, p);
  st.Entry.Kind =
      (!working.empty() && working.back() == '[') ? KindCyclicCategory : KindCyclicLabel;
  return true;
}

// One attempt at the line; true when the statement was stored. On a refusal, stop is the
// 1-based place where the compiler stopped reading (after the line when it read it all).
bool EnterStatement(Interpreter& in, const std::string& typed, int& stop) {
  stop = static_cast<int>(typed.size()) + 1;
  ShellState& sh = in.state;
  RuleStore& rs = in.rules;
  if (rs.NextRuleNumber >= kStatementCapacity + 1) {
    ShowMessage(in, 4);
    return false;
  }
  if (static_cast<int>(typed.size()) + rs.NextTextPosition > kRuleTextCapacity) {
    ShowMessage(in, 3);
    return false;
  }

  sh.RuleOk = false;
  CompileState st;
  st.TypedText = typed;
  std::string stored = typed;
  std::string working = typed;
  MarkBraces(working);
  NormaliseBlanks(working);
  RewriteWhereCondition(working);

  // Classification.
  const NotationTable& notation = Notation();
  int kind = -1;
  if (FindNotation(working, notation[TokRemark]) != std::string::npos) {
    kind = KindRemark;
  } else if (FindNotation(working, notation[TokIndexArrow]) != std::string::npos) {
    kind = KindRule;
    st.DoubleArrow = true;
  } else if (FindNotation(working, notation[TokArrow]) != std::string::npos) {
    kind = KindRule;
  } else {
    for (int k = TokDeclaration; k <= TokBraceMarker; ++k) {
      std::string_view token = notation[k];
      if (k == TokBraceMarker) {
        if (Contains(working, token)) kind = k;
      } else if (working.compare(0, token.size(), token) == 0) {
        working.erase(0, token.size());
        kind = k;
      }
      if (kind >= 0) break;
    }
  }
  if (kind < 0) {
    ShowMessage(in, 29);
    return false;
  }
  sh.RuleOk = true;
  st.Entry.Kind = static_cast<uint8_t>(kind);

  if (kind == KindDeclaration && !TakeCyclicLabel(working, st)) {
    std::string_view line(typed);
    auto present = [&](std::string_view w) { return line.find(w, 1) != std::string_view::npos; };
    if (present(notation[TokAtomSign])) {
      st.Entry.Kind = KindAtoms;
      DefineAtoms(in, working);
    } else if (present(notation[TokAbbreviationSign])) {
      st.Entry.Kind = KindAbbreviation;
      DefineAbbreviation(in, working);
    } else {
      bool found = false;
      for (const Keyword& kw : kSwitches)
        if (present(kw.word)) {
          st.Entry.Kind = kw.kind;
          found = true;
          break;
        }
      if (!found) ShowMessage(in, 29);
    }
  } else if (kind == KindDirective) {
    std::string_view line(typed);
    bool found = false;
    for (const Keyword& kw : kDirectives)
      if (line.find(kw.word, 2) != std::string_view::npos) {
        st.Entry.Kind = kw.kind;
        found = true;
        break;
      }
    if (!found) {
      ShowMessage(in, 29);
    } else if (st.Entry.Kind == KindRemark) {
      // The generation directive: stored without blanks; its digit sets the backups at once.
      RemoveBlanks(stored);
      char digit = stored.size() > 5 ? stored[5] : '\0';
      if (digit >= '1' && digit <= '9')
        sh.BackupGenerations = digit;
      else
        ShowMessage(in, 28);
    }
  } else if (kind == KindLoopStart) {
    UpperCaseText(working);
    if (Contains(working, "SYN") && Contains(working, "CYC")) {
      st.Entry.Kind = KindCyclicLoop;
      rs.CyclicMode = true;
    } else {
      st.Entry.Kind = KindIterativeLoop;
      // The appended word never makes a text longer than a line.
      if (!Contains(working, "ITER") &&
          stored.size() + 4 <= static_cast<size_t>(kInputLineCapacity))
        stored += "Iter";
    }
  }

  if (IsCompiledKind(st.Entry.Kind) && sh.RuleOk) {
    CompileStatement(in, st, working);
    if (st.DoubleArrow) st.Entry.Kind = KindIndexRule;
    if (st.StopPlace > 0) stop = st.StopPlace;
  }
  if (!sh.RuleOk) return false;

  if (static_cast<int>(stored.size()) + rs.NextTextPosition > kRuleTextCapacity) {
    ShowMessage(in, 3);
    return false;
  }
  int count = IsCompiledKind(st.Entry.Kind) ? st.Entry.ElementCount() : 0;
  StoreStatement(in, st.Entry, stored,
                 std::span<const CompiledElement>(&st.Elements[1], static_cast<size_t>(count)));
  sh.InputLine = stored;
  if (!sh.LoadingQuiet) {
    sh.RulesUnsaved = true;
    if (st.Entry.Kind == KindAtoms || st.Entry.Kind == KindAbbreviation)
      sh.DefinitionsChanged = true;
  }
  return true;
}

}  // namespace

void ProcessStatement(Interpreter& in) {
  ShellState& sh = in.state;
  for (;;) {
    if (sh.InputLine.size() > static_cast<size_t>(kInputLineCapacity))
      sh.InputLine.resize(kInputLineCapacity);
    const std::string typed = sh.InputLine;
    int stop = 0;
    if (EnterStatement(in, typed, stop)) return;

    // Refused: offer the line for correction.
    sh.InputLine = typed;
    if (in.screen.CursorColumn() != 1) in.screen.LineEnd();
    in.screen.MoveCursor(1, kScreenRows);
    WritePrompt(in, "Rec: ");
    in.editor.StartPlace = stop;
    EditLine(in);
    if (in.editor.LineAbandoned || sh.InputLine.empty() || sh.InputLine == typed) return;
    sh.LineOk = true;
  }
}

}  // namespace ravek
