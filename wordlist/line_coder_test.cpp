#include "wordlist/line_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"

namespace {

std::string Gathered(const LineCoder& coder) { return coder.Output.Records.substr(0, coder.Output.State.Gathered); }

// The lines of a list whose every line ends in CR LF or LF, as the line reader gives them.
void PackLineByLine(LineCoder& coder, std::string_view list) {
  while (!list.empty()) {
    const size_t feed = list.find('\n');
    std::string_view line = list.substr(0, feed);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    PackReadLine(coder, line);
    list.remove_prefix(feed + 1);
  }
}

Conversion Request(int16_t length, const char* prevWord = "") {
  Conversion conversion;
  conversion.WordLength = length;
  conversion.PrevWord = prevWord;
  return conversion;
}

// Whole lines coded from the bytes read ahead are the records of the same lines coded one by
// one as the line reader gives them, for short words (a 64-bit value) and long ones.
TEST(LineCoder, WholeLinesCodeAsTheLineReaderLinesDo) {
  const struct {
    const char* what;
    int16_t length;
    std::string list;
    std::string records;
  } cases[] = {
      {"whole words and suffixes", 4, "bird\r\nbard\r\nbark\r\n", "\rBIRD\nARD\nK"},
      {"other lengths and repeats give no record", 4, "bird\r\nbirds\r\nbird\r\nbi\r\n", "\rBIRD"},
      {"LF alone, blanks before the word, a second word", 4, "  bird\nbard 50\n\tbark x\n", "\rBIRD\nARD\nK"},
      {"a score after a semicolon", 4, "bird;50\nbard;7\n", "\rBIRD\nARD"},
      {"long words", 10, "abcdefghij\r\nabcdefghik\r\nbbcdefghik\r\n", "\rABCDEFGHIJ\nK\rBBCDEFGHIK"},
      {"accented bytes are upper-cased", 4, "\x82t\x82s\r\n", "\r\x90T\x90S"},
  };
  for (const auto& c : cases) {
    const Conversion conversion = Request(c.length);
    LineCoder whole = StartLineCoder(conversion);
    size_t taken = 0;
    EXPECT_EQ(PackWholeLines(whole, c.list, taken), std::count(c.list.begin(), c.list.end(), '\n')) << c.what;
    EXPECT_EQ(taken, c.list.size()) << c.what;
    LineCoder byLine = StartLineCoder(conversion);
    PackLineByLine(byLine, c.list);
    EXPECT_EQ(Gathered(whole), c.records) << c.what;
    EXPECT_EQ(Gathered(byLine), c.records) << c.what;
  }
}

// The first word is coded against PrevWord, as the one before it in the file.
TEST(LineCoder, CodesTheFirstWordAgainstPrevWord) {
  for (const int16_t length : {int16_t{4}, int16_t{10}}) {
    const std::string prev = std::string("BIRD") + std::string(static_cast<size_t>(length) - 4, 'X');
    LineCoder coder = StartLineCoder(Request(length, prev.c_str()));
    const std::string list = "BARD" + std::string(static_cast<size_t>(length) - 4, 'x') + "\r\n";
    size_t taken = 0;
    PackWholeLines(coder, list, taken);
    EXPECT_EQ(Gathered(coder), "\nARD" + std::string(static_cast<size_t>(length) - 4, 'X')) << length;
  }
}

TEST(LineCoder, WholeLinesEndWhereTheLineReaderMustTakeOver) {
  const struct {
    const char* what;
    std::string bytes;
    size_t whole;
  } cases[] = {
      {"every line ends", "AB\r\nCD\r\n", 8},
      {"the last line runs on", "AB\r\nCD", 4},
      {"a return at the end waits for the byte after it", "AB\r\nCD\r", 4},
      {"a lone return ends a line once a byte follows", "AB\rX", 3},
      {"a line too long for the line buffer", std::string(LineBufferSize + 10, 'a') + "\r\nAB\r\n", 0},
      {"the lines before a line too long", "AB\r\n" + std::string(LineBufferSize + 10, 'a') + "\r\n", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeLinesIn(c.bytes), c.whole) << c.what;
}

// PackWholeLines stops once a block's records have gathered, at the end of the line that
// filled it, so that the caller can write it and go on from there.
TEST(LineCoder, StopsAtTheLineThatFillsABlock) {
  std::string list;
  for (int i = 0; i < 40000; ++i) list += "w" + std::to_string(100000 + i) + "\r\n";
  LineCoder coder = StartLineCoder(Request(7));
  size_t taken = 0;
  const int64_t lines = PackWholeLines(coder, list, taken);
  EXPECT_GE(coder.Output.State.Gathered, OutputBlock);
  EXPECT_LT(coder.Output.State.Gathered, OutputBlock + 8);
  EXPECT_EQ(taken, static_cast<size_t>(lines) * 9);
  EXPECT_LT(taken, list.size());
}

}  // namespace
