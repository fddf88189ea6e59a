/*
 * Pins down which stems are refused, how member names and the text in braces are built, and how
 * added words keep the typed spelling. The functions under test are plain string work, so the
 * cases need no files and no host.
 */
#include "converter/word_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StemRefusal, TakesAStemThatEndsInAnythingButADigitOrASeparator) {
  struct Case {
    const char* what;
    std::string stem;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"a plain stem", "WORDS", false},
      {"in a folder", "LISTS\\W", false},
      {"ending in a dot", "W.", false},
      {"a stem that holds digits before its end", "W5X", false},
      {"a dash with more", "-W", false},
      {"empty", "", true},
      {"standard output", "-", true},
      {"ending in a digit", "WORDS5", true},
      {"ending in 0", "W0", true},
      {"a DOS folder", "LISTS\\", true},
      {"a folder with a slash", "LISTS/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(StemRefusal(c.stem).empty(), !c.refused) << StemRefusal(c.stem);
  }
  EXPECT_EQ(StemRefusal("W5"),
            "the stem of a set cannot end in a digit (its digits would be read as part of every length)");
}

TEST(MemberName, AppendsTheLengthWithoutLeadingZeros) {
  EXPECT_EQ(MemberName("WORDS", 3), "WORDS3");
  EXPECT_EQ(MemberName("LISTS\\W", 15), "LISTS\\W15");
  EXPECT_EQ(MemberName("W.", 32767), "W.32767");
}

TEST(SetText, ShowsTheLengthsInBracesWithRunsAsRanges) {
  struct Case {
    const char* what;
    std::vector<int16_t> lengths;
    std::string text;
  };
  // The lengths ascend without repeats. In 1,2,5,6,32767 the gap from 2 to 5 ends the first range,
  // and 32767 stands alone after the second.
  const std::vector<Case> cases = {
      {"one length", {4}, "WORDS{4}"},
      {"a range", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "WORDS{3-15}"},
      {"two consecutive are a range", {3, 4}, "WORDS{3-4}"},
      {"items and a range", {3, 5, 7, 8, 9}, "WORDS{3,5,7-9}"},
      {"ranges apart", {1, 2, 5, 6, 32767}, "WORDS{1-2,5-6,32767}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SetText("WORDS", c.lengths), c.text);
  }
}

TEST(AddMemberWords, GivesEachMemberTheSpellingOfItsStem) {
  // The words in code page 437 ("\x94" is ö, "\x99" Ö) and as typed.
  std::vector<TypedWord> words = {{"list.txt", "list.txt"}, {"lists\\W\x94rter", "lists/Wörter"}};
  // The stem is passed in upper case, with \x99 for \x94, because AddMemberWords folds the typed
  // word and not the stem.
  AddMemberWords(words, "LISTS\\W\x99RTER", {3, 15});
  // The word list.txt does not match the stem and gains nothing; the other gains one entry per
  // length, so 2 + 2 = 4. Stopping here on a mismatch keeps the indexing below in range.
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[2].Dos, "lists\\W\x94rter3");
  EXPECT_EQ(words[2].Host, "lists/Wörter3");
  EXPECT_EQ(words[3].Host, "lists/Wörter15");
}

}  // namespace
