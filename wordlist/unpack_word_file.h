// The unpacking pass: an open GRIDLEX file into an open ASCII list, one word per line.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Sets ErrorNumber when it fails; paints only the progress counter, and closes nothing.
void UnpackWordFile(Conversion& conversion);
