// The conversion request and the conversion state: one record that the main sequence
// owns and hands to the driver, the passes and the screens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_options.h"
#include "wordlist/convert_direction.h"
#include "wordlist/set_member.h"

struct DosLibrary;
struct VideoState;

constexpr int16_t BadFileSpec = 255;

// The chunks' worth of input after which a pass spreads its work: less costs more in starting
// the workers and warming their caches than it saves.
constexpr size_t SpreadFromChunks = 4;

struct Conversion {
  // The request, filled from the command line (WordLength by the driver).
  ConvertDirection ConvertMode = ConvertDirection::Usage;
  std::string InputName;     // always the file that is read
  std::string OutputName;    // always the file that is written
  std::string LetterFilter;  // empty or one character; unpacking only
  int16_t WordLength = 0;
  HostOptions Options;  // the host's own options (host/host_options.h)

  // The state, set by the driver and the passes.
  int16_t ErrorNumber = 0;
  std::string CurrentFileName;
  int16_t InputHandle = 0;
  int16_t OutputHandle = 0;
  int64_t InputLength = 0;
  int64_t ReadPosition = 0;
  std::string PrevWord;
  int64_t ProgressCount = 0;
  // The counter's text as last painted, kept so that a repaint per line costs little.
  std::string ProgressText;
  int64_t ProgressTextCount = -1;  // the count ProgressText shows
  // A set of word files (Options.Lengths given): one member for each length, ascending, in
  // place of the one GRIDLEX file, whose name (OutputName packing, InputName unpacking) is the
  // set's stem. Empty for one file.
  std::vector<SetMember> Members;

  std::array<std::string, 256> ErrorMessages{};

  // The machine the conversion runs on.
  DosLibrary* Dos = nullptr;
  VideoState* Video = nullptr;
  // How a pass may spread its work: over up to Workers threads, a chunk of about ChunkBytes
  // of its input each. With one worker all the work stays on the pass's own thread. The bytes
  // written, the screens and every number are the same either way; the host is called from
  // the pass's own thread only.
  size_t Workers = 1;
  size_t ChunkBytes = 256 * 1024;
};
