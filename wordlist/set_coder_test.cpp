#include "wordlist/set_coder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "dos/line_cut.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/line_coder.h"
#include "wordlist/packed_outputs.h"

namespace {

// Lengths around every edge of the coder: one byte, a 64-bit chunk, the widest chunked word and
// past it.
const std::vector<int16_t> Lengths = {1, 2, 3, 7, 8, 9, 15, 16, 17, 24, 31, 32, 33, 40, 63};

Conversion SetRequest(std::optional<int64_t> minScore) {
  Conversion conversion;
  for (const int16_t length : Lengths) conversion.Members.push_back({"w" + std::to_string(length), length});
  conversion.Options.MinScore = minScore;
  return conversion;
}

std::string Gathered(const PackOutput& output) { return output.Records.substr(0, output.State.Gathered); }

// What the one-file coder of this length makes of the list, from blanks as the one-file run.
std::string OneFileRecords(int16_t length, std::string_view list, std::optional<int64_t> minScore) {
  Conversion conversion;
  conversion.WordLength = length;
  conversion.PrevWord.assign(static_cast<size_t>(length), ' ');
  conversion.Options.MinScore = minScore;
  LineCoder coder = StartLineCoder(conversion);
  size_t taken = 0;
  PackWholeLines(coder, list, taken);
  EXPECT_EQ(taken, list.size());
  return Gathered(coder.Output);
}

std::string Word(std::mt19937& random, size_t size, const std::string& letters) {
  std::string word;
  for (size_t i = 0; i < size; ++i) word += letters[random() % letters.size()];
  return word;
}

// A list of words of every length of the set and a few others, in runs that share their first
// bytes and repeat, as a sorted list does; kinds other than the plain word one line in rare.
std::string LengthMix(uint32_t seed, const std::string& ending, int rare) {
  std::mt19937 random(seed);
  std::string list;
  std::string last;
  const std::vector<std::string> others = {
      "  indented", "tab\tafter", "",    "score;50", "word 40", "caf\xC3\xA9s", "\x82t\x82",
      "semi;;",     "\tx",        "   ", "low;-5",   "a;b",     "trail;9\r",    "\xEF\xBB\xBFmark"};
  for (int line = 0; line < 3000; ++line) {
    if (rare > 0 && static_cast<int>(random() % 100) < rare) {
      list += others[random() % others.size()] + ending;
      continue;
    }
    const size_t size = static_cast<size_t>(random() % 3 == 0 ? Lengths[random() % Lengths.size()] : 1 + random() % 45);
    std::string word = Word(random, size, "abcAB");
    // Half the words begin as the last one did, up to a random point.
    if (random() % 2 == 0 && !last.empty()) {
      const size_t shared = random() % (std::min(last.size(), size) + 1);
      word.replace(0, shared, last, 0, shared);
    }
    if (random() % 10 == 0) word = last;
    list += word + ending;
    last = word;
  }
  return list;
}

// Every member gets the records that the one-file coder of its length makes of the list, whether
// the lines are taken whole from the bytes or one by one as the line reader gives them.
TEST(SetPacker, EachMemberGetsTheRecordsOfTheOneFileCoderOfItsLength) {
  const struct {
    const char* what;
    std::string list;
    std::optional<int64_t> minScore;
  } cases[] = {
      {"the usual lines, CR LF", LengthMix(1, "\r\n", 0), std::nullopt},
      {"the usual lines, LF alone", LengthMix(2, "\n", 0), std::nullopt},
      {"a rule byte or another kind of line now and then", LengthMix(3, "\r\n", 2), std::nullopt},
      {"lines of every kind", LengthMix(4, "\r\n", 40), std::nullopt},
      {"CR alone", LengthMix(5, "\r", 5) + "\n", std::nullopt},
      {"with a minimum score", LengthMix(6, "\r\n", 40), 10},
      {"upper and lower case of one word in a row", "abc\r\nABC\r\naBc\r\nabd\r\n\x82t\x82\r\n\x90T\x90\r\n",
       std::nullopt},
  };
  for (const auto& c : cases) {
    Conversion conversion = SetRequest(c.minScore);
    SetPacker whole = StartSetPacker(conversion.Options, OutputsOf(conversion), true);
    size_t taken = 0;
    PackSetWholeLines(whole, c.list, taken);
    EXPECT_EQ(whole.Full, -1) << c.what;
    SetPacker byLine = StartSetPacker(conversion.Options, OutputsOf(conversion), true);
    std::string_view rest = c.list;
    LineCut cut;
    while (CutWholeLine(rest, LineBufferSize, cut)) {
      PackSetReadLine(byLine, cut.Line);
      rest.remove_prefix(cut.Length);
    }
    for (size_t i = 0; i < Lengths.size(); ++i) {
      const std::string expected = OneFileRecords(Lengths[i], c.list, c.minScore);
      EXPECT_EQ(Gathered(whole.Members[i].Output), expected) << c.what << ", length " << Lengths[i];
      EXPECT_EQ(Gathered(byLine.Members[i].Output), expected) << c.what << ", length " << Lengths[i];
    }
  }
}

// A coder whose previous words are zero bytes codes its first word of each length whole.
TEST(SetPacker, FromZeroBytesTheFirstWordOfEachLengthIsWhole) {
  Conversion conversion = SetRequest(std::nullopt);
  SetPacker packer = StartSetPacker(conversion.Options, OutputsOf(conversion), false);
  packer.Rules.FirstLine = false;
  size_t taken = 0;
  PackSetWholeLines(packer, std::string(33, 'a') + "\r\n" + "x\r\n", taken);
  EXPECT_EQ(Gathered(packer.Members[0].Output), "\rX");
  EXPECT_EQ(Gathered(packer.Members[12].Output), "\r" + std::string(33, 'A'));
}

// The coder stops once a member's records have filled a block, at the end of the line that
// filled it, and says which member that was.
TEST(SetPacker, StopsAtTheLineThatFillsAMembersBlock) {
  std::string list;
  for (int i = 0; i < 40000; ++i) list += "w" + std::to_string(100000 + i) + "\r\nab\r\n";
  Conversion conversion = SetRequest(std::nullopt);
  SetPacker packer = StartSetPacker(conversion.Options, OutputsOf(conversion), true);
  size_t taken = 0;
  const int64_t lines = PackSetWholeLines(packer, list, taken);
  ASSERT_EQ(packer.Full, 3);  // the member of length 7
  EXPECT_GE(packer.Members[3].Output.State.Gathered, OutputBlock);
  EXPECT_LT(packer.Members[3].Output.State.Gathered, OutputBlock + 8);
  EXPECT_EQ(lines % 2, 1);
  EXPECT_EQ(taken, static_cast<size_t>(lines / 2) * 13 + 9);
}

}  // namespace
