// Atom and abbreviation definitions, the phoneme lookup at the front of a text, and the
// encoding of symbol names in texts.
#include "engine/symbols.h"

#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/segment_inventory.h"
#include "engine/workbench.h"

namespace ravek {

int PhonemeAtStart(const SegmentInventory& inv, std::string_view text) {
  if (inv.FeatureCount == 0 || text.empty()) return 0;
  size_t k = inv.Letters.find(text[0]);
  if (k == std::string::npos) return 0;
  int top = inv.LetterTop[k + 1];
  for (int t = top; t >= 1; --t) {
    int p = inv.NameOrder[t];
    const std::string& name = inv.Phonemes[p].Name;
    if (name.empty()) continue;
    // Names are sorted, so every name with this first letter lies at or below the top.
    if (name[0] != text[0]) break;
    if (text.substr(0, name.size()) == name) return p;
  }
  return 0;
}

int FindPhonemeAtStart(Workbench& wb, std::string& text) {
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (wb.inventory.FeatureCount == 0) {
    if (!wb.inventory.CompiledAsString) Report(wb, 58);
    return 0;
  }
  return PhonemeAtStart(wb.inventory, text);
}

void EncodeSymbols(const SegmentInventory& inv, std::string& text) {
  if (text.empty() || inv.Symbols.Count == 0) return;
  std::string r;
  r.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size() && r.size() < static_cast<size_t>(kInputLineCapacity)) {
    char c = text[i];
    // A brace marker with its identifier, and an atom code with its number, are units:
    // their second byte is no character of a name.
    if ((c == kOpenBraceMarker || c == kCloseBraceMarker || c == kAtomCode) &&
        i + 1 < text.size()) {
      r.append(text, i, 2);
      i += 2;
      continue;
    }
    int pos = FindSymbolAtStart(inv, std::string_view(text).substr(i));
    if (pos > 0) {
      const SymbolEntry& e = inv.Symbols.Entries[pos];
      i += e.Name.size();
      if (e.ExpansionNumber == 0) {
        r.push_back(kAtomCode);
        r.push_back(static_cast<char>(e.AtomNumber));
      } else if (e.ExpansionNumber <= kMaxExpansions) {
        r += inv.Expansions.Texts[e.ExpansionNumber];
      }
    } else {
      r.push_back(c);
      ++i;
    }
  }
  if (r.size() > static_cast<size_t>(kInputLineCapacity)) r.resize(kInputLineCapacity);
  text = std::move(r);
}

namespace {

std::string SizeTail(std::string_view lead, size_t length, std::string_view limit) {
  return std::string(lead) + std::to_string(length) + ">" + std::string(limit);
}

}  // namespace

void DefineAtoms(Workbench& wb, std::string_view working_line) {
  std::string text(working_line.substr(0, working_line.find("=#")));
  bool refused = false;
  while (text.size() >= 2 && wb.State().RuleOk) {
    if (text[0] == ' ') text.erase(0, 1);
    size_t blank = text.find(' ');
    std::string name = text.substr(0, blank);
    text.erase(0, blank == std::string::npos ? text.size() : blank + 1);
    if (name.size() < 2 || name.size() > static_cast<size_t>(kSymbolNameCapacity)) {
      ReportWith(wb, 46, SizeTail("1>", name.size(), "15"));
      refused = true;
      break;
    }
    AddSymbol(wb, name, 0);
  }
  if (!refused && wb.State().RuleOk) wb.rules.SymbolsDefined = true;
}

void DefineAbbreviation(Workbench& wb, std::string_view working_line) {
  size_t p = working_line.find("==");
  if (p == std::string_view::npos) {
    Report(wb, 29);
    return;
  }
  std::string expansion(working_line.substr(p + 2));
  if (!expansion.empty() && expansion[0] == ' ') expansion.erase(0, 1);
  if (wb.rules.SymbolsDefined) EncodeSymbols(wb.inventory, expansion);
  if (expansion.size() > static_cast<size_t>(kExpansionCapacity)) {
    ReportWith(wb, 45, SizeTail("0=>", expansion.size(), "100"));
    return;
  }
  int number = AddExpansion(wb, expansion);
  if (number == 0) return;
  std::string name(working_line.substr(0, p));
  if (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty() && name[0] == ' ') name.erase(0, 1);
  if (name.empty() || name.size() > static_cast<size_t>(kSymbolNameCapacity)) {
    ReportWith(wb, 44, SizeTail("0>", name.size(), "15"));
    return;
  }
  AddSymbol(wb, name, number);
  if (wb.State().RuleOk) wb.rules.SymbolsDefined = true;
}

}  // namespace ravek
