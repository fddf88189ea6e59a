/*
 * Checks the decoder against a table of byte strings and the codes they should give, then uses the
 * same table for the other functions. Each row is decoded to its end, IsUtf8 must agree with
 * whether the row expects NotUtf8, and a well-formed row is encoded again and compared with its
 * own bytes.
 */
#include "textutil/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct DecodeCase {
  const char* what;
  std::string text;
  std::vector<char32_t> codes;  // what NextUtf8 gives, one call after another
};

TEST(NextUtf8, TakesOnlyTheWellFormedFormsAndEachOtherByteAlone) {
  const std::vector<DecodeCase> cases = {
      {"ASCII", "a\x7F", {U'a', 0x7F}},
      {"two bytes, lowest and highest", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
      {"three bytes, lowest and highest", "\xE0\xA0\x80\xEF\xBF\xBF", {0x800, 0xFFFF}},
      {"four bytes, lowest and highest", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x10000, 0x10FFFF}},
      {"overlong two bytes", "\xC1\x81", {NotUtf8, NotUtf8}},
      {"overlong three bytes", "\xE0\x9F\xBF", {NotUtf8, NotUtf8, NotUtf8}},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", {NotUtf8, NotUtf8, NotUtf8, NotUtf8}},
      {"a surrogate", "\xED\xA0\x80", {NotUtf8, NotUtf8, NotUtf8}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {NotUtf8, NotUtf8, NotUtf8, NotUtf8}},
      {"a lead no character has", "\xF5\x80", {NotUtf8, NotUtf8}},
      {"cut short at the end", "a\xE2\x82", {U'a', NotUtf8, NotUtf8}},
      {"cut short by ASCII", "\xE2\x82x", {NotUtf8, NotUtf8, U'x'}},
      {"a continuation byte alone", "\x80\xBF", {NotUtf8, NotUtf8}},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<char32_t> codes;
    // A refused byte moves at by one, so E0 9F BF gives three NotUtf8 and the loop still ends.
    for (size_t at = 0; at < c.text.size();) codes.push_back(NextUtf8(c.text, at));
    EXPECT_EQ(codes, c.codes);
    const bool wellFormed = std::find(c.codes.begin(), c.codes.end(), NotUtf8) == c.codes.end();
    EXPECT_EQ(IsUtf8(c.text), wellFormed);
    // Malformed rows cannot make the trip back: NotUtf8 is past U+10FFFF, the highest code
    // AppendUtf8 takes.
    if (wellFormed) {
      std::string encoded;
      for (const char32_t code : c.codes) AppendUtf8(encoded, code);
      EXPECT_EQ(encoded, c.text);
    }
  }
}

}  // namespace
