// The GRIDLEX word file: front-coded records of words that all have WordLength bytes.
//
// A record is a marker (13 for a whole word, 10 for a suffix) and the bytes that differ
// from the word before it; the file ends in one byte 10. To a reader every byte of code
// 32 or less separates records and every byte above 32 is data.
#pragma once

#include <cstdint>
#include <string>

constexpr char WholeWordMarker = 13;
constexpr char SuffixMarker = 10;
constexpr char EndByte = 10;

// The record for word against PrevWord (both WordLength bytes), or "" when they are equal.
std::string EncodeWord(const std::string& word, const std::string& PrevWord, int16_t WordLength);
// The word that record data stands for, built on the word rebuilt before it.
std::string RebuildWord(const std::string& data, const std::string& PrevDecoded, int16_t WordLength);

// The reader's rules for cutting a byte stream into records, fed one byte at a time.
struct RecordCutter {
  std::string Record;     // data bytes of the record being gathered
  int16_t DataCount = 0;  // bytes in Record
};

// Feeds one byte. Returns true when the record is complete: ended by a separator (which is
// consumed and not kept) or by its WordLength-th data byte. A complete record with no data
// stands for no word. The caller takes Record and then calls StartRecord before the next byte.
bool CutRecordByte(RecordCutter& cutter, unsigned char byte, int16_t WordLength);
void StartRecord(RecordCutter& cutter);
