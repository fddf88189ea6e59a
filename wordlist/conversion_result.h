// What a run found, beside the conversion state: what each output kept, the classes of the
// report, the lines that were not UTF-8, the layout break, and beside a failure's number which
// refusal it is and what the host found. The lines on standard error are built from it.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_files.h"
#include "wordlist/line_counts.h"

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

struct ConversionResult {
  // Beside the number of a failure: which refusal of the converter's own it is, and what the
  // host found (taken when the result screen is painted).
  Refusal Refused = Refusal::None;
  HostCause FailureCause = HostCause::None;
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
};
