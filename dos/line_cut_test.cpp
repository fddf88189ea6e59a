#include "dos/line_cut.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace {

// The one-scan cut for a word-only line must give exactly what the general cut gives, and take
// every line that is one word and its end, whatever surrounds it and wherever the bytes end.
TEST(LineCut, TheWordLineCutAgreesWithTheWholeLineCut) {
  const std::string alphabet = std::string("Ab\x84 \t\r\n\x1A") + '\0';
  std::mt19937 random(5);
  int wordLines = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes;
    const size_t size = random() % 14;
    for (size_t i = 0; i < size; ++i) {
      // Mostly word bytes, so that whole word lines are common.
      bytes += random() % 3 == 0 ? alphabet[random() % alphabet.size()] : alphabet[random() % 3];
    }
    const size_t limit = 1 + random() % 12;
    LineCut whole;
    LineCut word;
    const bool isWhole = CutWholeLine(bytes, limit, whole);
    const bool isWord = CutWordLine(bytes, limit, word);
    if (isWord) {
      ++wordLines;
      ASSERT_TRUE(isWhole) << bytes;
      EXPECT_EQ(word.Line, whole.Line) << bytes;
      EXPECT_EQ(word.Length, whole.Length) << bytes;
    }
    if (isWhole) {
      bool oneWord = !whole.Line.empty() && whole.Line.size() == bytes.find_first_of(std::string("\r\n", 2));
      for (const char c : whole.Line) oneWord = oneWord && static_cast<unsigned char>(c) > 32;
      EXPECT_EQ(isWord, oneWord) << bytes;
    }
  }
  EXPECT_GT(wordLines, 1000);
}

TEST(LineCut, CutsEachKindOfLine) {
  struct Case {
    std::string bytes;
    size_t limit;
    bool whole;
    std::string line;
    size_t length;
  };
  const Case cases[] = {
      {"abc\r\nd", 2048, true, "abc", 5},  {"abc\ndef", 2048, true, "abc", 4}, {"abc\rdef", 2048, true, "abc", 4},
      {"abc\r", 2048, false, "", 0},        // the byte after the carriage return is not there
      {"abc", 2048, false, "", 0},          // the line may go on
      {"ab\x1A\r\n", 2048, true, "ab", 5},  // the end-of-file mark is dropped
      {"\x1A\n", 2048, true, "", 2},       {"abcd\n", 4, false, "", 0},  // too long for the buffer
      {"abc\n", 4, true, "abc", 4},        {"\n\r", 2048, true, "", 1},        {"  x y\r\n", 2048, true, "  x y", 7},
  };
  for (const Case& c : cases) {
    LineCut cut;
    ASSERT_EQ(CutWholeLine(c.bytes, c.limit, cut), c.whole) << c.bytes;
    if (!c.whole) continue;
    EXPECT_EQ(cut.Line, c.line) << c.bytes;
    EXPECT_EQ(cut.Length, c.length) << c.bytes;
  }
}

}  // namespace
