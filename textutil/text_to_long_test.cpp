/*
 * Runs TextToLong over a table of texts that covers blanks, signs, stray characters and overflow.
 */
#include "textutil/text_to_long.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(TextToLong, ReadsSignedDecimalAndNeverFails) {
  struct Case {
    std::string text;
    int32_t expected;
  };
  // One sign is taken, so in +-5 the minus ends the number before any digit. The last value is
  // 99999999999 - 23 * 4294967296 = 1215752191.
  const std::vector<Case> cases = {
      {"", 0},
      {"   ", 0},
      {"-", 0},
      {"+", 0},
      {"  +", 0},
      {"X12", 0},
      {"+-5", 0},
      {"--5", 0},
      {"1 2 3", 123},
      {"- 5", -5},
      {"+42", 42},
      {"12A34", 12},
      {"007", 7},
      {"  5 ", 5},
      {"5-3", 5},   // a second sign ends the number
      {"1\t2", 1},  // only the blank is skipped
      {"2147483647", 2147483647},
      {"4294967296", 0},
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {"4294967295", -1},
      {"99999999999", 1215752191},  // wraps modulo 2^32
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToLong(c.text), c.expected) << "«" << c.text << "»";
  }
}

}  // namespace
