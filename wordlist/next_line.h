// The list's next line as the passes take it when it does not lie whole in the bytes read
// ahead: the end test, then the line reader.
#pragma once

#include <cstdint>
#include <string>

#include "dos/dos_error.h"

// True with the line in line. False at the end of the list and when a read failed, which
// DosFailed then tells: the end test also answers the end when its probe read failed.
bool ReadNextLine(DosLibrary& dos, int16_t handle, std::string& buffer, std::string& line);
