// Byte work many bytes at a time for the passes, which look for line and word ends and copy
// words in millions of short lines: a loop whose length follows the data costs a mispredicted
// branch per word, more than the bytes themselves.
//
// Each scanner comes in three forms that give the same answer: a portable one over 64-bit
// values for any machine, one over 16 bytes (SSE2, which every x86-64 has) and one over 32
// bytes (AVX2, used only where the processor has it). The plain name picks among them: a word
// and its line end fit in the first 16 bytes, so those are looked at inline, and only a scan
// that goes on past them is handed to the widest form.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "textutil/compiler_attributes.h"

#if LEXPAK_HAVE_SSE2
#include <immintrin.h>
#endif

// A scan that finds nothing in its first 16 bytes goes to the widest form when this many bytes
// are left: below it, the call and the test of the processor cost more than they save.
constexpr std::ptrdiff_t WideScanMinimum = 64;

// The top bit of each byte of bytes (the first in the low bits) whose code is below limit
// (1 to 128), from the lowest such byte on: a byte below limit borrows and keeps its top bit
// clear, so it sets its top bit here; a borrow can only mark bytes after it, so the lowest mark
// is exact, and so is whether any of the first n bytes is one.
constexpr uint64_t BytesBelow(uint64_t bytes, unsigned char limit) {
  return (bytes - 0x0101010101010101u * limit) & ~bytes & 0x8080808080808080u;
}

// The first byte in [next, end) whose code is below limit (1 to 128), or end.
inline const char* FindByteBelowPortable(const char* next, const char* end, unsigned char limit) {
  if constexpr (std::endian::native == std::endian::little) {
    while (end - next >= 8) {
      uint64_t bytes;
      std::memcpy(&bytes, next, sizeof bytes);
      const uint64_t below = BytesBelow(bytes, limit);
      if (below != 0) return next + (std::countr_zero(below) >> 3);
      next += 8;
    }
  }
  while (next < end && static_cast<unsigned char>(*next) >= limit) ++next;
  return next;
}

// The first carriage return or line feed in [next, end), or end. Both lie below 14, and a word
// has almost no other byte that does, so the bytes below 14 are found first and then looked at.
inline const char* FindLineEndPortable(const char* next, const char* end) {
  for (;; ++next) {
    next = FindByteBelowPortable(next, end, '\r' + 1);
    if (next == end || *next == '\r' || *next == '\n') return next;
  }
}

#if LEXPAK_HAVE_SSE2

// One bit per byte of the 16 at at, set for the bytes the scanner looks for. There is no
// unsigned byte comparison: a byte is below limit when the smaller of it and limit - 1 is itself.
LEXPAK_ALWAYS_INLINE unsigned BelowMask16(const char* at, __m128i highest) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes)));
}

LEXPAK_ALWAYS_INLINE unsigned LineEndMask16(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i ends =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  return static_cast<unsigned>(_mm_movemask_epi8(ends));
}

// A scan over 16 bytes at a time that never reads outside [next, end): the last part of a run
// of 16 bytes or more is read as the 16 bytes that end at end, with the bytes already looked
// at shifted out; a shorter run is left to the portable form.
template <typename Mask, typename ShortScan>
LEXPAK_ALWAYS_INLINE const char* Scan16(const char* next, const char* end, Mask mask, ShortScan shortScan) {
  if (end - next < 16) return shortScan(next, end);
  for (; end - next >= 16; next += 16) {
    if (const unsigned found = mask(next); found != 0) return next + std::countr_zero(found);
  }
  if (next == end) return end;
  const auto seen = static_cast<unsigned>(16 - (end - next));
  const unsigned found = mask(end - 16) >> seen;
  return found != 0 ? next + std::countr_zero(found) : end;
}

inline const char* FindByteBelowSse2(const char* next, const char* end, unsigned char limit) {
  const __m128i highest = _mm_set1_epi8(static_cast<char>(limit - 1));
  return Scan16(
      next, end, [highest](const char* at) { return BelowMask16(at, highest); },
      [limit](const char* from, const char* to) { return FindByteBelowPortable(from, to, limit); });
}

inline const char* FindLineEndSse2(const char* next, const char* end) {
  return Scan16(next, end, LineEndMask16, FindLineEndPortable);
}

#endif

#if LEXPAK_HAVE_AVX2

// Whether the processor (and the system, which must save the wide registers) can run AVX2.
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

LEXPAK_TARGET_AVX2 inline unsigned BelowMask32(const char* at, __m256i highest) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(bytes, highest), bytes)));
}

LEXPAK_TARGET_AVX2 inline unsigned LineEndMask32(const char* at) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\r')),
                                       _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\n')));
  return static_cast<unsigned>(_mm256_movemask_epi8(ends));
}

