// Whether the list a packing run read is a GRIDLEX file, given where the list belongs: an
// unpacking run whose "/" was forgotten packs a word file as a list, succeeds, and writes a
// file of junk. Packing writes every GRIDLEX file with the byte 0Dh first, which a list opens
// with only after a blank line, so the pass's first byte (Conversion::ListFirstByte) keeps
// every other list from costing anything.
#pragma once

#include <cstdint>

struct Conversion;  // wordlist/conversion.h

// The first byte of every GRIDLEX file packing writes that holds a word: the marker of its
// first record, which holds the whole word.
constexpr int16_t GridlexFirstByte = 0x0D;

// After a packing pass that succeeded, the input still open: when the list's first byte was
// 0Dh and the list is a file rather than a stream, reads it once more from its start and sets
// Conversion::GridlexLength to the first word length whose GRIDLEX layout
// (wordlist/gridlex_layout.h) every one of its bytes keeps, of namedLength (what the digits at
// the end of the list's own name give; below 1 for none) and the lengths the run writes. Any
// other list is not read again and costs no host call. The second read only decides a warning:
// when a call of it fails the list counts as no GRIDLEX file, the error record is left clear,
// and the run goes on as the pass left it.
void CheckListForGridlexLayout(Conversion& conversion, int16_t namedLength);
