// The rule store: clearing it, storing a statement at the end or at the insertion point,
// and removing a range of statements, keeping texts and elements back to back.
#include "engine/rule_store.h"

#include <algorithm>
#include <cstring>

#include "engine/workbench.h"

namespace ravek {
namespace {

// Everything behind the last statement is zero: entries, text and elements.
void ZeroTail(RuleStore& rs, int old_next_rule, int old_next_text, int old_next_element) {
  // The counters must already hold their new, lower values: each loop clears from the current
  // counter up to where the old one stood.
  for (int i = rs.NextRuleNumber; i <= std::min(old_next_rule, kStatementCapacity + 1); ++i)
    rs.StatementTable[i] = StatementEntry{};
  for (int p = rs.NextTextPosition; p < old_next_text && p <= kRuleTextCapacity; ++p)
    rs.RuleTextSpace[p] = 0;
  for (int e = rs.NextElement; e <= old_next_element && e <= kCompiledRuleCapacity; ++e)
    rs.CompiledRuleSpace[e] = CompiledElement{};
}

}  // namespace

void ClearRuleStore(Workbench& wb) {
  RuleStore& rs = wb.rules;
  // Counted up, never reset with the counters below, so a version remembered from before the clear
  // does not match the emptied store.
  ++rs.Version;
  rs.NextRuleNumber = 1;
  rs.NextElement = 1;
  rs.NextTextPosition = 1;
  rs.LastEntered = 0;
  ClearSymbols(wb.inventory);
  rs.SymbolsDefined = false;
  rs.CyclicMode = false;

  EngineState& st = wb.State();
  st.RuleSetFileName.clear();
  st.RulesUnsaved = false;
  st.SteppingOff = false;
  st.IgnoreShow = false;
  st.MessageHistory[0] = 82;
  st.MessageHistory[1] = 82;
  st.BackupGenerations = st.DefaultBackupGenerations;
  for (SuppressedRecord& r : st.SuppressedLog) r = SuppressedRecord{};
  st.SuppressedCount = 0;

  // Resetting the counters already empties the store; zeroing the spaces keeps the rule that
  // nothing but zeros lies behind the last statement.
  rs.RuleTextSpace.fill(0);
  for (StatementEntry& e : rs.StatementTable) e = StatementEntry{};
  rs.CompiledRuleSpace.fill(CompiledElement{});
}

// Picks the statement's number and start positions, opens a gap there when inserting, then fills
// it the same way for both cases. The counters keep their old values until the gap is open,
// because the moves measure the tail by them.
void StoreStatement(Workbench& wb, const StatementEntry& entry, TextView text,
                    std::span<const CompiledElement> elements) {
  RuleStore& rs = wb.rules;
  EngineState& st = wb.State();
  // Longer text is cut without a message; 245 also fits the one-byte TextLength.
  int len = static_cast<int>(std::min<size_t>(text.size(), 245));
  int count = IsCompiledKind(entry.Kind) ? static_cast<int>(elements.size()) : 0;
  // The callers' capacity tests make these impossible; a store that would overflow is left
  // as it is rather than written beyond its spaces.
  if (rs.NextRuleNumber > kStatementCapacity) return;
  // The sum is the next free position after storing, so it may be one past the end: at 13990, 11
  // characters fill 13990 to 14000, and 12 are refused.
  if (rs.NextTextPosition + len > kRuleTextCapacity + 1) return;
  if (rs.NextElement + count > kCompiledRuleCapacity + 1) return;

  int n;
  int text_start;
  int element_start;
  // An insertion point that names no stored statement falls back to appending.
  if (!st.InsertMode || st.RangeFrom >= rs.NextRuleNumber || st.RangeFrom < 1) {
    n = rs.NextRuleNumber;
    text_start = rs.NextTextPosition;
    element_start = rs.NextElement;
    if (st.InsertMode) st.RangeFrom = static_cast<int16_t>(n + 1);
  } else {
    int i = st.RangeFrom;
    n = i;
    // The new statement takes over the start positions of the one it pushes back, so they are read
    // before the entries move.
    text_start = rs.StatementTable[i].TextStart;
    element_start = rs.StatementTable[i].ElementStart;
    // Runs from the top down so that no entry is overwritten before it is moved: inserting at 2 of
    // 3 moves 3 to 4, then 2 to 3.
    for (int k = rs.NextRuleNumber - 1; k >= i; --k)
      rs.StatementTable[k + 1] = std::move(rs.StatementTable[k]);
    std::memmove(&rs.RuleTextSpace[text_start + len], &rs.RuleTextSpace[text_start],
                 static_cast<size_t>(rs.NextTextPosition - text_start) * sizeof(Char));
    if (count > 0)
      std::memmove(&rs.CompiledRuleSpace[element_start + count],
                   &rs.CompiledRuleSpace[element_start],
                   static_cast<size_t>(rs.NextElement - element_start) * sizeof(CompiledElement));
    // Moves behind the new statement, so that several insertions in a row keep their order.
    st.RangeFrom = static_cast<int16_t>(i + 1);
    // NextRuleNumber is still the old value and so names the last shifted entry. With starts 1, 6,
    // 10 and 4 characters inserted at 2, the shifted starts become 10 and 14.
    for (int k = i + 1; k <= rs.NextRuleNumber; ++k) {
      rs.StatementTable[k].TextStart = static_cast<uint16_t>(rs.StatementTable[k].TextStart + len);
      rs.StatementTable[k].ElementStart =
          static_cast<uint16_t>(rs.StatementTable[k].ElementStart + count);
    }
  }

  std::memcpy(&rs.RuleTextSpace[text_start], text.data(), static_cast<size_t>(len) * sizeof(Char));
  rs.NextTextPosition = static_cast<int16_t>(rs.NextTextPosition + len);
  for (int k = 0; k < count; ++k) rs.CompiledRuleSpace[element_start + k] = elements[k];
  rs.NextElement = static_cast<int16_t>(rs.NextElement + count);

  StatementEntry& e = rs.StatementTable[n];
  e = StatementEntry{};
  e = entry;
  e.TextStart = static_cast<uint16_t>(text_start);
  e.TextLength = static_cast<uint8_t>(len);
  // Set even for a statement without elements, since later insertions and removals take any
  // entry's start as a boundary.
  e.ElementStart = static_cast<uint16_t>(element_start);
  // Elements() takes its length from these two fields, so they must be 0 here; for a compiled kind
  // the caller's values must add up to the number of elements passed.
  if (count == 0) {
    e.SdLength = 0;
    e.OutputLength = 0;
  }
  rs.LastEntered = static_cast<int16_t>(n);
  rs.NextRuleNumber = static_cast<int16_t>(rs.NextRuleNumber + 1);
  ++rs.Version;
}

void RemoveStatements(Workbench& wb, int first, int last) {
  RuleStore& rs = wb.rules;
  int count = rs.Count();
  if (first < 1 || last < first || last > count) return;
  // Kinds are examined before the entries are moved or zeroed.
  for (int i = first; i <= last; ++i) {
    const StatementEntry& e = rs.StatementTable[i];
    if (e.Kind == KindAtoms || e.Kind == KindAbbreviation) wb.State().DefinitionsChanged = true;
  }
  if (!wb.State().LoadingQuiet) wb.State().RulesUnsaved = true;

  ++rs.Version;
  int old_next_rule = rs.NextRuleNumber;
  int old_next_text = rs.NextTextPosition;
  int old_next_element = rs.NextElement;
  // With nothing behind the range, the first removed statement's starts simply become the new free
  // positions.
  if (last == count) {
    rs.NextRuleNumber = static_cast<int16_t>(first);
    rs.NextElement = static_cast<int16_t>(rs.StatementTable[first].ElementStart);
    rs.NextTextPosition = static_cast<int16_t>(rs.StatementTable[first].TextStart);
  } else {
    int m = count - last;
    // Because statements lie back to back, the difference of two starts is the size removed: with
    // text starts 1, 6, 10, 13, removing 2 to 3 gives dt = 13 - 6 = 7. Both must be taken before
    // the entries move.
    int ds = rs.StatementTable[last + 1].ElementStart - rs.StatementTable[first].ElementStart;
    int dt = rs.StatementTable[last + 1].TextStart - rs.StatementTable[first].TextStart;
    int from_element = rs.StatementTable[last + 1].ElementStart;
    int from_text = rs.StatementTable[last + 1].TextStart;
    for (int k = 0; k < m; ++k)
      rs.StatementTable[first + k] = std::move(rs.StatementTable[last + 1 + k]);
    std::memmove(&rs.CompiledRuleSpace[from_element - ds], &rs.CompiledRuleSpace[from_element],
                 static_cast<size_t>(rs.NextElement - from_element) * sizeof(CompiledElement));
    std::memmove(&rs.RuleTextSpace[from_text - dt], &rs.RuleTextSpace[from_text],
                 static_cast<size_t>(rs.NextTextPosition - from_text) * sizeof(Char));
    rs.NextRuleNumber = static_cast<int16_t>(first + m);
    rs.NextElement = static_cast<int16_t>(rs.NextElement - ds);
    rs.NextTextPosition = static_cast<int16_t>(rs.NextTextPosition - dt);
    // The moved entries still carry their old starts; in that example 13 becomes 6.
    for (int k = first; k < rs.NextRuleNumber; ++k) {
      rs.StatementTable[k].ElementStart =
          static_cast<uint16_t>(rs.StatementTable[k].ElementStart - ds);
      rs.StatementTable[k].TextStart = static_cast<uint16_t>(rs.StatementTable[k].TextStart - dt);
    }
  }
  ZeroTail(rs, old_next_rule, old_next_text, old_next_element);
  // Names the last remaining statement wherever the gap was, or 0 when none is left.
  rs.LastEntered = static_cast<int16_t>(rs.NextRuleNumber - 1);
}

}  // namespace ravek
