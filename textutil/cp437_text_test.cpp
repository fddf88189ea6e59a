/*
 * Checks the byte-string functions against tables of inputs and expected texts, and the three case
 * functions over all 256 byte values. The byte checks go two ways: against arrays built here from
 * letter groups, and against UpperByTable and LowerByTable fed with the pair tables. Bytes builds
 * a text from character codes, so code page 437 letters can be written as plain numbers. The tests
 * share no state and can run in any order.
 */
#include "textutil/cp437_text.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "textutil/byte_case.h"

namespace {

// Codes of 128 and up narrow to char, which may be signed; the bit pattern stays, so {145} gives
// the one byte 91h.
std::string Bytes(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) {
    text += static_cast<char>(code);
  }
  return text;
}

TEST(Cp437TextRoutines, CenterPlacesTextInField) {
  struct Case {
    std::string field, text, expected;
  };
  const std::vector<Case> cases = {
      {"", "abc", ""},              // an empty field wins over any text
      {"     ", "abcde", "abcde"},  // as long as the field
      {"   ", "abcdef", "abc"},     // longer: cut, no field character left
      {"-----", "ab", "-ab--"},     // odd difference: the extra one on the right
      {"......", "ab", "..ab.."},   // even difference: equal margins
      {"<====>", "", "<====>"},     // nothing to write
      {"xyz", "Q", "xQz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Center(c.field, c.text), c.expected) << "field «" << c.field << "» text «" << c.text << "»";
  }
}

TEST(Cp437TextRoutines, PadRightGivesExactWidth) {
  struct Case {
    std::string text;
    int16_t width;
    std::string expected;
  };
  // Widths of 0, -1 and INT16_MIN must give an empty text: a negative width taken as an unsigned
  // size would ask for a huge string.
  const std::vector<Case> cases = {
      {"[12]", 10, "[12]      "},
      {"abc", 3, "abc"},
      {"abcdef", 4, "abcd"},
      {"abc", 0, ""},
      {"abc", -1, ""},
      {"", 2, "  "},
      {"x", INT16_MIN, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.expected) << "«" << c.text << "» width " << c.width;
  }
}

TEST(Cp437TextRoutines, PairTablesHoldTheirBytes) {
  // Order counts as well as content: each pair is the small letter, then its capital, and the
  // direction of the mapping rests on that.
  EXPECT_EQ(AccentCasePairs, Bytes({145, 146, 135, 128, 130, 144, 134, 143, 132, 142, 148, 153, 129, 154, 164, 165}));
  ASSERT_EQ(AccentFoldPairs.size(), 58u);
}

// The expected byte for every code, built from the letter groups, against the whole range.
TEST(Cp437TextRoutines, CaseFunctionsMapEveryByte) {
  std::array<int, 256> upper{}, lower{}, fold{};
  // Identity first: a byte that no group below names must come through unchanged, digits and box
  // drawing included.
  for (int b = 0; b < 256; ++b) {
    upper[b] = lower[b] = fold[b] = b;
  }
  for (int b = 'a'; b <= 'z'; ++b) {
    upper[b] = fold[b] = b - 32;
    lower[b - 32] = b;
  }
  const int casePairs[][2] = {{145, 146}, {135, 128}, {130, 144}, {134, 143},
                              {132, 142}, {148, 153}, {129, 154}, {164, 165}};
  // Small letters change only in upper and capitals only in lower, so 145 goes to 146 in upper and
  // stays 145 in lower.
  for (const auto& pair : casePairs) {
    upper[pair[0]] = pair[1];
    lower[pair[1]] = pair[0];
  }
  // Small and capital accented letters fold to the same plain capital. The groups hold 7 + 5 + 4 +
  // 5 + 5 + 1 + 2 = 29 letters, one for each pair of AccentFoldPairs.
  const std::vector<std::pair<int, std::vector<int>>> foldGroups = {
      {'A', {134, 143, 132, 142, 131, 133, 160}},
      {'E', {137, 136, 138, 130, 144}},
      {'I', {139, 140, 141, 161}},
      {'O', {148, 153, 147, 149, 162}},
      {'U', {129, 154, 150, 151, 163}},
      {'Y', {152}},
      {'N', {164, 165}},
  };
  for (const auto& [plain, accented] : foldGroups) {
    for (int b : accented) {
      fold[b] = plain;
    }
  }

  struct Function {
    const char* name;
    std::function<std::string(const std::string&)> apply;
    // A reference, so the array it names must outlive the Function.
    const std::array<int, 256>& expected;
  };
  const Function functions[] = {
      {"UpperIntl", UpperIntl, upper}, {"LowerIntl", LowerIntl, lower}, {"StripAccents", StripAccents, fold}};
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  for (const Function& f : functions) {
    const std::string result = f.apply(all);
    ASSERT_EQ(result.size(), 256u) << f.name;
    for (int b = 0; b < 256; ++b) {
      // The cast undoes a signed char: byte 200 would otherwise compare as -56.
      EXPECT_EQ(static_cast<unsigned char>(result[b]), f.expected[b]) << f.name << " of byte " << b;
    }
  }
}

// Ties the compile-time maps to the table routines, which must agree on every byte. Folding is
// compared with UpperByTable, since its pairs also run from the letter to be changed to the
// capital.
TEST(Cp437TextRoutines, CaseFunctionsAgreeWithTheTableRoutines) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    all += static_cast<char>(b);
  }
  std::string upper = all, lower = all, fold = all;
  UpperByTable(upper, AccentCasePairs);
  LowerByTable(lower, AccentCasePairs);
  UpperByTable(fold, AccentFoldPairs);
  EXPECT_EQ(UpperIntl(all), upper);
  EXPECT_EQ(LowerIntl(all), lower);
  EXPECT_EQ(StripAccents(all), fold);
  EXPECT_EQ(UpperIntl(""), "");
}

