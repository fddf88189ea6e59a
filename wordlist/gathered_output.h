// Output gathered by a pass and written about a block at a time rather than one request per
// record or word: the bytes and their order are the same, and what is gathered is written
// before the pass ends, whichever way it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "wordlist/conversion.h"
#include "wordlist/line_coder.h"

constexpr size_t OutputBlock = 64 * 1024;

// Words and records move in chunks of eight bytes, so every buffer of a pass reaches this far
// past what it holds.
constexpr size_t ChunkSlack = 8;

// Writes the first gathered bytes of output and empties it; false when the write failed (its
// number is in the error record).
bool WriteGathered(Conversion& conversion, const std::string& output, size_t& gathered);

// Adds whole records to what output has gathered, writing it to handle (its bytes counted in
// written) each time it reaches a block, after the record that reached it: the writes of a pass
// that codes record by record. False when a write failed (its number is in the error record).
bool GatherRecords(DosLibrary& dos, int16_t handle, int64_t& written, PackOutput& output, std::string_view records);

// Ends the pass with number, for the driver to show on the result screen.
void FailPass(Conversion& conversion, int16_t number);

// Ends the pass after a failed read. What was gathered comes from what was read before the
// failure, so it is written first; if that write fails too, it is the failure that came first.
void FailReading(Conversion& conversion, const std::string& output, size_t& gathered);
