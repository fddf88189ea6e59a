/*
 * Runs the line rules over tables of literal lines and compares each result with the word and
 * score written beside it. The tables go from one raw line to its entry, with and without phrases,
 * then to the score test on entries built by hand, then to the whole path with letters reduced.
 * Lines noted for warnings and the scan for rule bytes are tested apart. Expected words from
 * reading an entry are code page 437 bytes, while those reduced to letters are plain capitals.
 * Results may be views into the line or the scratch, so each is copied to a string before the next
 * call refills it.
 */
#include "wordlist/line_word.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// One row for both ReadLineEntry tables. The word is given in code page 437 bytes, so an accent
// that takes two bytes in a UTF-8 line is one byte here.
struct LineCase {
  const char* what;
  std::string line;
  std::string word;  // "" for no word
  bool hasScore;
  int32_t score;
  // Last and defaulted, so that only rows about the first line name it. The same bytes differ by
  // it: EF BB BF before "word" is dropped when true, but when false it is a character code page
  // 437 lacks and the line gives no word.
  bool firstLine = false;
};

TEST(ReadLineEntry, GivesTheWordAndTheScoreOfEveryKindOfLine) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "\xA0b" would be one escape, not A0h and a "b". Two rows are easily misread. In "word 5;0" the
  // first run ends before the ";", so "5;0" is the score text and is refused. In "word;1234567890"
  // ten digits pass the limit of nine, which keeps the value within 32 bits.
  const std::vector<LineCase> cases = {
      // Lines of the program's own time: byte for byte.
      {"a word", "BARK", "BARK", false, 0},
      {"blanks before, text after", "  bark the dog", "bark", false, 0},
      {"a tab separates", "bark\tdog", "bark", false, 0},
      {"an empty line", "", "", false, 0},
      {"only blanks", "   ", "", false, 0},
      {"code page 437 accents stay bytes", "caf\x82", "caf\x82", false, 0},
      {"code page 437 with a second word", "\x94l \x82t\x82", "\x94l", false, 0},
      {"malformed UTF-8 is bytes", "caf\xC3", "caf\xC3", false, 0},
      {"an overlong form is not UTF-8", "a\xC1\x81", "a\xC1\x81", false, 0},
      {"a surrogate is not UTF-8", "a\xED\xA0\x80", "a\xED\xA0\x80", false, 0},
      {"past U+10FFFF is not UTF-8", "a\xF4\x90\x80\x80", "a\xF4\x90\x80\x80", false, 0},
      // Scores.
      {"word;score", "aardvark;50", "aardvark", true, 50},
      {"upper case with a score", "WORD;50", "WORD", true, 50},
      {"word tab score", "word\t50", "word", true, 50},
      {"word blank score", "word 50", "word", true, 50},
      {"a plus sign", "word;+60", "word", true, 60},
      {"a minus sign", "word;-5", "word", true, -5},
      {"leading zeros", "word;0050", "word", true, 50},
      {"nine digits", "word;999999999", "word", true, 999999999},
      {"ten digits are no score", "word;1234567890", "word", false, 0},
      {"digits and a letter", "word;5x", "word", false, 0},
      {"a second semicolon", "word;50;extra", "word", false, 0},
      {"nothing after the semicolon", "word;", "word", false, 0},
      {"a semicolon before the score", "word;;99", "word", false, 0},
      {"a sign alone", "word;-", "word", false, 0},
      {"after a semicolon the second word is no score", "word; 50", "word", false, 0},
      {"the score ends with its run", "word;50 60", "word", true, 50},
      {"a second word that is no number", "word fifty", "word", false, 0},
      {"a third word is not looked at", "word x 50", "word", false, 0},
      {"a semicolon first gives no word", ";99", "", true, 99},
      {"a semicolon further on is the score's", "word 5;0", "word", false, 0},
      // UTF-8 lines.
      {"precomposed", "caf\xC3\xA9", "caf\x82", false, 0},
      {"decomposed e and acute", "cafe\xCC\x81", "caf\x82", false, 0},
      {"umlauts", "W\xC3\xB6rter;12", "W\x94rter", true, 12},
      {"capital with ring, decomposed", "A\xCC\x8Angstr\xC3\xB6m", "\x8Fngstr\x94m", false, 0},
      {"the angstrom sign",
       "\xE2\x84\xAB"
       "ngstr\xC3\xB6m",
       "\x8Fngstr\x94m", false, 0},
      {"the kelvin sign",
       "\xE2\x84\xAA"
       "elvin",
       "Kelvin", false, 0},
      {"the ohm sign", "\xE2\x84\xA6", "\xEA", false, 0},
      {"the combining acute tone mark", "e\xCD\x81t\xC3\xA9", "\x82t\x82", false, 0},
      {"the Greek question mark is a semicolon",
       "word\xCD\xBE"
       "7",
       "word", true, 7},
      {"the Greek ano teleia is the middle dot",
       "a\xCE\x87"
       "b",
       "a\xFA"
       "b",
       false, 0},
      {"the Greek varia is the grave accent", "a\xE1\xBF\xAF", "a`", false, 0},
      {"box drawing is in code page 437", "\xE2\x94\x8C", "\xDA", false, 0},
      {"a no-break space is a byte of the word",
       "a\xC2\xA0"
       "b",
       "a\xFF"
       "b",
       false, 0},
      {"a character code page 437 lacks, in the word", "\xC5\x93uf", "", false, 0},
      {"... at its end", "caf\xE2\x84\xA2", "", false, 0},
      {"... in another word", "caf\xC3\xA9 \xC5\x93uf", "caf\x82", false, 0},
      {"... in the score", "caf\xC3\xA9;5\xE2\x84\xA2", "caf\x82", false, 0},
      {"... after the score", "caf\xC3\xA9;5 \xC5\x82", "caf\x82", true, 5},
      {"a mark that composes with nothing",
       "q\xCC\x81"
       "a",
       "", false, 0},
      {"two marks never make a letter of the chart", "e\xCC\xA3\xCC\x81", "", false, 0},
      {"nor in the other order", "e\xCC\x81\xCC\xA3", "", false, 0},
      {"a mark on the score", "caf\xC3\xA9;5\xCC\x81", "caf\x82", false, 0},
      {"a mark alone after a blank begins a run", "ab \xCC\x81", "ab", false, 0},
      {"the card suits of bytes 1 to 31 are not those bytes", "a\xE2\x99\xA5", "", false, 0},
      // The byte-order mark.
      {"a mark on the first line", "\xEF\xBB\xBFword;5", "word", true, 5, true},
      {"a mark then a blank", "\xEF\xBB\xBF word", "word", false, 0, true},
      {"a mark and code page 437", "\xEF\xBB\xBF\x82t\x82", "\x82t\x82", false, 0, true},
      {"a mark on a later line", "\xEF\xBB\xBFword", "", false, 0},
      {"a mark inside the first line", "a\xEF\xBB\xBF", "", false, 0, true},
  };
  // One scratch serves all rows, as it does from line to line in use, so bytes or marks left over
  // from an earlier row would show up as a wrong word in a later one.
  LineScratch scratch;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LineEntry entry = ReadLineEntry(scratch, c.line, c.firstLine);
    EXPECT_EQ(std::string(entry.Word), c.word);
    EXPECT_EQ(entry.HasScore, c.hasScore);
    // Score is written only when the text reads as a number, and KeepsEntry looks at it only after
    // HasScore, so the 0 in the other rows is a filler.
    if (c.hasScore) {
      EXPECT_EQ(entry.Score, c.score);
    }
  }
}

