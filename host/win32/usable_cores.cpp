/*
 * Counts the processors this process may run on, never answering 0.
 */
#include "host/usable_cores.h"

#include <windows.h>

#include <bit>
#include <cstdint>

size_t UsableCores() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    // One bit stands for each processor: a mask of 0Bh gives 3.
    return static_cast<size_t>(std::popcount(static_cast<uint64_t>(process)));
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}
