// The conversion request and the conversion state: one record that the main sequence
// owns and hands to the driver, the passes and the screens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "host/host_options.h"
#include "wordlist/convert_direction.h"
#include "wordlist/line_counts.h"
#include "wordlist/set_member.h"

struct DosLibrary;
struct VideoState;

constexpr int16_t BadFileSpec = 255;

// Which of the converter's own refusals a failure is, for the failure line after the screen.
enum class Refusal : uint8_t {
  None,            // the failure is the host's, or a pass's
  NamesMissing,    // fewer than two names
  NoLengthDigits,  // the GRIDLEX name ends in no digit and no --length was given
  LengthRange,     // the digits give no word length from 1 to 32767
  SameFile,        // the output is the input (CurrentFileName: the output)
  SetInPlace,      // a member of a set would be written in place
  BadStem,         // the stem cannot name a set
};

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
  // Beside the number of a failure: which refusal of the converter's own it is, and what the
  // host found (taken when the result screen is painted).
  Refusal Refused = Refusal::None;
  HostCause FailureCause = HostCause::None;
  int16_t InputHandle = 0;
  int16_t OutputHandle = 0;
  int64_t InputLength = 0;
  int64_t ReadPosition = 0;
  std::string PrevWord;
  int64_t ProgressCount = 0;
  bool Wrote = false;  // packing one file: a word was written, once the pass has ended
  // Packing: the lines that gave no word to an output, by why, once the pass has ended, and
  // what the one file took (a set's members count their own).
  LineCounts Dropped;
  OutputCounts Counted;
  NotUtf8Lines NotUtf8;  // packing: the lines read as code page 437, numbered in the list
  // Packing: the list's first byte, noted as the pass read its first line (-1 while it has
  // not); and the word length whose GRIDLEX layout the whole list keeps
  // (wordlist/gridlex_list_check.h), 0 when it keeps none: a GRIDLEX file given as the list.
  int16_t ListFirstByte = -1;
  int16_t GridlexLength = 0;
  // Unpacking: the words read from the GRIDLEX files so far, and those written to the list.
  int64_t WordsRead = 0;
  int64_t WordsWritten = 0;
  // Unpacking: the first GRIDLEX file read that breaks the layout packing writes
  // (gridlex_layout.h), and the offset of the break; -1 while none did.
  std::string LayoutBreakName;
  int64_t LayoutBreak = -1;
  // Packing a set: how many members took their new contents, in ascending order, before a
  // rename of the commit failed; -1 when no rename failed.
  int64_t MembersCommitted = -1;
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
