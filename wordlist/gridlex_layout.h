// The layout a GRIDLEX file that packing wrote always has, checked while the file is unpacked:
// a first byte 0Dh (or the file is the one byte 0Ah), records of a marker (0Dh or 0Ah) and data
// bytes above 32, no more data bytes than the word length and a 0Dh record's exactly that
// many, and 0Ah as the last byte (one Ctrl-Z may follow it). A reader takes other bytes too,
// but a file that breaks the layout is most likely no GRIDLEX file at all.
#pragma once

#include <cstdint>
#include <string_view>

struct LayoutScan {
  int64_t Length = 0;  // the word length
  int64_t At = 0;      // the offset of the next byte
  int64_t Run = 0;     // the data bytes of the record being read
  char Marker = 0;     // its marker; 0 before the first
  unsigned char Last = 0;
  bool FirstFeed = false;  // the first byte was 0Ah: the file may be that byte alone
  int64_t EndMark = -1;    // a Ctrl-Z after a line feed, which only the end may follow
  int64_t Break = -1;      // the offset of the first byte that breaks the layout
};

inline LayoutScan StartLayoutScan(int64_t length) {
  LayoutScan scan;
  scan.Length = length;
  return scan;
}

// Goes on with the bytes that follow those scanned so far.
void ScanLayout(LayoutScan& scan, std::string_view bytes);

// The offset of the first break once every byte was scanned, or -1; the end of the file is
// where the missing last byte would be.
int64_t LayoutBreak(const LayoutScan& scan);
