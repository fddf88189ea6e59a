// The line rules of a word list, for a line that lies whole in bytes already in memory: CR LF,
// LF alone and CR alone each end a line, and one Ctrl-Z just before the end is an end-of-file
// mark rather than part of the line. The line reader takes lines this way from the bytes a
// host has read ahead, and the packing pass takes whole runs of lines from them. The line ends
// themselves are found by FindLineEnd (textutil/byte_scan.h), many bytes at a time.
#pragma once

#include <cstddef>
#include <string_view>

#include "textutil/byte_scan.h"

// One Ctrl-Z that ends a line is an end-of-file mark, not part of the line.
inline void DropEndOfFileMark(std::string_view& line) {
  if (!line.empty() && line.back() == '\x1A') line.remove_suffix(1);
}

struct LineCut {
  std::string_view Line;  // the line without its end (and without a closing Ctrl-Z)
  size_t Length = 0;      // bytes taken: the line and its end
};

// Cuts the first line of bytes when its end lies within the first limit bytes and, for a
// carriage return, the byte after it is there too (it may be a line feed that belongs to the
// line). False otherwise: the line may go on past bytes, or be too long for limit.
inline bool CutWholeLine(std::string_view bytes, size_t limit, LineCut& cut) {
  const char* const start = bytes.data();
  const size_t available = bytes.size();
  const char* const scanEnd = start + (available < limit ? available : limit);
  const char* const at = FindLineEnd(start, scanEnd);
  if (at == scanEnd) return false;
  const auto end = static_cast<size_t>(at - start);
  size_t after = end + 1;
  if (start[end] == '\r') {
    if (after >= available) return false;
    if (start[after] == '\n') ++after;
  }
  cut.Line = std::string_view(start, end);
  DropEndOfFileMark(cut.Line);
  cut.Length = after;
  return true;
}

// The usual line of a word list, one word and its line end, cut with one scan: true when
// bytes begin with a run of bytes above 32 that a line end follows within limit (and, for a
// carriage return, the byte after it is there too). The cut is the one CutWholeLine gives;
// false says only that the line is not of this kind.
inline bool CutWordLine(std::string_view bytes, size_t limit, LineCut& cut) {
  const char* const start = bytes.data();
  const size_t available = bytes.size();
  if (available == 0 || static_cast<unsigned char>(start[0]) <= 32) return false;
  const char* const scanEnd = start + (available < limit ? available : limit);
  const char* const at = FindByteBelow(start, scanEnd, 33);
  if (at == scanEnd) return false;
  size_t after = static_cast<size_t>(at - start) + 1;
  if (*at == '\r') {
    if (after >= available) return false;
    if (start[after] == '\n') ++after;
  } else if (*at != '\n') {
    return false;
  }
  cut.Line = std::string_view(start, static_cast<size_t>(at - start));
  cut.Length = after;
  return true;
}