// With --phrases the entry is the whole text before the first ";" or tab, its blanks dropped,
// and a score follows only a ";" or a tab.
TEST(ReadLineEntry, TakesAPhraseWholeWithPhrases) {
  // The score is cut differently here. "word;50;x" scores 50 because the score stops at the second
  // ";", while without phrases the text "50;extra" is read whole and refused. Blanks after the
  // separator are skipped too, so "word;  50" has a score. The FFh row is not UTF-8, so its bytes
  // are never searched for other spaces.
  const std::vector<LineCase> cases = {
      {"two words and a score", "ice cream;50", "icecream", true, 50},
      {"three words, no score", "rock and roll", "rockandroll", false, 0},
      {"blanks around and inside", "  new   york ;60", "newyork", true, 60},
      {"a tab ends the entry", "new york\t60", "newyork", true, 60},
      {"a blank does not end it", "word 50", "word50", false, 0},
      {"the first run after the ; is the score", "word;50 comment", "word", true, 50},
      {"blanks before the score", "word;  50", "word", true, 50},
      {"a second ; ends the score", "word;50;x", "word", true, 50},
      {"a score that is not one", "word;high", "word", false, 0},
      {"a no-break space is a blank on a UTF-8 line",
       "ice\xC2\xA0"
       "cr\xC3\xA8me;5",
       "icecr\x8Ame", true, 5},
      {"an ideographic space too",
       "a\xE3\x80\x80"
       "b",
       "ab", false, 0},
      {"a paragraph separator too",
       "a\xE2\x80\xA9"
       "b;1",
       "ab", true, 1},
      {"FFh stays a byte of a line taken byte for byte",
       "a\xFF"
       "b\x82",
       "a\xFF"
       "b\x82",
       false, 0},
      {"only blanks before the ;", "   ;50", "", true, 50},
      {"a mark on the first line", "\xEF\xBB\xBFice cream;7", "icecream", true, 7, true},
  };
  LineScratch scratch;
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The last argument turns phrases on; the word then points into the scratch's Phrase, which
    // the next row clears.
    const LineEntry entry = ReadLineEntry(scratch, c.line, c.firstLine, true);
    EXPECT_EQ(std::string(entry.Word), c.word);
    EXPECT_EQ(entry.HasScore, c.hasScore);
    if (c.hasScore) {
      EXPECT_EQ(entry.Score, c.score);
    }
  }
}

