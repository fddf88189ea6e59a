#include "wordlist/gridlex_layout.h"

#include <bit>
#include <cstddef>

#include "textutil/byte_scan.h"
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

// Bit i set when bits i to i + n - 1 of bits are all set (bits past the top count as clear).
uint64_t RunsOf(uint64_t bits, int64_t n) {
  uint64_t runs = ~uint64_t{0};
  int64_t shift = 0;
  int64_t width = 1;
  for (uint64_t wider = bits; n != 0;) {
    if ((n & 1) != 0) {
      runs &= wider >> shift;
      shift += width;
    }
    n >>= 1;
    if (n != 0) {
      wider &= wider >> width;
      width <<= 1;
    }
  }
  return runs;
}

// Scans the 64 bytes at at from the masks alone when they keep the layout as they go on from
// the record being read; false (and nothing scanned) otherwise, the bytes then left to the
// byte rules, which find where.
bool ScanSpan(LayoutScan& scan, const char* at) {
  const LineMasks masks = LineMasksOf(at);
  const uint64_t separators = masks.Separators;
  if ((separators & ~(masks.Returns | masks.Feeds)) != 0 || separators == 0) return false;
  const int64_t length = scan.Length;
  // The record going on from before ends at the first separator.
  const int64_t first = std::countr_zero(separators);
  if (scan.Run + first > length || (scan.Marker == static_cast<char>(Return) && scan.Run + first < length)) {
    return false;
  }
  // No record between two separators is longer, and each 0Dh record has the whole length.
  const uint64_t data = ~separators;
  const uint64_t whole = RunsOf(data, length);
  const int64_t top = 63 - std::countl_zero(separators);
  const int64_t rest = 63 - top;  // the data bytes of the record the next bytes go on with
  const uint64_t inside = masks.Returns & ~(uint64_t{1} << top);
  if ((whole & (data >> length)) != 0 || ((inside << 1) & ~whole) != 0 || rest > length) return false;
  scan.Marker = static_cast<char>(((masks.Returns >> top) & 1) != 0 ? Return : Feed);
  scan.Run = rest;
  scan.Last = static_cast<unsigned char>(at[MaskSpan - 1]);
  scan.At += static_cast<int64_t>(MaskSpan);
  return true;
}

}  // namespace

void ScanLayout(LayoutScan& scan, std::string_view bytes) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t i = 0;
  while (i < bytes.size() && scan.Break < 0) {
    if (scan.At >= 2 && scan.EndMark < 0 && scan.Length <= MaskedLengths && bytes.size() - i >= MaskSpan) {
      if (ScanSpan(scan, bytes.data() + i)) {
        i += MaskSpan;
        continue;
      }
      for (const size_t end = i + MaskSpan; i < end && scan.Break < 0; ++i) ScanByte(scan, begin[i]);
      continue;
    }
    ScanByte(scan, begin[i++]);
  }
}

int64_t LayoutBreak(const LayoutScan& scan) {
  if (scan.Break >= 0) return scan.Break;
  if (scan.At == 0) return 0;  // no first byte
  if (scan.EndMark < 0 && scan.Last != Feed) return scan.At;
  return -1;
}
