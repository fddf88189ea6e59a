/*
 * Checks the word query against two plain models, a std::regex built from the pattern and a count
 * of letters, and checks the lengths and refusals it reports. Words supplies sorted, upper-cased
 * words of one length, and Fitting runs the query over them with the shared-character counts a
 * GRIDLEX file would give. The list Fitting returns must equal the one the model picks from the
 * same words, in the same order. A state carried over wrongly from one word to the next therefore
 * shows as a word too many or too few.
 */
#include "textutil/word_query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "textutil/cp437.h"
#include "textutil/cp437_text.h"

namespace {

// The model of a pattern: a regular expression over the words' bytes, each byte written \xHH
// (std::regex takes a char as its byte), every byte a set takes listed with its capital.
std::string ModelRegex(const std::string& pattern) {
  const auto hex = [](unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
  };
  const auto upper = [](unsigned char byte) {
    return static_cast<unsigned char>(UpperIntl(std::string(1, static_cast<char>(byte)))[0]);
  };
  std::string regex;
  for (size_t at = 0; at < pattern.size(); ++at) {
    const auto c = static_cast<unsigned char>(pattern[at]);
    if (c == '*') {
      // A class of space and non-space takes any byte, where the dot of a regular expression would
      // leave out line ends.
      regex += "[\\s\\S]*";
    } else if (c == '?') {
      regex += "[\\s\\S]";
    } else if (c == '[') {
      ++at;
      const bool negated = pattern[at] == '!' || pattern[at] == '^';
      if (negated) ++at;
      std::array<bool, 256> takes{};
      // The set must be closed, since the loop does not look for the pattern's end. An escaped "]"
      // is a member, so [\]a] takes "]" and "a".
      while (pattern[at] != ']') {
        if (pattern[at] == '\\') ++at;
        unsigned first = static_cast<unsigned char>(pattern[at++]);
        unsigned last = first;
        // A "-" just before the closing bracket is a member and starts no range.
        if (pattern[at] == '-' && pattern[at + 1] != ']') {
          ++at;
          if (pattern[at] == '\\') ++at;
          last = static_cast<unsigned char>(pattern[at++]);
        }
        // The counter is wider than a byte so that a range up to \xFF ends. [a-c] marks a to c and
        // also A to C, and it is the capitals that the upper-cased words meet.
        for (unsigned b = first; b <= last; ++b) takes[b] = takes[upper(static_cast<unsigned char>(b))] = true;
      }
      regex += negated ? "[^" : "[";
      for (unsigned b = 0; b < 256; ++b) {
        if (takes[b]) regex += hex(static_cast<unsigned char>(b));
      }
      regex += "]";
    } else {
      // An escape makes the next byte a literal, so \** is a star character followed by any run.
      const unsigned char literal = c == '\\' ? static_cast<unsigned char>(pattern[++at]) : c;
      regex += hex(upper(literal));
    }
  }
  return regex;
}

// The model of an anagram: the same letters, each as often, a blank for any one.
bool ModelAnagram(const std::string& letters, const std::string& word) {
  // With equal lengths, a word whose characters all find a letter or a blank leaves nothing over,
  // so no check of left is needed at the end.
  if (letters.size() != word.size()) return false;
  std::multiset<char> left;
  int blanks = 0;
  for (const char c : UpperIntl(letters)) {
    if (c == '?') {
      ++blanks;
    } else {
      left.insert(c);
    }
  }
  for (const char c : word) {
    const auto found = left.find(c);
    if (found != left.end()) {
      // Erasing by iterator removes one copy. Erasing by value would remove them all, and SSEE
      // would fail at its second S.
      left.erase(found);
    } else if (blanks-- == 0) {
      return false;
    }
  }
  return true;
}

// Words of the system's lists as the packer holds them: code page 437, upper-cased, sorted
// and each once, by length; made-up ones where no list is installed.
std::vector<std::string> Words(size_t length) {
  std::set<std::string> words;
  for (const char* path : {"/usr/share/dict/american-english", "/usr/share/dict/ngerman"}) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      std::string bytes;
      if (!Utf8ToCp437(line, bytes)) continue;
      bytes = UpperIntl(bytes);
      // The length is taken after conversion, so a letter of two UTF-8 bytes counts as one.
      if (bytes.size() == length && bytes.find_first_of(" \t\r") == std::string::npos) words.insert(bytes);
    }
  }
  // Seeded with the length, so the made-up words are the same in each run.
  std::mt19937 random(static_cast<unsigned>(length));
  // This also tops up dictionaries that gave fewer than 3000 words. The limit on tries ends the
  // loop where that many do not exist: two characters out of eleven make 121 words.
  for (int tries = 0; tries < 20000 && words.size() < 3000; ++tries) {
    std::string word(length, 'A');
    for (char& c : word) c = "AEINRST'\x8E\x99\x9A"[random() % 11];
    words.insert(word);
  }
  return {words.begin(), words.end()};
}

// Runs the query over the words as a file gives them, each after the one before and sharing
// its first characters with it, and says which fit.
std::vector<std::string> Fitting(WordQuery& query, const std::vector<std::string>& words, size_t length) {
  StartWords(query, length);
  std::vector<std::string> fitting;
  std::string before;
  for (const std::string& word : words) {
    size_t shared = 0;
    while (shared < before.size() && shared < word.size() && before[shared] == word[shared]) ++shared;
    // This moves on even when the word is then skipped untested. A skipped word shares at least
    // DeadAfter characters with the word tested last, so a smaller count against it is also the
    // count against the tested word, and a count of DeadAfter or more still means failure.
    before = word;
    if (FailsByItsStart(query, shared)) continue;
    if (FitsWord(query, word.data(), word.size(), shared)) fitting.push_back(word);
  }
  return fitting;
}

