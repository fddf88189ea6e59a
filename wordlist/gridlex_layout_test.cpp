/*
 * Checks the offset of the first break on short hand-made files and on long generated ones. Both
 * tests go through BreakOf, which can cut the same bytes into pieces, so the state LayoutScan
 * carries from call to call is tested too. The piece size picks the path: single bytes can only
 * take the byte rules, larger pieces can also take the 64-byte masks.
 */
#include "wordlist/gridlex_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "wordlist/gridlex_format.h"

namespace {

// By default one call takes all the bytes; empty bytes make no call. piece must not be 0, or at
// would never move on.
int64_t BreakOf(const std::string& bytes, int64_t length, size_t piece = std::string::npos) {
  LayoutScan scan = StartLayoutScan(length);
  for (size_t at = 0; at < bytes.size(); at += piece) ScanLayout(scan, std::string_view(bytes).substr(at, piece));
  return LayoutBreak(scan);
}

TEST(GridlexLayout, FindsTheFirstByteThatBreaksIt) {
  struct Case {
    const char* what;
    std::string bytes;
    int64_t length;
    int64_t at;
  };
  // A short 0Dh record shows only at the next marker: in \rBARK\rBEA\n that is offset 9, where Run
  // is 3, not 4.
  const std::vector<Case> cases = {
      {"records as packing writes them", "\rBARK\nN\rBEAD\nM\rCOAT\nX\n", 4, -1},
      {"an end byte alone", "\n", 4, -1},
      {"a Ctrl-Z after the end byte", "\rBARK\n\x1A", 4, -1},
      {"an empty file", "", 4, 0},
      {"a first byte that is no marker", "BARK\n", 4, 0},
      {"a first byte 0Ah with more after it", "\n\rBARK\n", 4, 0},
      {"a record longer than the word", "\rBARK\nNSTUV\n", 4, 1 + 4 + 1 + 4},
      {"a 0Dh record shorter than the word", "\rBARK\rBEA\n", 4, 9},
      {"a blank among the data", "\rBARK\nN \n", 4, 7},
      {"a zero byte among the data", std::string("\rBARK\n\0\n", 8), 4, 6},
      {"no end byte", "\rBARK\nN", 4, 7},
      {"a record cut short by the end", "\rBA", 4, 3},
      {"bytes after a Ctrl-Z", "\rBARK\n\x1A\n", 4, 6},
      {"two Ctrl-Z", "\rBARK\n\x1A\x1A", 4, 6},
      {"a Ctrl-Z with no end byte before it", "\rBARK\x1A", 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BreakOf(c.bytes, c.length), c.at);
    EXPECT_EQ(BreakOf(c.bytes, c.length, 1), c.at);
  }
}

// A file of many records, whole and then broken at one byte: spans scanned by their masks find
// what the byte rules alone find, for short words and long ones.
TEST(GridlexLayout, SpansFindWhatTheByteRulesFind) {
  std::mt19937 random(41);
  // Words of 62 are the longest the masks take; 63 and 70 go by the byte rules whatever the piece.
  for (const size_t length : {1, 3, 8, 13, 40, 62, 63, 70}) {
    SCOPED_TRACE(length);
    std::string file;
    std::string prev(length + 8, '\0');
    std::string word(length + 8, '\0');
    std::string record(length + 1 + 8, '\0');
    for (int i = 0; i < 800; ++i) {
      for (size_t j = 0; j < length; ++j) word[j] = static_cast<char>('A' + random() % (j < length / 2 ? 2 : 26));
      const size_t size = EncodeWordInto(word.data(), prev.data(), length, record.data());
      file.append(record.data(), size);
      if (size != 0) prev.swap(word);
    }
    file += '\n';
    ASSERT_EQ(BreakOf(file, static_cast<int64_t>(length)), -1);
    for (int trial = 0; trial < 100; ++trial) {
      std::string broken = file;
      const size_t at = random() % broken.size();
      const char bytes[] = {' ', '\r', '\n', 'Q', '\x1A', '\0'};
      const int kind = static_cast<int>(random() % 8);
      if (kind < 6) {
        broken[at] = bytes[kind];
      } else if (kind == 6) {
        broken.erase(at, 1);
      } else {
        broken.insert(at, 1, 'Z');
      }
      // The break can lie after the changed byte: \rBARK\n without its B breaks at 4, not 1. A
      // byte overwritten with itself leaves -1.
      const int64_t expected = BreakOf(broken, static_cast<int64_t>(length), 1);
      EXPECT_EQ(BreakOf(broken, static_cast<int64_t>(length)), expected) << "at " << at << ", kind " << kind;
      // A piece of 100 has room for one span, so masks and byte rules take turns on one state.
      EXPECT_EQ(BreakOf(broken, static_cast<int64_t>(length), 100), expected) << "at " << at << ", kind " << kind;
    }
  }
}

}  // namespace
