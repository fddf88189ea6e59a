#include "wordlist/record_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"

namespace {

Conversion Request(int16_t length, const char* letterFilter = "") {
  Conversion conversion;
  conversion.WordLength = length;
  conversion.LetterFilter = letterFilter;
  return conversion;
}

// Decodes bytes in pieces of the given size (all of them when 0), collecting the lines.
std::string DecodeInPieces(RecordDecoder& decoder, std::string_view bytes, size_t piece) {
  std::string lines;
  while (!bytes.empty()) {
    std::string_view rest = bytes.substr(0, piece == 0 ? bytes.size() : piece);
    bytes.remove_prefix(rest.size());
    while (!rest.empty()) {
      rest.remove_prefix(DecodeRecords(decoder, rest));
      lines.append(decoder.Output.data(), decoder.State.Gathered);
      decoder.State.Gathered = 0;
    }
  }
  return lines;
}

TEST(RecordDecoder, RebuildsTheWordsOfRecords) {
  const struct {
    const char* what;
    int16_t length;
    const char* filter;
    std::string records;
    std::string lines;
    std::string last;
  } cases[] = {
      {"whole words and suffixes", 4, "", "\rBIRD\nARD\nK\n", "BIRD\r\nBARD\r\nBARK\r\n", "BARK"},
      {"lower case is upper-cased", 4, "", "\rbird\nk\n", "BIRD\r\nBIRK\r\n", "BIRK"},
      {"a run of WordLength bytes is a record of its own", 4, "", "\rBIRDBARK\n", "BIRD\r\nBARK\r\n", "BARK"},
      {"every byte of 32 or less separates", 4, "", "\rBIRD \x01\x02\tK\n", "BIRD\r\nBIRK\r\n", "BIRK"},
      {"long words", 10, "", "\rABCDEFGHIJ\nK\n", "ABCDEFGHIJ\r\nABCDEFGHIK\r\n", "ABCDEFGHIK"},
      {"the letter filter", 4, "B", "\rAXLE\rBIRD\nARK\rCARD\n", "BIRD\r\nBARK\r\n", "CARD"},
      {"an open record at the end is no word", 4, "", "\rBIRD\nAR", "BIRD\r\n", "BIRD"},
  };
  for (const auto& c : cases) {
    RecordDecoder decoder = StartRecordDecoder(Request(c.length, c.filter));
    EXPECT_EQ(DecodeInPieces(decoder, c.records, 0), c.lines) << c.what;
    EXPECT_EQ(DecodedWord(decoder), c.last) << c.what;
  }
}

// Where the bytes are cut does not change the words: a record left open is completed by the
// next bytes, and the decoder cuts spans by their masks or by the byte rules alike.
TEST(RecordDecoder, GivesTheSameWordsHoweverTheBytesAreCut) {
  std::mt19937 random(25);
  for (const int16_t length : {int16_t{3}, int16_t{8}, int16_t{12}}) {
    std::string records;
    for (int i = 0; i < 3000; ++i) {
      const size_t data = 1 + random() % static_cast<unsigned>(length);
      records += static_cast<char>(random() % 2 == 0 ? WholeWordMarker : SuffixMarker);
      for (size_t j = 0; j < data; ++j) records += static_cast<char>('A' + random() % 26);
    }
    RecordDecoder whole = StartRecordDecoder(Request(length));
    const std::string expected = DecodeInPieces(whole, records, 0);
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{64}, size_t{1000}}) {
      RecordDecoder cut = StartRecordDecoder(Request(length));
      EXPECT_EQ(DecodeInPieces(cut, records, piece), expected) << length << " in pieces of " << piece;
      EXPECT_EQ(cut.State.Cycles, whole.State.Cycles) << length << " in pieces of " << piece;
      EXPECT_EQ(DecodedWord(cut), DecodedWord(whole)) << length << " in pieces of " << piece;
    }
  }
}

// A decoder started anew on a word rebuilds the records after it on that word.
TEST(RecordDecoder, RestartsOnTheWordBefore) {
  for (const int16_t length : {int16_t{4}, int16_t{10}}) {
    RecordDecoder decoder = StartRecordDecoder(Request(length));
    DecodeInPieces(decoder, "\rXX", 0);  // left open, then dropped by the restart
    const std::string before = "BIRD" + std::string(static_cast<size_t>(length) - 4, 'S');
    RestartDecoder(decoder, before);
    EXPECT_EQ(decoder.State.Cycles, 0);
    EXPECT_EQ(DecodeInPieces(decoder, "\nK\n", 0), before.substr(0, before.size() - 1) + "K\r\n") << length;
  }
}

}  // namespace