TEST(WordQuery, APatternFitsTheWordsItsRegularExpressionMatches) {
  const struct {
    std::string pattern;
    size_t length;
  } cases[] = {
      {"?A??E???", 8},
      {"C?A?E", 5},
      {"*ING", 7},
      {"S*", 6},
      {"*", 4},
      {"*A*E*", 6},
      {"[A-EX]????", 5},
      {"[!AEIOU]*[!S]", 6},
      {"[^A-M]?[a-c]*", 5},
      {"\\**", 5},
      {"M\xDC*", 6},
      {"m\x81*er", 6},
      {"[\x80-\xFF]*", 6},
      {"*'S", 5},
      {"??????", 6},
      {"*[!E]*[!E]", 4},
      {"a*b*c*d", 7},
      {"\\[*", 4},
      {"[\\]a]*", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WordQuery query;
    ASSERT_EQ(ReadMatchPattern(c.pattern, query), "");
    const std::vector<std::string> words = Words(c.length);
    const std::regex model(ModelRegex(c.pattern));
    std::vector<std::string> expected;
    for (const std::string& word : words) {
      // regex_match must take the whole word, as a pattern must; a search would also accept a part
      // of it.
      if (std::regex_match(word, model)) expected.push_back(word);
    }
    EXPECT_EQ(Fitting(query, words, c.length), expected);
    EXPECT_EQ(FitsLength(query, c.length), true);
  }
}

TEST(WordQuery, AnAnagramFitsTheWordsOfItsLettersEachAsOften) {
  for (const std::string letters : {"AEINRST?", "aeinrst", "TEA", "??A", "ssee", "\x8E?", "A'S??"}) {
    SCOPED_TRACE(letters);
    WordQuery query;
    ASSERT_EQ(ReadAnagramLetters(letters, query), "");
    const std::vector<std::string> words = Words(letters.size());
    std::vector<std::string> expected;
    for (const std::string& word : words) {
      if (ModelAnagram(letters, word)) expected.push_back(word);
    }
    EXPECT_EQ(Fitting(query, words, letters.size()), expected);
    EXPECT_FALSE(FitsLength(query, letters.size() + 1));
  }
}

TEST(WordQuery, BothTogetherFitWhatFitsEach) {
  WordQuery query;
  ASSERT_EQ(ReadMatchPattern("S*", query), "");
  // Both readers fill the same query, and the anagram narrows the lengths to 7, which S* alone
  // would leave open.
  ASSERT_EQ(ReadAnagramLetters("AEINRST", query), "");
  const std::vector<std::string> words = Words(7);
  const std::regex model(ModelRegex("S*"));
  std::vector<std::string> expected;
  for (const std::string& word : words) {
    if (std::regex_match(word, model) && ModelAnagram("AEINRST", word)) expected.push_back(word);
  }
  EXPECT_EQ(Fitting(query, words, 7), expected);
  EXPECT_EQ(QueryLengths(query), "7");
}

TEST(WordQuery, SaysTheLengthsAPatternCanHave) {
  const struct {
    std::string pattern;
    std::string lengths;
    size_t fits, fitsNot;
  } cases[] = {{"C?A?E", "5", 5, 6}, {"C*E", "2 or more", 9, 1}, {"?*", "1 or more", 1, 0}, {"[AB]\\*", "2", 2, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WordQuery query;
    ASSERT_EQ(ReadMatchPattern(c.pattern, query), "");
    EXPECT_EQ(QueryLengths(query), c.lengths);
    EXPECT_TRUE(FitsLength(query, c.fits));
    EXPECT_FALSE(FitsLength(query, c.fitsNot));
  }
}

// Positions count characters from 1, not bytes.
TEST(WordQuery, RefusesWhatIsNoPatternSayingWhereItGoesWrong) {
  const struct {
    std::string pattern;
    std::string why;
  } cases[] = {
      {"", "the pattern is empty"},
      {"AB[CD", "the \"[\" at character 3 is never closed"},
      {"AB]", "the \"]\" at character 3 closes no set"},
      {"A[]", "the set at character 2 is empty"},
      {"A[!]", "the set at character 2 is empty"},
      {"[Z-A]", "the range at character 2 runs backwards"},
      {"AB\\", "the \"\\\" at character 3 ends the pattern"},
      {"A\xE2\x82\xAC", "character 2 is one code page 437 lacks"},  // the euro sign
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    WordQuery query;
    EXPECT_EQ(ReadMatchPattern(c.pattern, query), c.why);
  }
  WordQuery query;
  EXPECT_EQ(ReadAnagramLetters("", query), "the letters are empty");
  EXPECT_EQ(ReadAnagramLetters("A\xE2\x82\xAC", query), "character 2 is one code page 437 lacks");
  // UTF-8 is read as characters; what is no UTF-8, byte for byte.
  EXPECT_EQ(ReadMatchPattern("\xC3\xB1?", query), "");
  // Three bytes of pattern, but two characters: the first two bytes are one letter in UTF-8.
  EXPECT_TRUE(FitsLength(query, 2));
  StartWords(query, 2);
  // That letter is \xA4 in code page 437 and its capital \xA5, the byte an upper-cased word holds.
  EXPECT_TRUE(FitsWord(query, "\xA5X", 2, 0));
  // A lone \xA4 is not valid UTF-8, so it is taken as the code page 437 byte and must fit the same
  // word.
  EXPECT_EQ(ReadMatchPattern("\xA4?", query), "");
  StartWords(query, 2);
  EXPECT_TRUE(FitsWord(query, "\xA5X", 2, 0));
}

}  // namespace
