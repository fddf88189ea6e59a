// The unpacking pass: an open GRIDLEX file into an open ASCII list, one word per line.
#pragma once

#include "converter/conversion.h"

// Ends on the completion line, or on the result screen with ErrorNumber set. Closes nothing.
void UnpackWordFile(Conversion& conversion);
