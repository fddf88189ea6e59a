// The error record of the DOS services library and the capture of device errors.
//
// Every file operation clears the record when it starts and leaves 0 or one program
// error number in it; callers test it right after each call.
#pragma once

#include <cstdint>
#include <string>

struct HostFiles;

// The library's state for one run. Tests make a fresh one for each case.
struct DosLibrary {
  HostFiles* Host = nullptr;
  int16_t LastErrorNumber = 0;
  uint8_t CriticalErrorFlag = 0;
  uint8_t DosMajorVersion = 0;
  std::string NameBuffer;  // the current operation's name, zero-terminated
  char ScratchArea[43] = {};
};

int16_t DosFailed(const DosLibrary& dos);       // -1 when the last operation failed, else 0
int16_t DosErrorNumber(const DosLibrary& dos);  // the last operation's program error number
void DosSetError(DosLibrary& dos, int16_t number);
