// The packing pass: an open ASCII list into an open GRIDLEX file.
#pragma once

#include "converter/conversion.h"

// Ends on the completion line, or on the result screen with ErrorNumber set. Closes nothing.
void PackWordList(Conversion& conversion);
