// Shared fixture of the derivation tests: an interpreter over a temporary directory with a
// small feature matrix, statements entered as typed lines through the statement processor,
// and derivations whose surface form and applied statements can be compared with a table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/text_output.h"
#include "derive/derive_matrix.h"
#include "engine/derive.h"
#include "engine/rule_store.h"
#include "engine/segment_inventory.h"
#include "shell/display.h"
#include "shell/statement_entry.h"
#include "support/harness.h"

namespace ravek::testing {

struct Derived {
  std::string surface;       // the printed form, without "=?"
  std::vector<int> applied;  // statements that took effect, in order
};

class DeriveTest : public ::testing::Test {
 protected:
  DeriveTest() {
    ClearRuleStore(s.in);
    ClearInventory(s.in);
    LoadDeriveMatrix(s.in.inventory);
    s.in.derive.RecordApplied = true;
    s.in.state.MessageHistory = {0, 0, 0};
    ResetCategoryColours(s.in.state);
    s.in.screen.MoveCursor(1, 25);
  }

  // Enters each line as typed at "Rvl: "; fails the test when one is not stored.
  void Rules(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      int before = s.in.rules.NextRuleNumber;
      s.in.state.InputLine = T(line);
      s.in.state.LineOk = true;
      s.in.state.RuleOk = true;
      ProcessStatement(s.in);
      ASSERT_EQ(s.in.rules.NextRuleNumber, before + 1) << "not stored: " << line;
    }
  }

  // Derives the form as the shell does after "<<".
  Derived Derive(const std::string& form) {
    s.in.state.InputLine = T(form);
    s.in.state.LineOk = true;
    s.in.state.RuleOk = true;
    DeriveBaseForm(s.in);
    Derived d;
    d.surface = S(s.in.derive.DerivedText.substr(2));
    d.applied.assign(s.in.derive.Applied.begin(), s.in.derive.Applied.end());
    return d;
  }

  // A table row: statements, base form, expected surface form and the statements that take
  // effect, in order.
  struct Case {
    std::vector<std::string> rules;
    std::string form;
    std::string surface;
    std::vector<int> applied;
  };

  // Runs each case over a fresh rule store.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      ClearRuleStore(s.in);
      Rules(c.rules);
      Derived d = Derive(c.form);
      std::string label = c.form + " with";
      for (const std::string& r : c.rules) label += " [" + r + "]";
      EXPECT_EQ(d.surface, c.surface) << label;
      EXPECT_EQ(d.applied, c.applied) << label;
    }
  }

  int LastMessage() const { return s.in.state.MessageHistory[0]; }
  bool ScreenHas(const std::string& text) const { return s.FindRow(text) != 0; }

  Session s;
};

}  // namespace ravek::testing
