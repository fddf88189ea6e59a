/*
 * Checks that words put in with HoldWord come back sorted and without repeats, and that repeats
 * are dropped along the way and not just at the end. A std::set of the same words serves as the
 * model: it orders strings by unsigned bytes, as memcmp does. One test compares the final
 * contents, the other the counts after every word.
 */
#include "wordlist/held_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Words are stored without a terminator, so the length has to be passed along.
std::vector<std::string> Held(const HeldWords& words) {
  std::vector<std::string> held;
  for (size_t i = 0; i < words.Count; ++i) held.emplace_back(HeldWord(words, i), words.Length);
  return held;
}

// The words of a given length drawn from an alphabet of a few letters, so that many repeat.
std::vector<std::string> Drawn(size_t count, size_t length, int letters, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> drawn;
  for (size_t i = 0; i < count; ++i) {
    std::string word(length, 'A');
    for (char& c : word) c = static_cast<char>('A' + random() % letters);
    drawn.push_back(word);
  }
  return drawn;
}

TEST(HeldWords, GivesTheWordsBackSortedAndEachOnce) {
  const struct {
    const char* what;
    std::vector<std::string> words;
  } cases[] = {
      {"none", {}},
      {"one", {"CAT"}},
      {"one word again and again", std::vector<std::string>(5000, "DOG")},
      {"few words, many repeats, blocks of short words", Drawn(100'000, 3, 4, 1)},
      {"many distinct words", Drawn(50'000, 8, 26, 2)},
      {"long words, a few to a block", Drawn(3000, 5000, 3, 3)},
      {"longer than a block", Drawn(40, 40'000, 2, 4)},
      {"one letter", Drawn(10'000, 1, 26, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With no words to measure, any length of at least 1 would do.
    const size_t length = c.words.empty() ? 3 : c.words[0].size();
    HeldWords words;
    StartHeldWords(words, length);
    for (const std::string& word : c.words) HoldWord(words, word.data());
    SortHeldWords(words);
    const std::set<std::string> expected(c.words.begin(), c.words.end());
    EXPECT_EQ(Held(words), std::vector<std::string>(expected.begin(), expected.end()));
    EXPECT_EQ(words.Distinct, expected.size());
    ReleaseHeldWords(words);
    EXPECT_EQ(words.Count, 0u);
    EXPECT_TRUE(words.Blocks.empty());
  }
}

// However often a list repeats its words, the words held never reach twice the distinct ones
// by more than a block.
TEST(HeldWords, RepeatsNeverHoldMoreThanTwiceTheDistinctWords) {
  const std::vector<std::string> drawn = Drawn(200'000, 6, 5, 7);
  HeldWords words;
  StartHeldWords(words, 6);
  std::set<std::string> seen;
  const size_t blockWords = size_t{1} << words.BlockShift;
  for (const std::string& word : drawn) {
    HoldWord(words, word.data());
    seen.insert(word);
    // A block holds 4096 words here and at most 5^6 = 15,625 are distinct, so Count levels off at
    // 31,250 or less.
    ASSERT_LE(words.Count, std::max(2 * seen.size(), blockWords));
    // Only the last block may be partly filled, so a sort must also give back the blocks it
    // emptied.
    ASSERT_LE(words.Blocks.size() * blockWords, words.Count + blockWords);
  }
}

}  // namespace
