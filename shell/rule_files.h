// Rule-set files (".RVK": one statement text per line, CR LF line ends) and the commands that
// edit the rule store as a whole: S (save), I (insert or move), E (edit one statement) and
// R (remove statements, the matrix, or a file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rule_text.h"

namespace ravek {

struct Interpreter;

// The largest rule-set file read: far beyond what the store can hold (14,000 characters of
// text in at most 519 statements), so that only a file that is no rule set is refused.
constexpr uint64_t kRuleSetFileLimit = 1 << 20;

// Empties the store and processes each line of the file named CurrentFileName as a
// statement, until the end of the file or until LineOk is cleared; a "." is written before
// each statement whose number is a multiple of 10. Does nothing when LineOk is clear; a
// file that cannot be read shows message 10 and leaves the store as it was.
void LoadRuleFile(Interpreter& in);
// The same; false when the store was left as it was (LineOk clear, or the file unreadable).
bool ReadRuleSetFile(Interpreter& in);
// Writes all statements to the file named CurrentFileName, replacing it only once the
// whole file is written. A write error shows message 1 and clears LineOk, so that a
// following LoadRuleFile leaves the rules in memory alone.
void WriteRuleFile(Interpreter& in);
// The S command; the exit runs it with InputLine "s".
bool SaveRules(Interpreter& in);
// The I command.
void InsertRules(Interpreter& in);
// The E command.
void EditRule(Interpreter& in);
// The R command.
void RemoveRules(Interpreter& in);

}  // namespace ravek
