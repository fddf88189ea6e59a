// The list's next line as the passes take it when it does not lie whole in the bytes read
// ahead: the end-of-file probe, then the line reader.
#pragma once

#include <cstdint>
#include <string>

#include "dos/dos_error.h"
#include "wordlist/conversion.h"

// True with the line in line. False at the end of the list and when a read failed, which
// DosFailed then tells: the end-of-file probe also answers the end when its probe read failed. With
// firstByte, which a pass gives for the list's first line alone, the line's first byte is noted
// there (0 to 255), from the bytes the end-of-file probe and the line reader read anyway.
bool ReadNextLine(DosLibrary& dos, int16_t handle, std::string& buffer, std::string& line, int16_t* firstByte);

// Where a pass has ReadNextLine note the list's first byte: in the record while no line has
// been read, else nowhere.
inline int16_t* FirstByteOf(Conversion& conversion) {
  return conversion.ProgressCount == 0 ? &conversion.ListFirstByte : nullptr;
}
