// Atom and abbreviation definitions, the phoneme lookup at the front of a text, and the
// encoding of symbol names in texts.
#include "engine/symbols.h"

#include <algorithm>
#include <string_view>

#include "engine/diagnostics.h"
#include "engine/notation.h"
#include "engine/segment_inventory.h"
#include "engine/unicode.h"
#include "engine/workbench.h"

namespace ravek {

// Recognises phoneme and symbol names at the front of texts, and turns definition lines into
// stored symbols. The phoneme lookup starts at the highest name with the right first letter and
// walks down, so the longest fitting name wins. A definition line is cut into names, checked for
// length and handed to AddSymbol; an abbreviation stores its expansion first, because the symbol
// needs the number. SymbolsDefined is set once a definition succeeds, and from then on later
// expansions are encoded before storing.
int PhonemeAtStart(const SegmentInventory& inv, TextView text) {
  if (inv.FeatureCount == 0 || text.empty()) return 0;
  size_t k;
  if (text[0] < 256) {
    k = inv.CodePageLetter[text[0]];
    // The table holds 1-based entries with 0 for "no such letter"; the decrement makes k 0-based,
    // as the search in Letters does.
    if (k-- == 0) return 0;
  } else {
    k = inv.Letters.find(text[0]);
    if (k == Text::npos) return 0;
  }
  int top = inv.LetterTop[k + 1];
  for (int t = top; t >= 1; --t) {
    int p = inv.NameOrder[t];
    const Text& name = inv.Phonemes[p].Name;
    if (name.empty()) continue;
    // Names are sorted, so every name with this first letter lies at or below the top.
    if (name[0] != text[0]) break;
    if (name.size() <= text.size() && std::equal(name.begin() + 1, name.end(), text.begin() + 1))
      return p;
  }
  return 0;
}

bool MayLookAlike(Char c) {
  // Of ASCII only these have a look-alike: the common case is decided here.
  constexpr std::string_view kAsciiWithLookAlike = "g:?'a!|,-";
  if (c < 0x80 && kAsciiWithLookAlike.find(static_cast<char>(c)) == std::string_view::npos)
    return false;
  return LookAlike(CodePointOfChar(c)).has_value();
}

bool ReportLookAlike(Workbench& wb, TextView text) {
  if (text.empty() || wb.inventory.FeatureCount == 0 || !MayLookAlike(text[0])) return false;
  const char32_t typed = CodePointOfChar(text[0]);
  const std::optional<char32_t> meant = LookAlike(typed);
  if (!meant) return false;
  // No phoneme name is longer than this, so the rest of the text cannot affect the lookup.
  Text other(text.substr(0, kPhonemeNameCapacity));
  other[0] = CharFromCodePoint(*meant);
  // A look-alike is reported only when the replaced character would really begin a phoneme;
  // otherwise the caller gets false and no message.
  if (PhonemeAtStart(wb.inventory, other) == 0) return false;
  ReportWith(wb, kMessageLookAlike, LookAlikeArgument(typed, *meant));
  return true;
}

// Removes one leading blank from the caller's own text, even when no phoneme is found. Without a
// matrix the result is 0, and message 58 is given only while CompiledAsString is false.
int FindPhonemeAtStart(Workbench& wb, Text& text) {
  if (!text.empty() && text[0] == ' ') text.erase(0, 1);
  if (wb.inventory.FeatureCount == 0) {
    if (!wb.inventory.CompiledAsString) Report(wb, 58);
    return 0;
  }
  return PhonemeAtStart(wb.inventory, text);
}

void EncodeSymbols(const SegmentInventory& inv, Text& text) {
  if (text.empty() || inv.Symbols.Count == 0) return;
  Text r;
  r.reserve(text.size() + 16);
  size_t i = 0;
  while (i < text.size() && r.size() < static_cast<size_t>(kInputLineCapacity)) {
    Char c = text[i];
    // A brace marker with its identifier, and an atom code with its number, are units:
    // their second byte is no character of a name.
    if ((c == kOpenBraceMarker || c == kCloseBraceMarker || c == kAtomCode) &&
        i + 1 < text.size()) {
      r.append(text, i, 2);
      i += 2;
      continue;
    }
    int pos = FindSymbolAtStart(inv, TextView(text).substr(i));
    if (pos > 0) {
      const SymbolEntry& e = inv.Symbols.Entries[pos];
      i += e.Name.size();
      if (e.ExpansionNumber == 0) {
        r.push_back(kAtomCode);
        r.push_back(static_cast<Char>(e.AtomNumber));
      } else if (e.ExpansionNumber <= kMaxExpansions) {
        // The expansion is copied as it stands and not scanned again; DefineAbbreviation encoded
        // it when it was stored if symbols existed by then.
        r += inv.Expansions.Texts[e.ExpansionNumber];
      }
    } else {
      r.push_back(c);
      ++i;
    }
  }
  // The loop tests the length only before each step, so a last expansion or two-character unit can
  // run past the limit.
  if (r.size() > static_cast<size_t>(kInputLineCapacity)) r.resize(kInputLineCapacity);
  text = std::move(r);
}

namespace {

// Builds the size part of a message: lead "1>", length 17 and limit "15" give "1>17>15".
Text SizeTail(TextView lead, size_t length, TextView limit) {
  return Text(lead) + NumberText(length) + U">" + Text(limit);
}

}  // namespace

void DefineAtoms(Workbench& wb, TextView working_line) {
  Text text(working_line.substr(0, working_line.find(U"=#")));
  bool refused = false;
  // An atom name needs two characters, so a single one left at the end is dropped without a
  // message. Atoms added before a refusal stay in the table.
  while (text.size() >= 2 && wb.State().RuleOk) {
    if (text[0] == ' ') text.erase(0, 1);
    size_t blank = text.find(' ');
    Text name = text.substr(0, blank);
    // Without a blank the whole rest is the name; npos + 1 would wrap to 0 and erase nothing.
    text.erase(0, blank == Text::npos ? text.size() : blank + 1);
    if (name.size() < 2 || name.size() > static_cast<size_t>(kSymbolNameCapacity)) {
      ReportWith(wb, 46, SizeTail(U"1>", name.size(), U"15"));
      refused = true;
      break;
    }
    AddSymbol(wb, name, 0);
  }
  if (!refused && wb.State().RuleOk) wb.rules.SymbolsDefined = true;
}

void DefineAbbreviation(Workbench& wb, TextView working_line) {
  size_t p = working_line.find(U"==");
  if (p == TextView::npos) {
    Report(wb, 29);
    return;
  }
  Text expansion(working_line.substr(p + 2));
  if (!expansion.empty() && expansion[0] == ' ') expansion.erase(0, 1);
  if (wb.rules.SymbolsDefined) EncodeSymbols(wb.inventory, expansion);
  // Measured after encoding, because atoms shrink to two characters while abbreviations may grow.
  // AddExpansion therefore has nothing left to cut here.
  if (expansion.size() > static_cast<size_t>(kExpansionCapacity)) {
    ReportWith(wb, 45, SizeTail(U"0=>", expansion.size(), U"100"));
    return;
  }
  int number = AddExpansion(wb, expansion);
  if (number == 0) return;
  Text name(working_line.substr(0, p));
  // Takes off one blank at each end; blanks inside the name remain part of it.
  if (!name.empty() && name.back() == ' ') name.pop_back();
  if (!name.empty() && name[0] == ' ') name.erase(0, 1);
  if (name.empty() || name.size() > static_cast<size_t>(kSymbolNameCapacity)) {
    ReportWith(wb, 44, SizeTail(U"0>", name.size(), U"15"));
    return;
  }
  AddSymbol(wb, name, number);
  if (wb.State().RuleOk) wb.rules.SymbolsDefined = true;
}

}  // namespace ravek
