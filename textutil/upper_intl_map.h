// The byte map that UpperIntl applies, and the copy that applies it to a word in buffers of
// the caller's own: the passes upper-case millions of words.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textutil/accent_tables.h"
#include "textutil/case_map.h"

inline constexpr CaseMap UpperIntlMap = BuildCaseMap(AccentCaseTable, true);

// UpperIntlChunk for eight bytes that are all below 128, where only a-z change.
inline uint64_t UpperAsciiChunk(uint64_t bytes) {
  constexpr uint64_t Ones = 0x0101010101010101u;
  // With every byte below 128 no sum carries into the next byte: the top bit of a byte is set
  // where it is at least 'a' and clear where it is above 'z'.
  const uint64_t atLeastA = bytes + Ones * (128 - 'a');
  const uint64_t aboveZ = bytes + Ones * (127 - 'z');
  const uint64_t small = atLeastA & ~aboveZ & 0x8080808080808080u;
  return bytes - (small >> 2);  // 'a' - 'A' is 32: the top bit moved down two places
}

// Eight bytes held in a 64-bit value (the first in the low bits), each through the map. ASCII
// bytes are cased all at once, since only a-z change among them; a byte above 127 may be an
// accented letter and sends the eight through the map one by one.
inline uint64_t UpperIntlChunk(uint64_t bytes) {
  constexpr uint64_t Highs = 0x8080808080808080u;
  if ((bytes & Highs) != 0) {
    uint64_t cased = 0;
    for (int shift = 0; shift < 64; shift += 8) cased |= uint64_t{UpperIntlMap[(bytes >> shift) & 0xFF]} << shift;
    return cased;
  }
  return UpperAsciiChunk(bytes);
}

// to[i] = UpperIntlMap[from[i]] for size bytes; the two may be the same buffer.
inline void UpperIntlInto(const char* from, size_t size, char* to) {
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 8 <= size; i += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, from + i, sizeof bytes);
      bytes = UpperIntlChunk(bytes);
      std::memcpy(to + i, &bytes, sizeof bytes);
    }
  }
  for (; i < size; ++i) to[i] = static_cast<char>(UpperIntlMap[static_cast<unsigned char>(from[i])]);
}
