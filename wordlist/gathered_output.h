// Output gathered by a pass and written about a block at a time rather than one request per
// record or word: the bytes and their order are the same, and what is gathered is written
// before the pass ends, whichever way it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textutil/byte_scan.h"
#include "wordlist/line_coder.h"

struct Conversion;       // wordlist/conversion.h
struct ConversionState;  // wordlist/conversion_state.h
struct DosLibrary;       // dos/dos_error.h

constexpr size_t OutputBlock = 64 * 1024;

// Words and records move in chunks of eight bytes, so every buffer of a pass reaches this far
// past what it holds.
constexpr size_t ChunkSlack = 8;

// Writes a block of records to handle and counts its bytes in written: a gathered block whether
// or not the write took it, one written from where it lies only when it did. False when the
// write failed (its number is in the error record).
bool WriteBlock(DosLibrary& dos, int16_t handle, int64_t& written, std::string_view block, bool gathered);

// Writes the first gathered bytes of output and empties it; false when the write failed (its
// number is in the error record).
bool WriteGathered(Conversion& conversion, const std::string& output, size_t& gathered);

// Adds whole records to what output has gathered, handing it to flush each time it reaches a
// block, after the record that reached it: the blocks of a pass that codes record by record.
// flush(block, gathered) takes the block, gathered false when it lies whole in records (nothing
// was gathered before it) and true when it is output's own Records, which flush may replace
// with another buffer of the same size; it returns false to stop, and so does this then.
template <class Flush>
bool GatherRecordsWith(PackOutput& output, std::string_view records, Flush&& flush) {
  LineState& state = output.State;
  while (!records.empty()) {
    const size_t room = OutputBlock - state.Gathered;
    size_t cut = records.size();
    // A record begins with its marker, the only byte of 32 or less that records hold.
    if (cut >= room) {
      cut = static_cast<size_t>(FindByteBelow(records.data() + room, records.data() + cut, 33) - records.data());
    }
    if (state.Gathered == 0 && cut >= OutputBlock) {
      if (!flush(records.substr(0, cut), false)) return false;
      records.remove_prefix(cut);
      continue;
    }
    std::memcpy(output.Records.data() + state.Gathered, records.data(), cut);
    state.Gathered += cut;
    records.remove_prefix(cut);
    if (state.Gathered >= OutputBlock) {
      const size_t size = state.Gathered;
      state.Gathered = 0;
      if (!flush(std::string_view(output.Records.data(), size), true)) return false;
    }
  }
  return true;
}

// GatherRecordsWith writing each block to handle, its bytes counted in written. False when a
// write failed (its number is in the error record).
bool GatherRecords(DosLibrary& dos, int16_t handle, int64_t& written, PackOutput& output, std::string_view records);

// Ends the pass with number, for the driver to show on the result screen.
void FailPass(ConversionState& conversion, int16_t number);

// Ends the pass after a failed read. What was gathered comes from what was read before the
// failure, so it is written first; if that write fails too, it is the failure that came first.
void FailReading(Conversion& conversion, const std::string& output, size_t& gathered);

// Ends the pass after a read failed with number, what was gathered written. A set's failure
// names the file it came from, which here is the list; one file's names its output, as the
// DOS program's result screen does.
void FailReading(Conversion& conversion, int16_t number);
