// The packing pass for a set of word files: an open ASCII list, read once, into the open
// GRIDLEX file of every member of the set, each line's word to the member of its length.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Each member's file gets the very bytes that PackWordList writes into it alone. Sets
// ErrorNumber when it fails, and CurrentFileName to the member it was writing, or to the list
// when a read failed; paints only the progress counter, and closes nothing.
void PackWordSet(Conversion& conversion);
