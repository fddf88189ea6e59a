// The outputs a packing run writes, in the order they are created, written and committed: the
// one GRIDLEX file, or each member of a set in ascending order of length. One file is a set of
// one; what differs for a set on purpose (never written in place, its members' names) is the
// driver's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wordlist/line_counts.h"

struct Conversion;  // wordlist/conversion.h

struct PackedOutput {
  const std::string* Name = nullptr;
  int16_t* Handle = nullptr;
  size_t Length = 0;                // the length of the words it takes
  bool* Wrote = nullptr;            // once the pass has ended: it holds a word
  OutputCounts* Counted = nullptr;  // what it took, once the pass has ended
};

std::vector<PackedOutput> OutputsOf(Conversion& conversion);