// A line whose text before its ";" holds a blank inside is noted for the warning; text after a
// word without a ";" is the list's own way of a comment, and is not.
TEST(NoteLine, NotesTheEntriesOfSeveralWordsBeforeASemicolon) {
  // Shared by all rows, since the total and the number of the first noted line are what is tested.
  NotUtf8Lines lines;
  // Each line stands with whether it is noted. "word ;50" is not, because after the word and its
  // blank the scan is already at the ";" and finds no second run.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"ice cream;50", true}, {"Barn  a place for animals", false},
      {"word ;50", false},    {"  word;5 a b", false},
      {"new york", false},    {"a b;", true},
  };
  int64_t number = 0;
  int64_t noted = 0;
  int64_t first = 0;
  for (const auto& [line, phrase] : cases) {
    NoteLine(lines, line, ++number);
    // Rows one and six are noted, so noted ends at 2 and first stays at 1.
    if (phrase && noted++ == 0) first = number;
  }
  EXPECT_EQ(lines.Phrases, noted);
  EXPECT_EQ(lines.FirstPhrase, first);
  // Every row is ASCII, so none may count as a line that is not UTF-8.
  EXPECT_EQ(lines.Count, 0);
}

TEST(KeepsEntry, KeepsEveryWordWithoutAMinimumAndTheWellScoredWithOne) {
  const int64_t fifty = 50;
  // The values fill Word, HasScore and Score in the order LineEntry declares them, so a field put
  // in before these would shift their meaning.
  const LineEntry unscored{"word", false, 0};
  // 49 and 50 lie on either side of the minimum of 50, which itself is enough.
  const LineEntry low{"word", true, 49};
  const LineEntry high{"word", true, 50};
  // A score of 90 would pass, but an entry without a word is refused before its score is looked
  // at.
  const LineEntry noWord{"", true, 90};
  EXPECT_TRUE(KeepsEntry(unscored, nullptr));
  EXPECT_TRUE(KeepsEntry(low, nullptr));
  EXPECT_FALSE(KeepsEntry(noWord, nullptr));
  EXPECT_FALSE(KeepsEntry(unscored, &fifty));
  EXPECT_FALSE(KeepsEntry(low, &fifty));
  EXPECT_TRUE(KeepsEntry(high, &fifty));
  EXPECT_FALSE(KeepsEntry(noWord, &fifty));
}

TEST(KeepsEntry, GivesAnEntryWithoutAScoreTheDefaultAgainstTheMinimum) {
  // Defaults above, at and below the minimum of 50.
  const int64_t fifty = 50, sixty = 60, forty = 40;
  const LineEntry unscored{"word", false, 0};
  const LineEntry low{"word", true, 49};
  EXPECT_TRUE(KeepsEntry(unscored, &fifty, &sixty));
  EXPECT_TRUE(KeepsEntry(unscored, &fifty, &fifty));
  EXPECT_FALSE(KeepsEntry(unscored, &fifty, &forty));
  EXPECT_FALSE(KeepsEntry(low, &fifty, &sixty));  // a score of its own counts as it is
  // With no minimum the default is not read, so 40 does no harm.
  EXPECT_TRUE(KeepsEntry(unscored, nullptr, &forty));
  EXPECT_FALSE(KeepsEntry(LineEntry{"", false, 0}, &fifty, &sixty));
}

