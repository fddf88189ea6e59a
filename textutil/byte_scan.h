// Byte work eight bytes at a time for the passes, which look for line and word ends and copy
// words in millions of short lines: a loop whose length follows the data costs a mispredicted
// branch per word, more than the bytes themselves.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The first byte in [next, end) whose code is below limit (at most 128), or end.
inline const char* FindByteBelow(const char* next, const char* end, unsigned char limit) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t Highs = 0x8080808080808080u;
    const uint64_t subtrahend = Ones * limit;
    while (end - next >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, next, sizeof bytes);
      // A byte below limit borrows and keeps its top bit clear, so it sets its top bit here;
      // a borrow can only mark bytes after it, so the lowest mark is the first such byte.
      const uint64_t below = (bytes - subtrahend) & ~bytes & Highs;
      if (below != 0) return next + (std::countr_zero(below) >> 3);
      next += 8;
    }
  }
  while (next < end && static_cast<unsigned char>(*next) >= limit) ++next;
  return next;
}

// The first byte in [next, end) of 80h or more, or end. Whole spans are tested with one
// branch, so a long stretch of ASCII costs a fraction of an instruction a byte.
inline const char* FindHighByte(const char* next, const char* end) {
  constexpr ptrdiff_t Span = 64;
  while (end - next >= Span) {
    uint64_t any = 0;
    for (ptrdiff_t i = 0; i < Span; i += 8) {
      uint64_t bytes;
      std::memcpy(&bytes, next + i, sizeof bytes);
      any |= bytes;
    }
    if ((any & 0x8080808080808080u) != 0) break;
    next += Span;
  }
  while (next < end && static_cast<unsigned char>(*next) < 0x80) ++next;
  return next;
}

// Copies size bytes in whole chunks of eight: up to seven bytes past size are read from from
// and written to to, so both buffers must reach that far.
inline void CopyInChunks(char* to, const char* from, size_t size) {
  for (size_t i = 0; i < size; i += 8) std::memcpy(to + i, from + i, 8);
}
