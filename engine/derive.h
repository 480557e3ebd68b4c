// The derivation engine's entry points: deriving a base form with an observer that sees
// every event (the interactive display is one), and deriving quietly (for bulk checking).
#pragma once

#include <string>
#include <string_view>

#include "engine/text.h"

namespace ravek {

struct Workbench;
class DerivationObserver;

// Reads base_form and runs the statement pass over it. The derived form's text is left in
// Workbench::derive.DerivedText, and derive.Completed tells whether the pass ran (a cyclic
// rule set gives up a form whose brackets are wrong). Without an observer nothing is shown
// and there is no stepping and no "show" text.
void Derive(Workbench& wb, TextView base_form, DerivationObserver* observer);

// Derive without an observer. Returns the derived form as FormResidueText writes it ("=?"
// first).
Text DeriveQuietly(Workbench& wb, TextView base_form);

}  // namespace ravek
