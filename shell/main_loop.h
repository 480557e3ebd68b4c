// The main loop: fresh starts, the line loop with its three sources, the classification of
// every line, the recompilation before a derivation, and the exit sequence.
#pragma once

namespace ravek {

struct Interpreter;

void FreshStart(Interpreter& in);
// Runs the line loop until ExitRequested; the line that ended it stays in InputLine.
void RunLineLoop(Interpreter& in);
// Classifies InputLine and hands it to the part that does the work.
void DispatchLine(Interpreter& in);
void RecompileBeforeDerivation(Interpreter& in);
// The save questions, the transcript's close and the closing picture. False, with nothing
// closed, when a save the user asked for was not done: the session goes back to the prompt.
bool ExitSequence(Interpreter& in);

}  // namespace ravek
