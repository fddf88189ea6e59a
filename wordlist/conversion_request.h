// The conversion request: what the command line asked, with the host's options and the word
// length the driver derives from it. Read-only once the driver has derived WordLength.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_options.h"
#include "wordlist/convert_direction.h"

// The chunks' worth of input after which a pass spreads its work: less costs more in starting
// the workers and warming their caches than it saves.
constexpr size_t SpreadFromChunks = 4;

struct ConversionRequest {
  ConvertDirection ConvertMode = ConvertDirection::Usage;
  std::string InputName;     // always the file that is read
  std::string OutputName;    // always the file that is written
  std::string LetterFilter;  // empty or one character; unpacking only
  int16_t WordLength = 0;    // derived by the driver
  HostOptions Options;       // the host's own options (host/host_options.h)
  // How a pass may spread its work: over up to Workers threads, a chunk of about ChunkBytes
  // of its input each. With one worker all the work stays on the pass's own thread. The bytes
  // written, the screens and every number are the same either way; the host is called from
  // the pass's own thread only.
  size_t Workers = 1;
  size_t ChunkBytes = 256 * 1024;
};
