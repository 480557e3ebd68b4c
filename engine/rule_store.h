// The rule store: every statement entered or loaded, in order, as its text (kept as typed),
// a fixed entry with its kind and bookkeeping, and for the compiled kinds a run of compiled
// elements. Texts and elements of consecutive statements lie back to back; the
// statement number is the position in the table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Workbench;

constexpr int kStatementCapacity = 519;      // entries 1..519; entry 520 exists and stays zero
constexpr int kRuleTextCapacity = 14000;     // characters, positions 1..14000
constexpr int kCompiledRuleCapacity = 2340;  // elements 1..2340 (at most 2337 are filled)
constexpr int kElementBufferSize = 120;      // one statement's buffer, 1..119 used

// The kind of a statement. The number is the notation-table number of its prefix where it
// has one; 21, 22 and 25 are only used while a line is classified and are never stored.
enum StatementKind : uint8_t {
  KindStrictCycleOn = 0,       // "][" "ssc+"
  KindStrictCycleOff = 1,      // "][" "ssc-"
  KindCyclePeripheryOn = 2,    // "][" "mcpi+"
  KindCyclePeripheryOff = 3,   // "][" "mcpi-"
  KindSkipPlainOn = 4,         // "][" "skp+"
  KindSkipPlainOff = 5,        // "][" "skp-"
  KindCyclicCategory = 6,      // "][" cyclic category label ending in "["
  KindCycleOuterOnlyOn = 7,    // "][" "atdf+"
  KindCycleOuterOnlyOff = 8,   // "][" "atdf-"
  KindCycleInnermostOn = 9,    // "][" "ats+"
  KindCycleInnermostOff = 10,  // "][" "ats-"
  KindRebuildBrackets = 11,    // "][" "rbi!"
  KindCycleRebuildOn = 12,     // "][" "dbc+"
  KindCycleRebuildOff = 13,    // "][" "dbc-"
  KindHide = 14,               // "/[" "hide"
  KindShow = 15,               // "/[" "show"
  KindStep = 16,               // "/[" "step"
  KindRun = 17,                // "/[" "run"
  KindAbbreviation = 18,       // "][" name "==" expansion
  KindAtoms = 19,              // "][" names "=#"
  KindRemark = 20,             // a line with "[]", or "/[" "gen" N
  KindDeclaration = 21,        // "][" while classifying
  KindDirective = 22,          // "/[" while classifying
  KindBlockStart = 23,         // "{["
  KindBlockEnd = 24,           // "]}"
  KindLoopStart = 25,          // "[>" while classifying
  KindIterativeLoop = 26,      // "[>" (with or without "ITER")
  KindCyclicLoop = 27,         // "[>" with "SYN" and "CYC"
  KindLoopEnd = 28,            // "<]"
  KindStopCondition = 29,      // "**" pattern
  KindNegativeInput = 30,      // "-i*" pattern
  KindPositiveInput = 31,      // "+i*" pattern
  KindNegativeOutput = 32,     // "-o*" pattern
  KindPositiveVariable = 33,   // "+v*" N pattern
  KindNegativeVariable = 34,   // "-v*" N pattern
  KindCyclicLabel = 35,        // "][" cyclic category label (compiled)
  KindIndexRule = 36,          // rule with "==>"
  KindContinuation = 37,       // a line with "{|" but no arrow
  KindRule = 38,               // rule with "-->"
};

// Kinds 29 to 38 have compiled elements.
constexpr bool IsCompiledKind(int kind) {
  return kind >= 29 && kind <= 38;
}

// RulePart (byte 0 of an element).
enum RulePart : uint8_t {
  PartLeft = 1,    // left environment
  PartInput = 2,   // the focus, before the arrow
  PartRight = 3,   // right environment (and every condition pattern)
  PartOutput = 4,  // after the arrow
};

// ElementType (byte 1 of an element).
enum ElementType : uint8_t {
  ElemComma = 0,        // "," ending one output item of a "==>" rule
  ElemIndexBundle = 1,  // output n "->" bundle: b5 = n; the bundle follows
  ElemIndex = 2,        // output n: b5 = n
  ElemLiteral = 3,      // chars = text of capacity 3 (b2 its length)
  ElemPhoneme = 4,      // chars = name (b2 its length); b6..b8 = vector
  ElemBundle = 5,       // b2..b4 values; b5..b7 masks (complemented in the output)
  ElemVariables = 6,    // b2 negation bits; b3..b11 entries 1..9
  ElemEllipsis = 7,     // b5 variable index 0..9; b6 item number
  ElemOpenParen = 8,    // b4 = link to ")"; b6 item number
  ElemCloseParen = 9,   // b6 item number
  ElemOpenBrace = 10,   // b2 non-brace inside; b3 identifier; b4 link; b6 item number
  ElemCloseBrace = 11,  // b3 identifier of its "{|"; b6 item number
};

