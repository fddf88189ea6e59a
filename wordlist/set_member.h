// One file of a set of word files (--lengths): what a one-file run keeps for its GRIDLEX file,
// held once for each file of the set.
#pragma once

#include <cstdint>
#include <string>

#include "wordlist/line_counts.h"

struct SetMember {
  std::string Name;        // the stem and the length's digits, as the screens and the host take it
  int16_t WordLength = 0;  // the length its digits carry
  int16_t Handle = 0;      // 0 while no open was tried, -1 after a failed open
  int64_t Length = 0;      // unpacking: its length in bytes, measured when it was opened
  bool Wrote = false;      // packing: it holds a word, once the pass has ended
  OutputCounts Counted{};  // packing: what it took, once the pass has ended
  int64_t WordsRead = 0;   // unpacking: the words read from it, once the pass has ended
};