// As FindByteBelowSse2, 32 bytes at a time; only for a processor with AVX2 (HasAvx2).
LEXPAK_TARGET_AVX2 LEXPAK_NEVER_INLINE inline const char* FindByteBelowAvx2(const char* next, const char* end,
                                                                            unsigned char limit) {
  if (end - next < 32) return FindByteBelowSse2(next, end, limit);
  const __m256i highest = _mm256_set1_epi8(static_cast<char>(limit - 1));
  for (; end - next >= 32; next += 32) {
    if (const unsigned found = BelowMask32(next, highest); found != 0) return next + std::countr_zero(found);
  }
  if (next == end) return end;
  const auto seen = static_cast<unsigned>(32 - (end - next));
  const unsigned found = BelowMask32(end - 32, highest) >> seen;
  return found != 0 ? next + std::countr_zero(found) : end;
}

// As FindLineEndSse2, 32 bytes at a time; only for a processor with AVX2 (HasAvx2).
LEXPAK_TARGET_AVX2 LEXPAK_NEVER_INLINE inline const char* FindLineEndAvx2(const char* next, const char* end) {
  if (end - next < 32) return FindLineEndSse2(next, end);
  for (; end - next >= 32; next += 32) {
    if (const unsigned found = LineEndMask32(next); found != 0) return next + std::countr_zero(found);
  }
  if (next == end) return end;
  const auto seen = static_cast<unsigned>(32 - (end - next));
  const unsigned found = LineEndMask32(end - 32) >> seen;
  return found != 0 ? next + std::countr_zero(found) : end;
}

#endif

// The first byte in [next, end) whose code is below limit (1 to 128), or end.
LEXPAK_ALWAYS_INLINE const char* FindByteBelow(const char* next, const char* end, unsigned char limit) {
#if LEXPAK_HAVE_SSE2
  if (end - next < 16 + WideScanMinimum) return FindByteBelowSse2(next, end, limit);
  if (const unsigned found = BelowMask16(next, _mm_set1_epi8(static_cast<char>(limit - 1))); found != 0) {
    return next + std::countr_zero(found);
  }
#if LEXPAK_HAVE_AVX2
  if (HasAvx2()) return FindByteBelowAvx2(next + 16, end, limit);
#endif
  return FindByteBelowSse2(next + 16, end, limit);
#else
  return FindByteBelowPortable(next, end, limit);
#endif
}

// The first byte whose code is below limit (1 to 128) among the count (0 to 16) bytes at next,
// or next + count. All 16 bytes at next must be readable: so a short run, such as a record, is
// looked at in one step, without a loop or a tail.
LEXPAK_ALWAYS_INLINE const char* FindByteBelowInReach(const char* next, size_t count, unsigned char limit) {
#if LEXPAK_HAVE_SSE2
  const unsigned found = BelowMask16(next, _mm_set1_epi8(static_cast<char>(limit - 1))) | (1u << count);
  return next + std::countr_zero(found);
#else
  return FindByteBelowPortable(next, next + count, limit);
#endif
}

// The first carriage return or line feed in [next, end), or end.
LEXPAK_ALWAYS_INLINE const char* FindLineEnd(const char* next, const char* end) {
#if LEXPAK_HAVE_SSE2
  if (end - next < 16 + WideScanMinimum) return FindLineEndSse2(next, end);
  if (const unsigned found = LineEndMask16(next); found != 0) return next + std::countr_zero(found);
#if LEXPAK_HAVE_AVX2
  if (HasAvx2()) return FindLineEndAvx2(next + 16, end);
#endif
  return FindLineEndSse2(next + 16, end);
#else
  return FindLineEndPortable(next, end);
#endif
}

// The first byte in [next, end) of 80h or more, or end: where a stretch of plain ASCII lines
// ends. Whole spans of 64 bytes are tested with one branch, so a long stretch of ASCII costs a
// fraction of an instruction a byte. It is a scan over a whole block rather than one per word,
// so the portable and the SSE2 forms are enough.
inline const char* FindHighBytePortable(const char* next, const char* end) {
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

#if LEXPAK_HAVE_SSE2
inline const char* FindHighByteSse2(const char* next, const char* end) {
  const auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
  while (end - next >= 64) {
    const __m128i any =
        _mm_or_si128(_mm_or_si128(load(next), load(next + 16)), _mm_or_si128(load(next + 32), load(next + 48)));
    if (_mm_movemask_epi8(any) != 0) break;
    next += 64;
  }
  for (; end - next >= 16; next += 16) {
    // The top bit of each byte is what the mask gathers.
    if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(load(next))); found != 0) {
      return next + std::countr_zero(found);
    }
  }
  return FindHighBytePortable(next, end);
}
#endif

inline const char* FindHighByte(const char* next, const char* end) {
#if LEXPAK_HAVE_SSE2
  return FindHighByteSse2(next, end);
#else
  return FindHighBytePortable(next, end);
#endif
}

