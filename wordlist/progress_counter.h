// The progress counter on row 12: "[" + count + "]" in a field of 10 characters.
#pragma once

#include "wordlist/conversion_state.h"

// Advances ProgressCount by steps (lines or record cycles, at least one) and repaints the
// counter. A pass that works through a block of steps at once paints once for the block:
// the screen then shows what painting at every step would have left there.
void AdvanceProgress(ConversionState& conversion, int64_t steps = 1);
