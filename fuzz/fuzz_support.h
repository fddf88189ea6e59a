// What every fuzz target leans on: a failed check stops the run (libFuzzer then keeps the
// input), and one scratch folder per run holds the files a target writes.
#pragma once

#include <cstdlib>
#include <filesystem>

#include "host/scratch_folder.h"

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Made on first use, removed when the run ends.
inline const std::filesystem::path& FuzzFolder() {
  static const ScratchFolder folder("fuzz");
  return folder.Path;
}
