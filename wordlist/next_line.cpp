/*
 * Tests for the end before reading, so an empty line still returns true.
 */
#include "wordlist/next_line.h"

#include "dos/dos_files.h"

bool ReadNextLine(DosLibrary& dos, int16_t handle, std::string& buffer, std::string& line) {
  if (DosAtEnd(dos, handle) == DosTrue) return false;
  line = DosReadLine(dos, handle, buffer);
  return !DosFailed(dos);
}
