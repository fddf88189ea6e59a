#include "wordlist/gridlex_layout.h"

#include <bit>
#include <cstddef>

#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/mask_span.h"

namespace {

constexpr unsigned char Return = 13;
constexpr unsigned char Feed = 10;
constexpr unsigned char EndOfFileMark = 26;

// The most data bytes a record may have for the span test below: a run one longer must fit a
// span's mask.
constexpr int64_t MaskedLengths = 62;

void ScanByte(LayoutScan& scan, unsigned char byte) {
  if (scan.EndMark >= 0) {
    scan.Break = scan.EndMark;  // the Ctrl-Z was not the end
    return;
  }
  if (scan.At == 0) {
    if (byte == Feed) {
      scan.FirstFeed = true;
    } else if (byte != Return) {
      scan.Break = 0;
      return;
    }
  } else if (scan.At == 1 && scan.FirstFeed) {
    scan.Break = 0;
    return;
  }
  if (byte <= 32) {
    if (byte == EndOfFileMark && scan.Last == Feed) {
      scan.EndMark = scan.At;
    } else if (byte != Return && byte != Feed) {
      scan.Break = scan.At;
      return;
    } else {
      if (scan.Marker == static_cast<char>(Return) && scan.Run < scan.Length) {
        scan.Break = scan.At;
        return;
      }
      scan.Marker = static_cast<char>(byte);
      scan.Run = 0;
    }
  } else if (++scan.Run > scan.Length) {
    scan.Break = scan.At;
    return;
  }
  scan.Last = byte;
  ++scan.At;
}

// How a bit is spread over n bits (n from 1 to 64): doubled steps times, then shifted by
// Last more.
struct Spread {
  int Steps = 0;
  int Last = 0;
};

Spread SpreadOver(int64_t n) {
  Spread spread;
  int64_t width = 1;
  for (; 2 * width <= n; width *= 2) ++spread.Steps;
  spread.Last = static_cast<int>(n - width);
  return spread;
}

// Bit i set when a bit of bits from i - n + 1 to i is: each bit spread over the n bits above
// it, itself included. The steps are taken in order, each test the same for every span.
LEXPAK_ALWAYS_INLINE uint64_t SpreadUp(uint64_t bits, const Spread& spread) {
  for (int step = 0; step < 6; ++step) {
    if (step < spread.Steps) bits |= bits << (1 << step);
  }
  return bits | (bits << spread.Last);
}

// Bit i set when a bit of bits from i to i + n - 1 is.
LEXPAK_ALWAYS_INLINE uint64_t SpreadDown(uint64_t bits, const Spread& spread) {
  for (int step = 0; step < 6; ++step) {
    if (step < spread.Steps) bits |= bits >> (1 << step);
  }
  return bits | (bits >> spread.Last);
}

// The masks of the 64 bytes at at that the test of a span needs.
struct SpanMasks {
  uint64_t Separators = 0;  // bytes of 32 or less
  uint64_t Returns = 0;
  bool Foreign = false;  // a byte of 32 or less is neither marker
};

LEXPAK_ALWAYS_INLINE SpanMasks SpanMasksOf(const char* at) {
  SpanMasks masks;
#if LEXPAK_HAVE_SSE2
  const __m128i highest = _mm_set1_epi8(32);
  const __m128i returns = _mm_set1_epi8(static_cast<char>(Return));
  const __m128i feeds = _mm_set1_epi8(static_cast<char>(Feed));
  __m128i foreign = _mm_setzero_si128();
  for (unsigned i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, highest), bytes);
    const __m128i ret = _mm_cmpeq_epi8(bytes, returns);
    foreign = _mm_or_si128(foreign, _mm_andnot_si128(_mm_or_si128(ret, _mm_cmpeq_epi8(bytes, feeds)), low));
    masks.Separators |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low))) << (16 * i);
    masks.Returns |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(ret))) << (16 * i);
  }
  masks.Foreign = _mm_movemask_epi8(foreign) != 0;
#else
  const LineMasks lines = LineMasksOf(at);
  masks.Separators = lines.Separators;
  masks.Returns = lines.Returns;
  masks.Foreign = (lines.Separators & ~(lines.Returns | lines.Feeds)) != 0;
#endif
  return masks;
}

// Scans the 64 bytes at at from the masks alone when they keep the layout as they go on from
// the record being read; false (and nothing scanned) otherwise, the bytes then left to the
// byte rules, which find where.
LEXPAK_ALWAYS_INLINE bool ScanSpan(LayoutScan& scan, const char* at, const Spread& longer, const Spread& whole) {
  const SpanMasks masks = SpanMasksOf(at);
  const uint64_t separators = masks.Separators;
  if (masks.Foreign || separators == 0) return false;
  const int64_t length = scan.Length;
  // The record going on from before ends at the first separator.
  const int64_t first = std::countr_zero(separators);
  if (scan.Run + first > length || (scan.Marker == static_cast<char>(Return) && scan.Run + first < length)) {
    return false;
  }
  // From the first separator on, every byte has one at most the word length before it: no
  // record is longer (the last one's bytes are counted on in the next span).
  const uint64_t fromFirst = ~uint64_t{0} << first;
  if ((~SpreadUp(separators, longer) & fromFirst) != 0) return false;
  const int64_t top = 63 - std::countl_zero(separators);
  // A 0Dh record that ends in the span has the whole length: no separator follows its marker
  // within it.
  const uint64_t returns = masks.Returns & ~(uint64_t{1} << top);
  if (returns != 0 && (returns & (SpreadDown(separators, whole) >> 1)) != 0) return false;
  scan.Marker = static_cast<char>(((masks.Returns >> top) & 1) != 0 ? Return : Feed);
  scan.Run = 63 - top;
  scan.Last = static_cast<unsigned char>(at[MaskSpan - 1]);
  scan.At += static_cast<int64_t>(MaskSpan);
  return true;
}

}  // namespace

void ScanLayout(LayoutScan& scan, std::string_view bytes) {
  // A copy that can stay in registers: a byte stored into the state might otherwise be any
  // variable in memory.
  LayoutScan state = scan;
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const bool masked = state.Length <= MaskedLengths;
  const Spread longer = SpreadOver(masked ? state.Length + 1 : 1);
  const Spread whole = SpreadOver(masked ? state.Length : 1);
  size_t i = 0;
  while (i < size && state.Break < 0) {
    if (masked && state.At >= 2 && state.EndMark < 0 && size - i >= MaskSpan) {
      if (ScanSpan(state, bytes.data() + i, longer, whole)) {
        i += MaskSpan;
        continue;
      }
      for (const size_t end = i + MaskSpan; i < end && state.Break < 0; ++i) ScanByte(state, begin[i]);
      continue;
    }
    ScanByte(state, begin[i++]);
  }
  scan = state;
}

int64_t LayoutBreak(const LayoutScan& scan) {
  if (scan.Break >= 0) return scan.Break;
  if (scan.At == 0) return 0;  // no first byte
  if (scan.EndMark < 0 && scan.Last != Feed) return scan.At;
  return -1;
}
