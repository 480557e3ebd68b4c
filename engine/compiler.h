// The rule compiler: rule texts, condition patterns, rule continuations and cyclic category
// labels become runs of compiled elements, checked for the notational errors the messages
// name.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/rule_store.h"
#include "engine/text.h"

namespace ravek {

struct Workbench;

// State of one statement while it is classified and compiled.
struct CompileState {
  bool DoubleArrow = false;
  uint8_t CommaCount = 0;
  StatementEntry Entry;  // Kind, SdLength, OutputLength, SegmentCount, ConditionVariable
  // Element buffer, 1-based; elements 1 .. SdLength + OutputLength are the result.
  std::array<CompiledElement, kElementBufferSize + 2> Elements{};
  // The statement as typed (for message 65).
  Text TypedText;
  // Where reading stopped at a refusal: the 1-based place in TypedText of the first
  // character not read; 0 when the whole line was read.
  int StopPlace = 0;
};

// Replaces each "{|" of the line as typed by code 30 and each "|}" by code 31, each followed
// by the identifier: the position where the two characters stood (33 instead of 32).
void MarkBraces(Text& line);

// Compiles the working line (prefix removed) for the kind in state.Entry.Kind (29..38).
void CompileStatement(Workbench& wb, CompileState& state, Text& line);

// True when element i of the statement being compiled is a brace group edge that is linked
// (for a continuation: to the same edge of the previous compiled statement).
bool IsLinkedBraceEdge(const Workbench& wb, const CompileState& state, int i);
// The nearest compiled statement before the one being entered, stepping back over
// continuations; 0 when there is none.
int PreviousCompiledStatement(const Workbench& wb);

// Finds token in text from position from (0-based), ignoring every occurrence that uses the
// identifier byte after a brace marker. npos when absent.
size_t FindNotation(TextView text, TextView token, size_t from = 0);

}  // namespace ravek
