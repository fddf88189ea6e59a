// The packing pass for --sort: the words of an open ASCII list held in memory until it has
// been read, then written into each output in ascending order of their bytes, each once, and
// front-coded from the first as ever. The outputs are the one GRIDLEX file, or every member of
// a set (each word to the member of its length); each gets the words its run without --sort
// keeps, in that order.
#pragma once

struct Conversion;  // wordlist/conversion.h

// Sets ErrorNumber when it fails: a read's or a write's number as the pass without --sort
// gives it, or DOS's number for insufficient memory when the words do not fit; nothing is
// written before the list has been read. With a set, CurrentFileName names the member it was
// writing or holding words for, or the list when a read failed. Paints only the progress
// counter, and closes nothing.
void PackSortedWords(Conversion& conversion);
