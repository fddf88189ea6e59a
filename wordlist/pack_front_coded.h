// The packing pass without --sort: an open ASCII list, read once, into its open GRIDLEX
// outputs (wordlist/packed_outputs.h), each line's word front-coded into the output of its
// length in the order of the list.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Each member of a set gets the very bytes that a run for its file alone writes into it. Sets
// ErrorNumber when it fails, and CurrentFileName to the output it was writing, or, for a set,
// to the list when a read failed; paints only the progress counter, and closes nothing.
void PackFrontCoded(Conversion& conversion);