// Where the line ends and the separators lie among 64 bytes, one bit per byte (bit i for the
// byte at i): so a pass can cut every short line of the span from the bits, each line's cut
// independent of the one before, rather than scan for each line's end after the last one's.
struct LineMasks {
  uint64_t Separators = 0;  // bytes of code 32 or less
  uint64_t Returns = 0;     // carriage returns
  uint64_t Feeds = 0;       // line feeds
};

// The top bit of each of the eight bytes of highs (the other bits 0) as eight bits.
inline uint64_t GatherHighBits(uint64_t highs) { return ((highs >> 7) * 0x0102040810204080u) >> 56; }

// A byte-wise test that cannot carry from one byte into the next: the top bit of each byte of
// the result is set where the byte of bytes is not 0.
inline uint64_t NonZeroBytes(uint64_t bytes) {
  constexpr uint64_t Lows = 0x7F7F7F7F7F7F7F7Fu;
  return (((bytes & Lows) + Lows) | bytes) & ~Lows;
}

// The masks of the 64 bytes at at, all of which must be readable.
inline LineMasks LineMasksPortable(const char* at) {
  constexpr uint64_t Ones = 0x0101010101010101u;
  constexpr uint64_t Lows = 0x7F7F7F7F7F7F7F7Fu;
  LineMasks masks;
  for (unsigned i = 0; i < 8; ++i) {
    // Assembled so that the first byte is the low one on any host (one load where it already is).
    uint64_t bytes = 0;
    for (unsigned j = 0; j < 8; ++j) bytes |= uint64_t{static_cast<unsigned char>(at[8 * i + j])} << (8 * j);
    // A byte above 32 has its top bit set, or its low seven bits carry into the top one.
    const uint64_t above = (((bytes & Lows) + Ones * (127 - 32)) | bytes) & ~Lows;
    masks.Separators |= GatherHighBits(~above & ~Lows) << (8 * i);
    masks.Returns |= GatherHighBits(~NonZeroBytes(bytes ^ (Ones * '\r')) & ~Lows) << (8 * i);
    masks.Feeds |= GatherHighBits(~NonZeroBytes(bytes ^ (Ones * '\n')) & ~Lows) << (8 * i);
  }
  return masks;
}

#if LEXPAK_HAVE_SSE2
inline LineMasks LineMasksSse2(const char* at) {
  const __m128i highest = _mm_set1_epi8(32);
  const __m128i returns = _mm_set1_epi8('\r');
  const __m128i feeds = _mm_set1_epi8('\n');
  LineMasks masks;
  for (unsigned i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    const auto bits = [i](__m128i found) {
      return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * i);
    };
    masks.Separators |= bits(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes));
    masks.Returns |= bits(_mm_cmpeq_epi8(bytes, returns));
    masks.Feeds |= bits(_mm_cmpeq_epi8(bytes, feeds));
  }
  return masks;
}
#endif

LEXPAK_ALWAYS_INLINE LineMasks LineMasksOf(const char* at) {
#if LEXPAK_HAVE_SSE2
  return LineMasksSse2(at);
#else
  return LineMasksPortable(at);
#endif
}

// Cuts the lines that end in the 64 bytes at line, which begins a line, when every line there
// is the usual one: a word and CR LF or LF alone (no blank, control byte or empty line). Each
// line is then cut from the masks alone, with no scan that waits for the line before: word(start,
// size) is called with the offset and size of each line's word, in order, and returns true to
// stop after that line. Counts the lines into lines and returns the bytes they take; 0 when the
// span is not of that kind (or its first line runs past it).
template <typename Word>
LEXPAK_ALWAYS_INLINE size_t CutUsualLines(const char* line, int64_t& lines, Word&& word) {
  const LineMasks masks = LineMasksOf(line);
  const uint64_t separators = masks.Separators;
  const uint64_t afterReturn = masks.Returns << 1;
  const uint64_t afterSeparator = (separators << 1) | 1;  // the byte before line is a line end
  // A return is followed by a feed (one in the last byte belongs to a line left for later);
  // no line end begins an empty line; every separator ends a line.
  if (separators != (masks.Returns | masks.Feeds) || (afterReturn & ~masks.Feeds) != 0 ||
      ((masks.Returns | (masks.Feeds & ~afterReturn)) & afterSeparator) != 0) {
    return 0;
  }
  uint64_t feeds = masks.Feeds;
  uint64_t wordEnds = separators & ~afterSeparator;
  size_t start = 0;
  while (feeds != 0) {
    const auto end = static_cast<size_t>(std::countr_zero(wordEnds));
    const bool stop = word(start, end - start);
    start = static_cast<size_t>(std::countr_zero(feeds)) + 1;
    feeds &= feeds - 1;
    wordEnds &= wordEnds - 1;
    ++lines;
    if (stop) break;
  }
  return start;
}

// Copies size bytes in whole chunks of eight: up to seven bytes past size are read from from
// and written to to, so both buffers must reach that far.
inline void CopyInChunks(char* to, const char* from, size_t size) {
  for (size_t i = 0; i < size; i += 8) std::memcpy(to + i, from + i, 8);
}
