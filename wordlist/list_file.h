// A list a packing run reads beside the first (--add, --exclude): what the run keeps of it, as
// SetMember does for a set's file.
#pragma once

#include <cstdint>
#include <string>

struct ListFile {
  std::string Name;         // as the screens and the host take it
  bool Exclusion = false;   // --exclude: its words are never kept
  int16_t Handle = 0;       // 0 while no open was tried, -1 after a failed open
  int64_t LinesBefore = 0;  // an added list: the lines of the lists before it, as the counter counts them
  int64_t Lines = 0;        // its lines read so far
  int64_t Words = 0;        // its lines that gave a word, of any length
};
