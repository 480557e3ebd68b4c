// Writing statements as the derivation display and the rule listing show them: the number,
// then the text wrapped after every 74th character, on the screen and in the open
// transcript.
#pragma once

#include <string_view>

namespace ravek {

struct Interpreter;

// mode 'D': a rule that applied in a derivation (nothing when AppliedRuleDisplay is off);
// mode 'S': a listing. lines is set to the number of screen lines the statement took.
void ShowStatement(Interpreter& in, int kind, int number, std::string_view text, int& lines,
                   char mode);

}  // namespace ravek
