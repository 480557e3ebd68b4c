// Batch files (input lines read from a file) and residue checking.
#pragma once

#include <string>

#include "engine/text.h"

namespace ravek {

struct Interpreter;
struct PairUtf8;

// Opens CurrentFileName as the batch stream and shows message 73.
void StartBatch(Interpreter& in);
// The next batch line into InputLine, or the end of batch reading.
void ReadBatchLine(Interpreter& in);
void CloseBatch(Interpreter& in);
void EndResidueMode(Interpreter& in);
// The residue report's total line ("Total Residue: N in M"), then EndResidueMode.
void FinishResidueCheck(Interpreter& in);
// The closing line of a derivation: the running count "Res: N" while residue checking
// (the cursor back at column 1), otherwise a line end.
void EndDerivationLine(Interpreter& in);
// The residue step at the end of a derivation in residue mode: compares derived_text
// ("=?" and the printed form) with the expected line that the batch file supplies next.
// base_form is the base form as it was given (after "<<").
// utf8: both forms in UTF-8 when they were made already (for the run report).
void ResidueStep(Interpreter& in, const Text& base_form, const Text& derived_text,
                 const PairUtf8* utf8 = nullptr);

}  // namespace ravek
