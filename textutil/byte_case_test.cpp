/*
 * Checks the in-place case conversion in two ways: against cases worked out by hand, and against a
 * slow reference that searches the pairs for one byte at a time. The second test converts all 256
 * byte values in both directions under 200 tables from a fixed seed, so a failure repeats.
 */
#include "textutil/byte_case.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textutil/cp437_text.h"

namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) {
    text += static_cast<char>(code);
  }
  return text;
}

TEST(ByteCase, ConvertsInPlaceByTable) {
  struct Case {
    const char* name;
    bool upper;
    std::string text;
    std::string table;
    std::string expected;
  };
  // In "aXaY" both pairs start from a, and the later one gives Y. "b*a" holds one whole pair, b to
  // *, so its last a has no partner and the a in the text becomes A by the ASCII rule.
  const std::vector<Case> cases = {
      {"ascii only", true, "az09,.AZ{`", "", "AZ09,.AZ{`"},
      {"ascii only", false, "AZ09,.az@[", "", "az09,.az@["},
      {"accents up", true, Bytes({135, 164, 'q'}), std::string(AccentCasePairs), Bytes({128, 165, 'Q'})},
      {"accents down", false, Bytes({154, 'Z', 129, '7', 255}), std::string(AccentCasePairs),
       Bytes({129, 'z', 129, '7', 255})},
      {"fold", true, Bytes({143, 144, 135}), std::string(AccentFoldPairs), Bytes({'A', 'E', 135})},
      {"capital not searched", true, Bytes({146}), std::string(AccentCasePairs), Bytes({146})},
      {"small not searched", false, Bytes({145}), std::string(AccentCasePairs), Bytes({145})},
      {"last pair wins", true, "a", "aXaY", "Y"},
      {"last pair wins", false, "Z", "aZbZ", "b"},
      {"pair overrides ascii", true, "ab", "a*", "*B"},
      {"pair overrides ascii", false, "AB", "%A", "%b"},
      {"odd last byte ignored", true, "ab", "b*a", "A*"},
      {"empty text", true, "", "aX", ""},
      {"empty text", false, "", "aX", ""},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    if (c.upper) {
      UpperByTable(text, c.table);
    } else {
      LowerByTable(text, c.table);
    }
    EXPECT_EQ(text, c.expected) << c.name << (c.upper ? " (upper)" : " (lower)");
  }
}

// The table rules as written: search the pairs from the last to the first, then the ASCII rule.
char ReferenceCase(unsigned char b, const std::string& table, bool upper) {
  // Halving the size drops an odd last byte, and the test before the decrement lets an unsigned k
  // stop after pair 0.
  for (std::size_t k = table.size() / 2; k-- > 0;) {
    const auto from = static_cast<unsigned char>(table[2 * k + (upper ? 0 : 1)]);
    if (from == b) {
      // The partner is final: with the pair "ab", a going up gives b, not B.
      return table[2 * k + (upper ? 1 : 0)];
    }
  }
  if (upper && b >= 'a' && b <= 'z') {
    return static_cast<char>(b - 32);
  }
  if (!upper && b >= 'A' && b <= 'Z') {
    return static_cast<char>(b + 32);
  }
  return static_cast<char>(b);
}

TEST(ByteCase, RandomTablesFollowTheRulesForEveryByte) {
  std::mt19937 random(20240521);
  std::uniform_int_distribution<int> byte(0, 255);
  // Few distinct bytes so that the same byte often stands in several pairs.
  std::uniform_int_distribution<int> crowded(60, 100);
  // Byte b stands at index b, so after a conversion text[b] is what b became.
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  for (int round = 0; round < 200; ++round) {
    std::string table;
    // From 0 to 19 pairs, so every twentieth round tests the ASCII rule alone.
    const int pairs = round % 20;
    for (int k = 0; k < 2 * pairs; ++k) {
      // Odd rounds draw from all byte values, even rounds from 60 to 100, which takes in the
      // capitals and a to d, so pairs there often override the ASCII rule.
      table += static_cast<char>(round % 2 ? byte(random) : crowded(random));
    }
    for (bool upper : {true, false}) {
      std::string text = all;
      upper ? UpperByTable(text, table) : LowerByTable(text, table);
      ASSERT_EQ(text.size(), all.size());
      for (int b = 0; b < 256; ++b) {
        ASSERT_EQ(text[b], ReferenceCase(static_cast<unsigned char>(b), table, upper))
            << "byte " << b << (upper ? " up" : " down") << " round " << round;
      }
    }
  }
}

}  // namespace
