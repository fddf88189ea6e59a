// The packing pass: an open ASCII list into an open GRIDLEX file.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Sets ErrorNumber when it fails; paints only the progress counter, and closes nothing.
void PackWordList(Conversion& conversion);
