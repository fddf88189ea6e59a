#include "wordlist/next_line.h"

#include <string_view>

#include "dos/dos_files.h"

bool ReadNextLine(DosLibrary& dos, int16_t handle, std::string& buffer, std::string& line, int16_t* firstByte) {
  if (DosAtEnd(dos, handle) == DosTrue) return false;
  // The end-of-file probe has read the line's first byte: where the host offers a window, it is the
  // window's first, and else the line reader reads it to the buffer's start. Taken before the
  // line reader runs, whose reads may reuse the window's bytes.
  int16_t first = -1;
  if (firstByte != nullptr) {
    const std::string_view ahead = DosReadAhead(dos, handle);
    if (!ahead.empty()) first = static_cast<unsigned char>(ahead.front());
  }
  line = DosReadLine(dos, handle, buffer);
  if (DosFailed(dos)) return false;
  if (firstByte != nullptr) *firstByte = first >= 0 ? first : static_cast<unsigned char>(buffer.front());
  return true;
}
