// Windows' reasons for a failure (GetLastError) as the answers DOS would give, in one table.
#pragma once

#include <cstdint>

#include "host/file_machine.h"

// What the failing call was doing, since DOS tells a read fault from a write fault and a full
// disk shows as a short write only where bytes were being written.
using Win32Step = MachineStep;

// All zero for a write that stores fewer bytes: a full disk.
using Win32Failure = MachineAnswer;

Win32Failure TranslateWin32Error(unsigned long error, Win32Step step);