TEST(Cp437TextRoutines, LetterVariantsMatchesWholeCapitalsOnly) {
  struct Case {
    std::string letter, expected;
  };
  const std::string aGroup = Bytes({'A', 142, 143});
  const std::vector<Case> cases = {
      {"A", aGroup},
      {Bytes({143}), aGroup},
      {Bytes({142}), aGroup},
      {"E", Bytes({'E', 144})},
      {Bytes({153}), Bytes({'O', 153})},
      {"U", Bytes({'U', 154})},
      {Bytes({165}), Bytes({'N', 165})},
      {"a", "a"},
      {Bytes({134}), Bytes({134})},  // small a ring is not recognised
      {"AE", "AE"},
      {"", ""},
      {"B", "B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LetterVariants(c.letter), c.expected) << "«" << c.letter << "»";
  }
}

TEST(Cp437TextRoutines, ColorAttrWrapsInSixteenBits) {
  struct Case {
    int16_t foreground, background, expected;
  };
  // 15 + 2047 * 16 = 32767 is the largest value that fits; 2048 * 16 = 32768 wraps to INT16_MIN,
  // and 4096 * 16 = 65536 wraps to 0.
  const std::vector<Case> cases = {
      {14, 1, 30}, {7, 0, 7}, {15, 2047, 32767}, {0, 2048, INT16_MIN}, {0, 4096, 0}, {-1, 0, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorAttr(c.foreground, c.background), c.expected) << c.foreground << " on " << c.background;
  }
}

TEST(Cp437TextRoutines, FormatDateFillsFirstCodes) {
  struct Case {
    std::string date, templ, expected;
  };
  // Digits come from fixed positions: 07x04y2001z yields 07042001, so %%$$-##-@@ becomes
  // 2001-07-04.
  const std::vector<Case> cases = {
      {"12-25-1987", "##/@@/%%$$", "12/25/1987"},
      {"12-25-1987", "@@.##.$$", "25.12.87"},
      {"12-25-1987", "## ##", "12 ##"},  // only the first occurrence
      {"12-25-1987", "'$$", "'87"},
      {"12-25-1987", "no codes", "no codes"},
      {"07x04y2001z", "%%$$-##-@@", "2001-07-04"},  // separators and extra text ignored
      {"12-25-19", "##@@%%$$", "122519$$"},         // year pair wholly missing
      {"12-25-198", "##@@%%$$", "1225198$"},        // year pair cut short
      {"", "##", "##"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDate(c.date, c.templ), c.expected) << "«" << c.date << "» «" << c.templ << "»";
  }
}

TEST(Cp437TextRoutines, ReplaceAllScansLeftToRightWithoutOverlap) {
  struct Case {
    std::string text, find, replacement, expected;
  };
  // In aaa the match at the start uses up two letters, and the one left cannot match: the result
  // is Xa, not aX.
  const std::vector<Case> cases = {
      {"aaa", "aa", "X", "Xa"},
      {"abc", "abc", "XYZW", "XYZW"},
      {"abc", "", "X", "abc"},
      {"ab", "abc", "X", "ab"},
      {"", "a", "X", ""},
      {"a-b-c", "-", "", "abc"},
      {"aXa", "a", "aa", "aaXaa"},  // the replacement is not scanned again
      {"File $FI$ and $FI$", "$FI$", "A.TXT", "File A.TXT and A.TXT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.expected)
        << "«" << c.text << "» «" << c.find << "» «" << c.replacement << "»";
  }
}

}  // namespace
