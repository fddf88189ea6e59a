// What every fuzz target leans on: a failed check stops the run (libFuzzer then keeps the
// input). The targets that run the program run it on the in-memory host (testing/memory_files.h),
// so that a run touches no disk.
#pragma once

#include <cstdlib>

inline void Check(bool condition) {
  if (!condition) std::abort();
}
