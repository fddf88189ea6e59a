// The record decoder of the unpacking pass: cuts the records of a GRIDLEX file, rebuilds the
// word each one stands for from the word before, and gathers the words that pass the letter
// filter as lines of the list, towards the next write of a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "textutil/word_query.h"
#include "wordlist/conversion_request.h"
#include "wordlist/gridlex_format.h"

// The GRIDLEX file is read in blocks rather than a byte per request: the bytes, their order
// and the cycles are the same, and a failed read still ends the pass before any byte after it
// is used.
constexpr int64_t ReadBlockSize = 64 * 1024;

// What changes with every record, apart from the rest: the loop over a block works on a copy
// of it that can stay in registers, where bytes stored into the buffers might otherwise be
// any variable in memory and force it to be read again.
struct RecordState {
  uint64_t ShortDecoded = 0;  // Decoded of a short word (gridlex_format.h)
  size_t DecodedSize = 0;
  int64_t Cycles = 0;   // cycles not yet counted on the screen
  size_t Gathered = 0;  // bytes of Output waiting to be written
};

struct RecordDecoder {
  int16_t WordLength = 0;
  RecordCutter Cutter;
  std::string Decoded;  // PrevDecoded: the word rebuilt last, upper-cased, in WordLength bytes
  int Filter = -1;      // the letter a word must begin with; -1 keeps all, -2 none
  std::string Output;   // OutputBlock bytes and room for one more line
  RecordState State;
  // The cycles that stood for no word (the others each for one, but the last, which finds the
  // end), and the words the letter filter left out: the counts the report takes, kept where
  // the loop already branches, and out of the state the loop holds in registers.
  int64_t Empty = 0;
  int64_t Filtered = 0;
  uint16_t LineEnd = 0;    // the line end's bytes, the first in the low bits
  size_t LineEndSize = 0;  // 2 for CR LF, 1 for LF alone
  bool Utf8 = false;       // words are written as UTF-8
  std::string Utf8Word;    // room for a word in UTF-8
  // --match and --anagram: only the words that fit are written; the others count as filtered.
  bool Querying = false;
  WordQuery Query;
  // A word that fails by the characters it keeps is not rebuilt at all: its bytes past them
  // stay those of the word before, which only words that fail the same way keep. The word
  // rebuilt last (DecodedWord) is then not exact, so only a decoder that never gives it on
  // skips.
  bool SkipFailing = false;
};

// A decoder for the conversion's word length, filter, query and line ends, with no word before.
RecordDecoder StartRecordDecoder(const ConversionRequest& request);

// Whether the options ask for a query, which query then holds.
bool ReadQuery(const HostOptions& options, WordQuery& query);

// Starts the decoder anew, with no record open and word as the word before.
void RestartDecoder(RecordDecoder& decoder, std::string_view word);

// Decodes records from bytes until they run out or the gathered words fill a block. Returns
// how many bytes were used; a record they leave open is completed by the next bytes.
size_t DecodeRecords(RecordDecoder& decoder, std::string_view bytes);

// The word rebuilt last.
std::string DecodedWord(const RecordDecoder& decoder);
