// A workbench with the small derivation matrix, a sink that collects messages and an
// observer that records a derivation: the engine on its own, without a screen.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "derive/derive_matrix.h"
#include "engine/derive.h"
#include "engine/observer.h"
#include "engine/segment_encoding.h"
#include "engine/statements.h"
#include "engine/workbench.h"
#include "support/cp437_text.h"

namespace ravek::testing {

// Tests built on EngineTest share one workbench: Rules enters statements into it, and Surface
// derives one form and hands back the result as a plain string. Both set LineOk and RuleOk to true
// first, so a refusal does not leak into the next call. Whatever the engine reports meanwhile
// lands in the sink as a number and an argument. A RecordingObserver handed to Surface writes each
// callback down as one string, so a whole derivation can be compared with a list.
struct Message {
  int number = 0;
  std::string argument;
  bool operator==(const Message&) const = default;
  friend void PrintTo(const Message& m, std::ostream* os) {
    *os << m.number << " \"" << m.argument << "\"";
  }
};

class CollectingSink final : public MessageSink {
 public:
  void Show(int number, TextView argument) override { messages.push_back({number, S(argument)}); }
  std::vector<Message> messages;
};

// Records the events of one derivation; answers step points from a script (then Step).
class RecordingObserver final : public DerivationObserver {
 public:
  // The workbench is held by reference and read whenever a form is rendered, so it must outlive
  // the observer.
  RecordingObserver(const Workbench& wb, std::vector<StepAnswer> answers = {})
      : wb_(wb), answers_(std::move(answers)) {}
  void BaseFormRead(const FormView& form) override { events.push_back("base " + Form(form.form)); }
  void RuleApplied(int, int number, TextView, const WordForm& form) override {
    events.push_back("applied " + std::to_string(number) + " " + Form(form));
  }
  void RuleShown(int, int number, TextView text) override {
    events.push_back("shown " + std::to_string(number) + " " + S(text));
  }
  void FormShown(const FormView& form) override { events.push_back("form " + Form(form.form)); }
  void ShowText(int statement, TextView, const FormView&) override {
    events.push_back("text " + std::to_string(statement));
  }
  StepAnswer Step(int statement) override {
    events.push_back("step " + std::to_string(statement));
    // Answers are used up one per step point and never rewound, so a second scripted derivation
    // needs a new observer.
    if (next_ < answers_.size()) return answers_[next_++];
    return StepAnswer::Step;
  }
  std::vector<std::string> events;

 private:
  std::string Form(const WordForm& form) const { return S(FormResidueText(wb_, form).substr(2)); }
  const Workbench& wb_;
  std::vector<StepAnswer> answers_;
  size_t next_ = 0;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    ClearRuleStore(wb);
    ClearInventory(wb);
    LoadDeriveMatrix(wb.inventory);
    wb.sink = &sink;
  }

  // Enters each statement; true when all were stored.
  bool Rules(const std::vector<std::string>& lines) {
    // Stops at the first refused line: the statements before it stay stored, the ones after it are
    // not entered.
    for (const std::string& line : lines) {
      wb.State().LineOk = wb.State().RuleOk = true;
      Text text = T(line);
      if (!EnterStatement(wb, text)) return false;
    }
    return true;
  }

  std::string Surface(const std::string& form, DerivationObserver* observer = nullptr) {
    wb.State().LineOk = wb.State().RuleOk = true;
    Derive(wb, T(form), observer);
    // Drops the two characters that stand before the form; substr throws if the text is shorter
    // than that.
    return S(wb.derive.DerivedText.substr(2));
  }

  Workbench wb;
  CollectingSink sink;
};

}  // namespace ravek::testing