// Unsigned bytes b0..b11, whose meaning from b2 on depends on the type (b12..b15 are unused
// and keep the element free of padding), and for the literal and phoneme types the text,
// packed as a segment holds it (b3..b5 stay 0).
struct CompiledElement {
  std::array<uint8_t, 16> b{};
  PackedText chars;

  uint8_t Part() const { return b[0]; }
  uint8_t Type() const { return b[1]; }
  // Types 3 and 4: the text (b2 its length).
  ravek::Text Text() const { return chars.ToText(); }
  void SetText(TextView text) {
    chars = PackedText::Of(text);
    b[2] = static_cast<uint8_t>(chars.Size());
  }
  // Type 4: the phoneme's vector byte k (1..3).
  uint8_t VectorByte(int k) const { return b[5 + k]; }
  // Type 5: value byte k and mask byte k (1..3).
  uint8_t ValueByte(int k) const { return b[1 + k]; }
  uint8_t MaskByte(int k) const { return b[4 + k]; }
  // Type 6: negation bits and variable entry v (1..9).
  uint8_t NegationBits() const { return b[2]; }
  uint8_t VariableEntry(int v) const { return b[2 + v]; }
  // Types 8 and 10: index of the matching closer minus index of this element.
  uint8_t Link() const { return b[4]; }
  // Types 10 and 11: the group identifier.
  uint8_t Identifier() const { return b[3]; }
  // Type 7: the variable index; types 1 and 2: the input item number.
  uint8_t IndexByte() const { return b[5]; }
  // Types 7 to 11 in the input of a "==>" rule: the item number.
  uint8_t ItemNumber() const { return b[6]; }
  bool operator==(const CompiledElement&) const = default;
};
static_assert(sizeof(CompiledElement) == 24);

struct StatementEntry {
  uint8_t Kind = 0;
  uint16_t TextStart = 0;     // 1-based position in RuleTextSpace
  uint8_t TextLength = 0;     // 0..245
  uint16_t ElementStart = 0;  // 1-based index in CompiledRuleSpace
  uint8_t SdLength = 0;       // elements of parts 1 to 3
  uint8_t OutputLength = 0;   // elements of part 4
  uint8_t SegmentCount = 0;
  uint8_t ConditionVariable = 0;  // kinds 33 and 34: 1..9

  int ElementCount() const { return SdLength + OutputLength; }
};

struct RuleStore {
  // Index 0 unused; 1..519 statements; 520 stays zero.
  std::array<StatementEntry, kStatementCapacity + 2> StatementTable{};
  // Index 0 unused; positions 1..14000.
  std::array<Char, kRuleTextCapacity + 1> RuleTextSpace{};
  // Index 0 unused; elements 1..2340.
  std::array<CompiledElement, kCompiledRuleCapacity + 1> CompiledRuleSpace{};

  int16_t NextRuleNumber = 1;
  int16_t NextTextPosition = 1;
  int16_t NextElement = 1;
  int16_t LastEntered = 0;
  bool SymbolsDefined = false;
  bool CyclicMode = false;
  // Changed by every function below that changes the statements or their elements, so that
  // what is kept from them (the derive record's compiled patterns, copied along with the
  // store) knows when to look again.
  uint64_t Version = 0;

  int Count() const { return NextRuleNumber - 1; }
  const StatementEntry& Entry(int i) const { return StatementTable[i]; }
  StatementEntry& Entry(int i) { return StatementTable[i]; }
  TextView Text(int i) const {
    const StatementEntry& e = StatementTable[i];
    return TextView(&RuleTextSpace[e.TextStart], e.TextLength);
  }
  // The elements of statement i (SdLength + OutputLength of them).
  std::span<const CompiledElement> Elements(int i) const {
    const StatementEntry& e = StatementTable[i];
    return std::span<const CompiledElement>(&CompiledRuleSpace[e.ElementStart],
                                            static_cast<size_t>(e.ElementCount()));
  }
};

// Empties the store and the symbol half of the inventory, and resets the engine state that
// follows the rules (rule-set name, RulesUnsaved, stepping and show flags, backups, the
// newest message-history entries, the suppressed-message log).
void ClearRuleStore(Workbench& wb);
// Appends the statement, or inserts it before InsertAt (EngineState::RangeFrom) in
// InsertMode. The caller has checked statement and text capacity; the compiler the elements.
void StoreStatement(Workbench& wb, const StatementEntry& entry, TextView text,
                    std::span<const CompiledElement> elements);
// Removes statements first..last (1 <= first <= last <= count) and closes the gap.
void RemoveStatements(Workbench& wb, int first, int last);

}  // namespace ravek
