// The GRIDLEX word file: front-coded records of words that all have WordLength bytes.
//
// A record is a marker (13 for a whole word, 10 for a suffix) and the bytes that differ
// from the word before it; the file ends in one byte 10. To a reader every byte of code
// 32 or less separates records and every byte above 32 is data.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textutil/byte_scan.h"

constexpr char WholeWordMarker = 13;
constexpr char SuffixMarker = 10;
constexpr char EndByte = 10;

// The record for word against PrevWord (both WordLength bytes), or "" when they are equal.
std::string EncodeWord(const std::string& word, const std::string& PrevWord, int16_t WordLength);
// EncodeWord over buffers, for a pass that codes millions of words without building texts:
// writes the record for word against prev (both length bytes, length at least 1) to record
// and returns its size, 0 when the words are equal. The caller then makes word the new prev.
// Bytes are moved in chunks of eight: word must be readable, and record (length + 1 bytes)
// writable, for eight bytes more.
inline size_t EncodeWordInto(const char* word, const char* prev, size_t length, char* record) {
  size_t shared = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // The first differing bit lies in the first differing byte.
    for (; shared + 8 <= length; shared += 8) {
      uint64_t a, b;
      std::memcpy(&a, word + shared, sizeof a);
      std::memcpy(&b, prev + shared, sizeof b);
      if (a != b) {
        shared += static_cast<size_t>(std::countr_zero(a ^ b) >> 3);
        break;
      }
    }
  }
  while (shared < length && word[shared] == prev[shared]) ++shared;
  if (shared == length) return 0;
  record[0] = shared == 0 ? WholeWordMarker : SuffixMarker;
  CopyInChunks(record + 1, word + shared, length - shared);
  return 1 + length - shared;
}

// Words of at most eight bytes are coded and rebuilt in a 64-bit value, where byte i of the
// word is bits 8i to 8i + 7 and the bits past its end are 0 (little-endian hosts load and
// store it as it lies in memory). Keeping the word out of memory spares a reload of bytes
// that were just stored piecewise, which stalls the processor.
constexpr size_t ShortWordLimit = 8;

// Whether words of this length take the 64-bit forms on this host.
constexpr bool IsShortWord(size_t length) {
  return std::endian::native == std::endian::little && length <= ShortWordLimit;
}

inline uint64_t LowBytes(size_t count) { return count >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * count)) - 1; }

// EncodeWordInto for a short word: writes the record (it writes nine bytes whatever its size)
// and returns its size, 0 when the words are equal. A prev of 0 matches no word.
inline size_t EncodeShortWord(uint64_t word, uint64_t prev, size_t length, char* record) {
  const uint64_t differ = word ^ prev;
  if (differ == 0) return 0;
  const auto shared = static_cast<size_t>(std::countr_zero(differ) >> 3);
  record[0] = shared == 0 ? WholeWordMarker : SuffixMarker;
  const uint64_t data = word >> (8 * shared);
  std::memcpy(record + 1, &data, sizeof data);
  return 1 + length - shared;
}

// RebuildWordInPlace for a short word: data holds dataSize bytes (1 to length), prev the word
// before in prevSize bytes; returns the word and sets size.
inline uint64_t RebuildShortWord(uint64_t data, size_t dataSize, uint64_t prev, size_t prevSize, size_t length,
                                 size_t& size) {
  const size_t kept = length - dataSize < prevSize ? length - dataSize : prevSize;
  size = kept + dataSize;
  return (prev & LowBytes(kept)) | ((data & LowBytes(dataSize)) << (8 * kept));
}

// The word that record data stands for, built on the word rebuilt before it.
std::string RebuildWord(const std::string& data, const std::string& PrevDecoded, int16_t WordLength);

// RebuildWord in place: word holds the word rebuilt before (size bytes, with room for length)
// and becomes the one data (1 to length bytes) stands for. Returns its size; data's bytes end
// it. Bytes are moved in chunks of eight: data must be readable, and word writable, for eight
// bytes more.
inline size_t RebuildWordInPlace(std::string_view data, char* word, size_t size, size_t length) {
  const size_t kept = length - data.size() < size ? length - data.size() : size;
  CopyInChunks(word + kept, data.data(), data.size());
  return kept + data.size();
}

// The reader's rules for cutting a byte stream into records, fed one byte at a time.
struct RecordCutter {
  std::string Data;       // room for the data bytes of one record
  int16_t DataCount = 0;  // data bytes of the record being gathered
};

// Begins a record; the cutter then has room for WordLength data bytes and eight more, so that
// its data may be moved in chunks of eight.
inline void StartRecord(RecordCutter& cutter, int16_t WordLength) {
  const size_t room = static_cast<size_t>(WordLength) + 8;
  if (cutter.Data.size() < room) cutter.Data.resize(room);
  cutter.DataCount = 0;
}

// Feeds one byte. Returns true when the record is complete: ended by a separator (which is
// consumed and not kept) or by its WordLength-th data byte. A complete record with no data
// stands for no word. The caller takes RecordData and then starts the next record.
inline bool CutRecordByte(RecordCutter& cutter, unsigned char byte, int16_t WordLength) {
  if (byte <= 32) return true;
  cutter.Data[static_cast<size_t>(cutter.DataCount++)] = static_cast<char>(byte);
  return cutter.DataCount >= WordLength;
}

inline std::string_view RecordData(const RecordCutter& cutter) {
  return std::string_view(cutter.Data.data(), static_cast<size_t>(cutter.DataCount));
}

// The same rules over a run of bytes at once, for a pass that cuts a whole block: goes on
// with the record the cutter holds (started with StartRecord) and sets used to the bytes
// taken, a separator that ends the record included. True when the record is complete: data
// is then its data bytes, readable for eight bytes more and valid until the next call, and
// the cutter holds the next, empty record. False when the bytes ran out first: they are all in the cutter then.
inline bool CutRecord(RecordCutter& cutter, std::string_view bytes, int16_t WordLength, std::string_view& data,
                      size_t& used) {
  const auto have = static_cast<size_t>(cutter.DataCount);
  const size_t wanted = static_cast<size_t>(WordLength) - have;
  const char* const start = bytes.data();
  const size_t window = bytes.size() < wanted ? bytes.size() : wanted;
  const char* const limit = start + window;
  // A record of 9 to 16 bytes is looked at in one step of 16 where they can be read. Up to 8
  // go in one 64-bit value, whose test the processor predicts before the bytes have come where
  // the 16-byte step makes each record wait for its bytes; a longer record is rare enough that
  // the wide scanners' extra branches, inlined here, would cost more than they save.
  const char* const stop = window <= 8                          ? FindByteBelowPortable(start, limit, 33)
                           : window <= 16 && bytes.size() >= 16 ? FindByteBelowInReach(start, window, 33)
                                                                : FindByteBelowPortable(start, limit, 33);
  const auto span = static_cast<size_t>(stop - start);
  const bool separated = stop < limit;
  const bool complete = separated || span == wanted;
  used = span + (separated ? 1 : 0);
  // Data is handed out where it lies when eight bytes after it can be read there too.
  if (complete && have == 0 && bytes.size() >= span + 8) {
    data = std::string_view(start, span);
    return true;
  }
  std::memcpy(cutter.Data.data() + have, start, span);
  cutter.DataCount = static_cast<int16_t>(have + span);
  if (!complete) return false;
  data = RecordData(cutter);
  cutter.DataCount = 0;
  return true;
}
