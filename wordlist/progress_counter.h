// The progress counter on row 12: "[" + count + "]" in a field of 10 characters.
#pragma once

#include "converter/conversion.h"

// Advances ProgressCount by one and repaints the counter.
void AdvanceProgress(Conversion& conversion);
