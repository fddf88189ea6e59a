// Windows' reasons for a failure (GetLastError) as the answers DOS would give, in one table.
#pragma once

#include <cstdint>

#include "host/host_files.h"

// What the failing call was doing, since DOS tells a read fault from a write fault and a full
// disk shows as a short write only where bytes were being written.
enum class Win32Step : uint8_t { Name, Read, Write, Flush };

struct Win32Failure {
  HostAnswer Answer;           // all zero for a write that stores fewer bytes: a full disk
  int64_t ExtendedError = -1;  // what DOS's extended-error service reports, -1: as the answer says
};

Win32Failure TranslateWin32Error(unsigned long error, Win32Step step);
