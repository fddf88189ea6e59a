#include "wordlist/word_decisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Against a map, over words enough to grow the table many times, of a length that the hash
// takes in one chunk and one that it takes in several, from an alphabet small enough that
// most words come back.
TEST(WordDecisions, HoldsEachWordOnceWithTheTagItWasFirstGiven) {
  for (const size_t length : {size_t{3}, size_t{8}, size_t{21}}) {
    SCOPED_TRACE(length);
    WordDecisions decisions;
    StartWordDecisions(decisions, length);
    std::map<std::string, uint8_t> model;
    std::mt19937 random(static_cast<unsigned>(length));
    for (int i = 0; i < 200000; ++i) {
      std::string word(length, 'A');
      for (char& c : word) c = static_cast<char>('A' + random() % 5);
      const auto tag = static_cast<uint8_t>(random() % 16);
      bool added = false;
      uint8_t& held = DecideWord(decisions, word.data(), tag, added);
      const auto [at, fresh] = model.emplace(word, tag);
      ASSERT_EQ(added, fresh) << word;
      ASSERT_EQ(held & ListOfTag, at->second & ListOfTag) << word;
      // A word kept by a later line of its list stays kept.
      if (random() % 7 == 0) {
        held |= KeptTag;
        at->second |= KeptTag;
      }
    }
    EXPECT_EQ(decisions.Entries.Count, model.size());
    for (const auto& [word, tag] : model) {
      const uint8_t* found = FindDecision(decisions, word.data());
      ASSERT_NE(found, nullptr) << word;
      EXPECT_EQ(*found, tag) << word;
    }
    const std::string missing(length, 'Z');
    EXPECT_EQ(FindDecision(decisions, missing.data()), nullptr);

    // The kept words, and only they, move into the held words.
    HeldWords kept;
    StartHeldWords(kept, length);
    TakeKeptWords(decisions, kept);
    std::vector<std::string> moved;
    for (size_t i = 0; i < kept.Count; ++i) moved.emplace_back(HeldWord(kept, i), length);
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> expected;
    for (const auto& [word, tag] : model) {
      if ((tag & KeptTag) != 0) expected.push_back(word);
    }
    EXPECT_EQ(moved, expected);
    EXPECT_EQ(decisions.Entries.Count, 0u);
  }
}

TEST(WordDecisions, FindsNothingBeforeTheFirstWord) {
  WordDecisions decisions;
  StartWordDecisions(decisions, 4);
  EXPECT_EQ(FindDecision(decisions, "WORD"), nullptr);
}

}  // namespace
