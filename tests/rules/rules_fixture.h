// Shared fixture of the rule-language tests: an interpreter with an emptied rule store, an
// optional small feature matrix, a way to enter statements as typed lines, and a compact
// text form of compiled elements for table-driven expectations.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/compiler.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "shell/statement_entry.h"
#include "support/harness.h"

namespace ravek::testing {

// Features: 1 voc, 2 cons, 3 high, 4 back, 5 nas, 6 voi, 7 cont, 8 ant, 9 cor.
inline void LoadSmallMatrix(SegmentInventory& inv) {
  SetUpMatrix(inv, {"voc", "cons", "high", "back", "nas", "voi", "cont", "ant", "cor"},
              {
                  {"a", "+----+---"},
                  {"i", "+-+--+---"},
                  {"u", "+-++-+---"},
                  {"p", "-+-----+-"},
                  {"b", "-+---+-+-"},
                  {"t", "-+-----++"},
                  {"d", "-+---+-++"},
                  {"th", "-+----+++"},
                  {"ts", "-+-----++"},
                  {"n", "-+--++-++"},
                  {"m", "-+--++-+-"},
                  {"s", "-+----+++"},
              });
}

// Readable form of one element: part, ':', then by type.
inline std::string Describe(const CompiledElement& e) {
  char buf[64];
  std::string s = std::to_string(e.Part()) + ":";
  auto item = [&]() {
    return e.ItemNumber() ? "#" + std::to_string(e.ItemNumber()) : std::string();
  };
  switch (e.Type()) {
    case ElemComma:
      return s + ",";
    case ElemIndexBundle:
      return s + "n->" + std::to_string(e.IndexByte());
    case ElemIndex:
      return s + "n" + std::to_string(e.IndexByte());
    case ElemLiteral: {
      std::string t = testing::S(e.Text());
      if (!t.empty() && t[0] == 1)
        return s + "@" + std::to_string(t.size() > 1 ? (uint8_t)t[1] : 0);
      return s + "'" + t + "'";
    }
    case ElemPhoneme:
      return s + "/" + testing::S(e.Text()) + "/";
    case ElemBundle:
      std::snprintf(buf, sizeof buf, "{%02x%02x%02x/%02x%02x%02x}", e.ValueByte(1), e.ValueByte(2),
                    e.ValueByte(3), e.MaskByte(1), e.MaskByte(2), e.MaskByte(3));
      return s + buf;
    case ElemVariables: {
      std::snprintf(buf, sizeof buf, "V%02x", e.NegationBits());
      std::string v = s + buf;
      for (int k = 1; k <= 9; ++k)
        if (e.VariableEntry(k)) v += "," + std::to_string(e.VariableEntry(k));
      return v;
    }
    case ElemEllipsis:
      return s + "..." + std::to_string(e.IndexByte()) + item();
    case ElemOpenParen:
      return s + "(+" + std::to_string(e.Link()) + item();
    case ElemCloseParen:
      return s + ")" + item();
    case ElemOpenBrace:
      return s + "{|" + std::to_string(e.Identifier()) + "+" + std::to_string(e.Link()) + "i" +
             std::to_string(e.b[2]) + item();
    case ElemCloseBrace:
      return s + "|}" + std::to_string(e.Identifier()) + item();
    default:
      return s + "?" + std::to_string(e.Type());
  }
}

inline std::string Describe(std::span<const CompiledElement> elements) {
  std::string out;
  for (const CompiledElement& e : elements) {
    if (!out.empty()) out += ' ';
    out += Describe(e);
  }
  return out;
}

// A snapshot of everything the store holds, to compare byte for byte.
struct StoreImage {
  std::vector<Char> text;
  std::vector<CompiledElement> elements;
  std::vector<std::array<int, 8>> entries;
  std::array<int, 4> counters{};
  bool operator==(const StoreImage&) const = default;
};

inline StoreImage Image(const RuleStore& rs) {
  StoreImage im;
  im.text.assign(rs.RuleTextSpace.begin(), rs.RuleTextSpace.end());
  im.elements.assign(rs.CompiledRuleSpace.begin(), rs.CompiledRuleSpace.end());
  for (const StatementEntry& e : rs.StatementTable)
    im.entries.push_back({e.Kind, e.TextStart, e.TextLength, e.ElementStart, e.SdLength,
                          e.OutputLength, e.SegmentCount, e.ConditionVariable});
  im.counters = {rs.NextRuleNumber, rs.NextTextPosition, rs.NextElement, rs.LastEntered};
  return im;
}

class RulesTest : public ::testing::Test {
 protected:
  RulesTest() {
    ClearRuleStore(s.in);
    ClearInventory(s.in);
    s.in.state.MessageHistory = {0, 0, 0};
  }

  void WithMatrix() { LoadSmallMatrix(s.in.inventory); }

  // Enters the line as typed at "Rvl: "; true when a statement was stored. With no keys
  // queued, a refused line's "Rec: " prompt meets the end of input and gives up.
  bool Enter(const std::string& line) {
    int before = s.in.rules.NextRuleNumber;
    s.in.state.InputLine = T(line);
    s.in.state.LineOk = true;
    ProcessStatement(s.in);
    return s.in.rules.NextRuleNumber == before + 1;
  }

  // Number of the newest message below 66 since the last ClearMessages (0 if none).
  int LastMessage() const { return s.in.state.MessageHistory[0]; }
  std::vector<int> Messages() const {
    std::vector<int> m;
    for (int i = 2; i >= 0; --i)
      if (s.in.state.MessageHistory[i]) m.push_back(s.in.state.MessageHistory[i]);
    return m;
  }
  void ClearMessages() { s.in.state.MessageHistory = {0, 0, 0}; }

  const RuleStore& Store() const { return s.in.rules; }
  const StatementEntry& Last() const { return s.in.rules.Entry(s.in.rules.Count()); }
  std::string LastElements() const { return Describe(s.in.rules.Elements(s.in.rules.Count())); }
  std::string LastText() const { return S(s.in.rules.Text(s.in.rules.Count())); }
  bool ScreenHas(const std::string& text) const { return s.FindRow(text) != 0; }

  Session s;
};

}  // namespace ravek::testing
