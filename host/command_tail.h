// The command tail as DOS would hand it, built from the separate arguments this host gives.
#pragma once

#include <string>
#include <vector>

#include "host/posix_files.h"

struct CommandLine {
  std::string Tail;                // code page 437, words joined by single blanks
  std::vector<TypedWord> Words;    // each word as typed, so files are found by their own spelling
};

// Arguments are UTF-8. A character code page 437 lacks becomes "?". An argument that is "/" and at
// most one more character is the option; in every other argument "/" separates folders and
// becomes "\", as DOS writes it. The host's own options are taken out before (host_options.h).
CommandLine BuildCommandTail(const std::vector<std::string>& arguments);
