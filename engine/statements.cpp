// Statement entry: capacity checks, the rewritten working line, classification by remark,
// arrow or prefix, declarations, directives, loops and blocks, compilation of rules and
// conditions, and storing.
#include "engine/statements.h"

#include <array>
#include <string_view>
#include <utility>

#include "engine/compiler.h"
#include "engine/conditions.h"
#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/symbols.h"
#include "engine/workbench.h"

namespace ravek {
namespace {

bool Contains(TextView text, TextView what) {
  return text.find(what) != TextView::npos;
}

struct Keyword {
  TextView word;
  uint8_t kind;
};

bool IsSpecSign(Char c) {
  return c == '+' || c == '-' || (c >= 'A' && c <= 'H') || (c >= 224 && c <= 235) || c == 0x03B2;
}

bool IsNameChar(Char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The feature specifications of a textbook bundle "[+cont, -back]" (text between the
// brackets) written as this language writes them, "+cont -back"; empty when the text is
// not a list of specifications (a sign or variable, then a name; commas or blanks between).
// With a matrix loaded, every name must be one of its features.
Text SpecificationList(TextView text, const SegmentInventory& inv) {
  Text out;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    const size_t start = i;
    if (text[i] == '-' && i + 1 < text.size() && IsSpecSign(static_cast<Char>(text[i + 1])))
      ++i;  // a negated variable
    if (!IsSpecSign(static_cast<Char>(text[i]))) return {};
    ++i;
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t name = i;
    while (i < text.size() && IsNameChar(static_cast<Char>(text[i]))) ++i;
    if (i == name) return {};
    if (inv.FeatureCount > 0) {
      bool known = false;
      for (int k = 1; k <= inv.FeatureCount && k <= kMaxFeatures; ++k)
        known = known || inv.Features[k].Name == text.substr(name, i - name);
      if (!known) return {};
    }
    if (!out.empty()) out += ' ';
    out.append(text.substr(start, i - start));
  }
  return out;
}

// Bundles written as in the textbooks: specifications in square brackets, or commas between
// them. Returns the line with every such bundle in braces without commas (empty when there
// is none), the first corrected bundle and its 1-based place.
Text BundlesInBraces(TextView line, const SegmentInventory& inv, Text& first, int& place) {
  Text out;
  bool changed = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const Char c = line[i];
    const bool bracket = c == '[';
    const bool brace = c == '{' && (i + 1 >= line.size() || line[i + 1] != '|');
    const size_t close = bracket ? line.find(']', i) : brace ? line.find('}', i) : line.npos;
    if (close != line.npos) {
      TextView inside = line.substr(i + 1, close - i - 1);
      Text specs = SpecificationList(inside, inv);
      if (!specs.empty() && (bracket || inside.find(',') != inside.npos)) {
        const Text bundle = U"{" + specs + U"}";
        if (!changed) {
          first = bundle;
          place = static_cast<int>(i) + 1;
        }
        changed = true;
        out += bundle;
        i = close;
        continue;
      }
    }
    out += c;
  }
  return changed ? out : Text();
}

// Declarations, searched in this order; the first present wins.
constexpr std::array<Keyword, 13> kSwitches = {{
    {U"skp-", KindSkipPlainOff},
    {U"skp+", KindSkipPlainOn},
    {U"ssc+", KindStrictCycleOn},
    {U"ssc-", KindStrictCycleOff},
    {U"atdf+", KindCycleOuterOnlyOn},
    {U"atdf-", KindCycleOuterOnlyOff},
    {U"ats+", KindCycleInnermostOn},
    {U"ats-", KindCycleInnermostOff},
    {U"rbi!", KindRebuildBrackets},
    {U"dbc+", KindCycleRebuildOn},
    {U"dbc-", KindCycleRebuildOff},
    {U"mcpi+", KindCyclePeripheryOn},
    {U"mcpi-", KindCyclePeripheryOff},
}};

constexpr std::array<Keyword, 5> kDirectives = {{
    {U"gen", KindRemark},
    {U"hide", KindHide},
    {U"show", KindShow},
    {U"step", KindStep},
    {U"run", KindRun},
}};

// A cyclic category label "][ ... CYC ... CAT ...: label": the working line loses everything
// up to the colon and the kind becomes 6 or 35. False when the line is no label.
bool TakeCyclicLabel(Text& working, CompileState& st) {
  size_t colon = working.find(':');
  if (colon == Text::npos) return false;
  size_t p = colon + 1;  // 1-based position of the colon
  if (p <= 5) return false;
  Text head = working.substr(0, p);
  UpperCaseText(head);
  size_t cat = head.find(U"CAT");
  if (cat == Text::npos || cat < 3 || !Contains(head, U"CYC")) return false;
  if (!Contains(working, U"[")) return false;
  working.erase(0, p);
  st.Entry.Kind =
      (!working.empty() && working.back() == '[') ? KindCyclicCategory : KindCyclicLabel;
  return true;
}

}  // namespace

bool EnterStatement(Workbench& wb, const Text& typed, Text& stored, int& stop, Text& offered) {
  stop = static_cast<int>(typed.size()) + 1;
  offered = typed;
  EngineState& sh = wb.State();
  RuleStore& rs = wb.rules;
  if (rs.NextRuleNumber >= kStatementCapacity + 1) {
    Report(wb, 4);
    return false;
  }
  if (static_cast<int>(typed.size()) + rs.NextTextPosition > kRuleTextCapacity) {
    Report(wb, 3);
    return false;
  }

  sh.RuleOk = false;
  CompileState st;
  st.TypedText = typed;
  stored = typed;
  Text working = typed;
  MarkBraces(working);
  NormaliseBlanks(working);
  RewriteWhereCondition(working);

  // Classification.
  const NotationTable& notation = Notation();
  int kind = -1;
  if (FindNotation(working, notation[TokRemark]) != Text::npos) {
    kind = KindRemark;
  } else if (FindNotation(working, notation[TokIndexArrow]) != Text::npos) {
    kind = KindRule;
    st.DoubleArrow = true;
  } else if (FindNotation(working, notation[TokArrow]) != Text::npos) {
    kind = KindRule;
  } else {
    for (int k = TokDeclaration; k <= TokBraceMarker; ++k) {
      TextView token = notation[k];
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
    Report(wb, 29);
    return false;
  }
  sh.RuleOk = true;
  st.Entry.Kind = static_cast<uint8_t>(kind);

  if (kind == KindDeclaration && !TakeCyclicLabel(working, st)) {
    TextView line(typed);
    auto present = [&](TextView w) { return line.find(w, 1) != TextView::npos; };
    if (present(notation[TokAtomSign])) {
      st.Entry.Kind = KindAtoms;
      DefineAtoms(wb, working);
    } else if (present(notation[TokAbbreviationSign])) {
      st.Entry.Kind = KindAbbreviation;
      DefineAbbreviation(wb, working);
    } else {
      bool found = false;
      for (const Keyword& kw : kSwitches)
        if (present(kw.word)) {
          st.Entry.Kind = kw.kind;
          found = true;
          break;
        }
      if (!found) Report(wb, 29);
    }
  } else if (kind == KindDirective) {
    TextView line(typed);
    bool found = false;
    for (const Keyword& kw : kDirectives)
      if (line.find(kw.word, 2) != TextView::npos) {
        st.Entry.Kind = kw.kind;
        found = true;
        break;
      }
    if (!found) {
      Report(wb, 29);
    } else if (st.Entry.Kind == KindRemark) {
      // The generation directive: stored without blanks; its digit sets the backups at once.
      RemoveBlanks(stored);
      Char digit = stored.size() > 5 ? stored[5] : '\0';
      if (digit >= '1' && digit <= '9')
        sh.BackupGenerations = digit;
      else
        Report(wb, 28);
    }
  } else if (kind == KindLoopStart) {
    UpperCaseText(working);
    if (Contains(working, U"SYN") && Contains(working, U"CYC")) {
      st.Entry.Kind = KindCyclicLoop;
      rs.CyclicMode = true;
    } else {
      st.Entry.Kind = KindIterativeLoop;
      // The appended word never makes a text longer than a line.
      if (!Contains(working, U"ITER") &&
          stored.size() + 4 <= static_cast<size_t>(kInputLineCapacity))
        stored += U"Iter";
    }
  }

  if (IsCompiledKind(st.Entry.Kind) && sh.RuleOk) {
    Text bundle;
    Text corrected = BundlesInBraces(typed, wb.inventory, bundle, stop);
    if (!corrected.empty()) {
      // Refused, and offered again with its bundles as this language writes them.
      ReportWith(wb, 94, bundle);
      offered = corrected;
      return false;
    }
    CompileStatement(wb, st, working);
    if (st.DoubleArrow) st.Entry.Kind = KindIndexRule;
    if (st.StopPlace > 0) stop = st.StopPlace;
  }
  if (!sh.RuleOk) return false;

  if (static_cast<int>(stored.size()) + rs.NextTextPosition > kRuleTextCapacity) {
    Report(wb, 3);
    return false;
  }
  int count = IsCompiledKind(st.Entry.Kind) ? st.Entry.ElementCount() : 0;
  StoreStatement(wb, st.Entry, stored,
                 std::span<const CompiledElement>(&st.Elements[1], static_cast<size_t>(count)));
  if (!sh.LoadingQuiet) {
    sh.RulesUnsaved = true;
    if (st.Entry.Kind == KindAtoms || st.Entry.Kind == KindAbbreviation)
      sh.DefinitionsChanged = true;
  }
  return true;
}

bool EnterStatement(Workbench& wb, Text& line) {
  int stop = 0;
  Text stored;
  Text offered;
  if (!EnterStatement(wb, line, stored, stop, offered)) return false;
  line = std::move(stored);
  return true;
}

}  // namespace ravek
