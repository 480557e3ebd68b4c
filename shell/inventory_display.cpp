// ShowInventory: the D command. It only reads; nothing it writes reaches the transcript.
#include "shell/inventory_display.h"

#include "console/text_output.h"
#include "shell/display.h"
#include "shell/interpreter.h"
#include "shell/listing.h"
#include "shell/messages.h"

namespace ravek {
namespace {

// Answers the D command with one of four listings, chosen from InputLine and the range fields that
// ParseRange has set. The words "files" and "symbols" are tested first, then a search text, and
// what remains is a range of rules. ShowInventory keeps TranscriptOpen off while the listing runs,
// since ShowStatement would otherwise copy each rule to the transcript, and puts the old value
// back at the end. An early return added between the two would leave the transcript off.
void WriteLabel(Interpreter& in, const Char* label) {
  SetCategory(in, TextCategory::Italic);
  WriteScreen(in, label);
  SetCategory(in, TextCategory::Normal);
  WriteScreen(in, U": ");
}

// The tables count from 1. Symbols share one table, so it is walked twice: entries with expansion
// number 0 are the atoms, the others the abbreviations.
void ShowSymbols(Interpreter& in) {
  const SegmentInventory& inv = in.inventory;
  if (inv.FeatureCount > 1) {
    WriteLabel(in, U"Features");
    for (int k = 1; k <= inv.FeatureCount; ++k) WriteScreen(in, inv.Features[k].Name + U" ");
    ScreenLineEnd(in);
    WriteLabel(in, U"Phonemes");
    for (int k = 1; k <= inv.PhonemeCount; ++k) WriteScreen(in, inv.Phonemes[k].Name + U" ");
    ScreenLineEnd(in);
  }
  const SymbolTable& table = inv.Symbols;
  if (table.Count > 0) {
    WriteLabel(in, U"Atoms");
    for (int k = 1; k <= table.Count; ++k)
      if (table.Entries[k].ExpansionNumber == 0) WriteScreen(in, table.Entries[k].Name + U" ");
    ScreenLineEnd(in);
    WriteLabel(in, U"Abbrev");
    for (int k = 1; k <= table.Count; ++k)
      if (table.Entries[k].ExpansionNumber != 0) WriteScreen(in, table.Entries[k].Name + U" ");
    ScreenLineEnd(in);
  }
}

// One statement in the listing form; returns the screen lines it used.
int ListStatement(Interpreter& in, int number) {
  int lines = 0;
  const StatementEntry& e = in.rules.Entry(number);
  ShowStatement(in, e.Kind, number, in.rules.Text(number), lines, 'S');
  ScreenLineEnd(in);
  return lines;
}

void SearchRules(Interpreter& in) {
  // The needle must be copied first, because the loop reuses InputLine for the text of each rule.
  // The cut to 20 characters comes before the apostrophe is dropped, so a quoted text keeps 19 at
  // most. A lone apostrophe leaves an empty needle, which matches every rule.
  Text needle = in.state.InputLine.substr(0, 20);
  if (!needle.empty() && needle[0] == '\'') needle.erase(0, 1);
  bool found = false;
  for (int i = 1; i < in.rules.NextRuleNumber; ++i) {
    in.state.InputLine = Text(in.rules.Text(i));
    if (in.state.InputLine.find(needle) != Text::npos) {
      ListStatement(in, i);
      found = true;
    }
  }
  if (!found) ShowMessage(in, 69);
}

void ListRules(Interpreter& in) {
  const ShellState& st = in.state;
  // Counts screen lines, not rules, since a long rule wraps. Starting at 2, one-line rules bring
  // message 70 after 24 lines; starting again at 1, after every 25.
  int counter = 2;
  for (int i = st.RangeFrom; i <= st.RangeTo; ++i) {
    // With no rules the range 1..1 names the empty entry, which lists nothing.
    if (i < 1 || i >= in.rules.NextRuleNumber) continue;
    counter += ListStatement(in, i);
    if (counter > 25) {
      counter = 1;
      ShowMessage(in, 70);
    }
  }
  WriteScreenLine(in, U"Space:  Rls(" + NumberText(in.rules.NextRuleNumber) + U"/520) CmpRls(" +
                          NumberText(in.rules.NextElement) + U"/2340) Txt(" +
                          NumberText(in.rules.NextTextPosition) + U"/14000)");
  if (st.RuleSetFileName.size() > 1 || st.MatrixFileName.size() > 1)
    WriteScreenLine(in, "Files: " + st.RuleSetFileName + " " + st.MatrixFileName);
  else
    WriteScreenLine(in, U"No Files Loaded");
}

}  // namespace

void ShowInventory(Interpreter& in) {
  ShellState& st = in.state;
  if (!st.LineOk) return;
  const bool transcript = st.TranscriptOpen;
  st.TranscriptOpen = false;
  if (st.InputLine == U"files") {
    ListFiles(in, 'a');
  } else if (st.InputLine == U"symbols") {
    ShowSymbols(in);
  } else if (st.RangeIsText && in.rules.NextRuleNumber > 1) {
    // Without rules a search text falls through to ListRules, which then shows just the space and
    // file lines.
    SearchRules(in);
  } else {
    ListRules(in);
  }
  st.TranscriptOpen = transcript;
}

}  // namespace ravek