TEST(KeptWord, ReducesTheWordOfEveryKindOfLineToItsLetters) {
  // Two stages meet in these rows. For "\xC5\x93uvre" ReadLineEntry gives an empty, unusable word,
  // as code page 437 lacks its first letter; ReduceToLetters then goes back to the line's own
  // bytes and replaces both fields, giving OEUVRE.
  const struct {
    const char* what;
    std::string line;
    std::string word;  // "" for no word
    bool firstLine = false;
  } cases[] = {
      {"an apostrophe goes, the score stays the line's", "O'Neil;50", "ONEIL"},
      {"a hyphen goes", "X-ray 40", "XRAY"},
      {"two apostrophes", "rock'n'roll", "ROCKNROLL"},
      {"an accent goes", "cr\xC3\xA8me", "CREME"},
      {"a decomposed accent goes", "cre\xCC\x80me", "CREME"},
      {"a letter code page 437 lacks", "\xC5\x93uvre", "OEUVRE"},
      {"spelled letters",
       "Stra\xC3\x9F"
       "e \xC3\x86r\xC3\xB8",
       "STRASSE"},
      {"a capital with two accents", "\xE1\xBB\x86", "E"},
      {"byte for byte, each byte its code page 437 letter", "caf\x82 \x91", "CAFE"},
      {"byte for byte, E1h is sharp s",
       "stra\xE1"
       "e",
       "STRASSE"},
      {"malformed UTF-8 is bytes: C3h is a box-drawing piece", "caf\xC3", ""},
      {"a digit", "R2D2", ""},
      {"another script", "\xCE\xB1\xCE\xB2\xCE\xB3", ""},
      {"a symbol", "caf\xC3\xA9\xE2\x84\xA2", ""},
      {"a compatibility form", "\xEF\xAC\x81sh", ""},
      {"a full-width letter", "\xEF\xBC\xA1", ""},
      {"nothing left", "'--'", ""},
      {"the word ends at its semicolon", "naive;5x", "NAIVE"},
      {"and at a Greek question mark",
       "word\xCD\xBE"
       "7",
       "WORD"},
      {"a no-break space and a soft hyphen inside go", "co\xC2\xA0o\xC2\xADp", "COOP"},
      {"a character code page 437 lacks in a later word does no harm", "caf\xC3\xA9 \xC5\x93uf", "CAFE"},
      {"a byte-order mark", "\xEF\xBB\xBFO'Neil", "ONEIL", true},
      {"a byte-order mark on a byte-for-byte line", "\xEF\xBB\xBF\x82t\x82", "ETE", true},
  };
  const HostOptions options = [] {
    HostOptions o;
    o.Letters = true;
    return o;
  }();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // New rules for each row, so no counts or scratch carry over.
    WordRules rules = RulesFor(options);
    // KeptWord clears FirstLine once it has read a line, so it is set here and again before the
    // second call.
    rules.FirstLine = c.firstLine;
    EXPECT_EQ(std::string(KeptWord(rules, c.line)), c.word);
    // Whatever the length the word has, its one-file run sees the same.
    rules.FirstLine = c.firstLine;
    // With Letters set, AnyLengthWord hands the line to KeptWord at its first test, before it
    // looks at the run itself.
    EXPECT_EQ(std::string(AnyLengthWord(rules, c.line)), c.word);
  }
}

// The pass skips the rules for a first run that holds no rule byte among the bytes that
// count; the test must find every such byte there and nothing past count.
TEST(HoldsRuleByte, FindsASemicolonOrAHighByteOnlyAmongTheFirstCountBytes) {
  // 36 bytes with no rule byte among them, so the one put in below is the only one to find.
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  // 0 to 20 takes in an empty run, tails shorter than eight bytes and the full steps at 8 and 16.
  for (size_t count = 0; count <= 20; ++count) {
    for (size_t at = 0; at < 20; ++at) {
      // The one ASCII rule byte, then the lowest and the highest byte of the upper half.
      for (const char rule : {';', '\x80', '\xFF'}) {
        std::string bytes = text;
        bytes[at] = rule;
        // The two values take different paths. For a count of 20 with 36 readable, the last step
        // loads eight bytes at 16 and masks off all but four; with 20 readable, bytes 16 to 19 are
        // tested one at a time.
        for (const size_t readable : {count, bytes.size()}) {
          // A rule byte exactly at count must be missed: for count 5 and at 5 the eight-byte load
          // holds it, and only the mask of 40 bits removes it.
          EXPECT_EQ(HoldsRuleByte(bytes.data(), count, readable), at < count)
              << "count " << count << " at " << at << " readable " << readable;
        }
      }
    }
    EXPECT_FALSE(HoldsRuleByte(text.data(), count, text.size()));
  }
}

}  // namespace
