// Queries of a word file run through the built program: --match and --anagram over real lists
// packed into sets, held against a regular expression per pattern and a letter count per
// anagram over the same files unpacked whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"
#include "textutil/cp437_text.h"

namespace fs = std::filesystem;

namespace {

// Checks --match and --anagram by computing the same answer a second way. PackLists packs the
// installed dictionaries into sets with one file per word length, AllWords unpacks a set whole,
// and ModelRegex or ModelAnagram picks the words expected from it; Queried then asks the program
// for them. The lists are compared in order, so a query must also keep the order of the whole
// unpacking. PackLists has to run first, and a dictionary that is absent is passed over. The later
// tests use small handmade files for letter case, skipped files, refusals and broken data.
class ProgramQuery : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-query"};
  fs::path dir = scratch.Path;
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline splits at line feeds only and would leave a carriage return on the word, which is why
  // the runs read through this function pass --lf. The final line feed adds no empty entry.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The model of a pattern, over words of code page 437 bytes: a regular expression, each byte
// a set takes listed with its capital (the words are upper-cased).
std::string ModelRegex(const std::string& pattern) {
  std::string regex;
  // Writes a byte as a hexadecimal escape, so 'A' becomes \x41 and no character of a pattern can
  // act as regex syntax. The unsigned parameter keeps bytes from 0x80 up from giving a negative
  // index.
  const auto byte = [](unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    return std::string("\\x") + digits[c >> 4] + digits[c & 15];
  };
  const auto upper = [](char c) { return static_cast<unsigned char>(UpperIntl(std::string(1, c))[0]); };
  for (size_t at = 0; at < pattern.size(); ++at) {
    const char c = pattern[at];
    if (c == '*') {
      // The class of spaces and non-spaces takes any character at all, whereas a dot would leave
      // out line ends.
      regex += "[\\s\\S]*";
    } else if (c == '?') {
      regex += "[\\s\\S]";
    } else if (c == '[') {
      const bool negated = pattern[at + 1] == '!' || pattern[at + 1] == '^';
      at += negated ? 2 : 1;
      std::string set;
      // Stops only at a closing bracket, so every set passed in must have one.
      for (; pattern[at] != ']'; ++at) {
        unsigned first = static_cast<unsigned char>(pattern[at]);
        unsigned last = first;
        // A dash makes a range unless it stands right before the closing bracket, where it is an
        // ordinary character. In [A-EX] the first round takes A to E and moves on to the E; the
        // next takes X alone.
        if (pattern[at + 1] == '-' && pattern[at + 2] != ']') {
          last = static_cast<unsigned char>(pattern[at + 2]);
          at += 2;
        }
        // The counter is wider than a byte on purpose: in [\x80-\xFF] an unsigned char would wrap
        // from 255 to 0 and the loop would never end.
        for (unsigned b = first; b <= last; ++b)
          set += byte(static_cast<unsigned char>(b)) + byte(upper(static_cast<char>(b)));
      }
      regex += (negated ? "[^" : "[") + set + "]";
    } else {
      // A backslash takes the next character literally, so \?* asks for a real question mark
      // followed by anything.
      regex += byte(upper(c == '\\' ? pattern[++at] : c));
    }
  }
  return regex;
}

// Tells whether word uses all the letters, with each ? standing for any one letter. Only letters
// is upper-cased; word must be so already. For aeinrst? the word RESTRAIN lacks just its second R,
// which the one blank covers, while INTEREST lacks an E and a T and fails.
bool ModelAnagram(std::string letters, std::string word) {
  letters = UpperIntl(letters);
  if (letters.size() != word.size()) return false;
  const auto blanks = std::count(letters.begin(), letters.end(), '?');
  letters.erase(std::remove(letters.begin(), letters.end(), '?'), letters.end());
  // set_difference needs both sides sorted. It counts repeats, so a letter used twice in the word
  // but given once is left over once.
  std::sort(letters.begin(), letters.end());
  std::sort(word.begin(), word.end());
  std::string missing;
  std::set_difference(word.begin(), word.end(), letters.begin(), letters.end(), std::back_inserter(missing));
  // The lengths are equal, so when the blanks cover what is missing, every given letter has been
  // used as well.
  return static_cast<long>(missing.size()) <= blanks;
}

// Packs wamerican and ngerman (UTF-8, into code page 437) into sets of 4 to 9 letters.
void PackLists(const fs::path& dir) {
  for (const char* list : {"/usr/share/dict/american-english", "/usr/share/dict/ngerman"}) {
    if (!fs::exists(list)) continue;
    // The stems are am and ng, the names the test below loops over; the program adds the length,
    // as in am5.
    const std::string stem = fs::path(list).filename().string().substr(0, 2);
    const ProgramRun run = RunLexpak(dir, {list, stem, "--lengths=4-9", "--quiet"});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  }
}

// The words of a set's files, unpacked whole.
std::vector<std::string> AllWords(const fs::path& dir, const std::string& stem) {
  const ProgramRun run = RunLexpak(dir, {stem, "all.txt", "/", "--lengths=4-9", "--lf", "--quiet"});
  EXPECT_EQ(run.ExitCode, 0);
  return Lines(ReadBytes(dir / "all.txt"));
}

std::vector<std::string> Queried(const fs::path& dir, const std::string& stem, const std::vector<std::string>& options,
                                 const std::string& filter = "/") {
  // Uses the same lengths and line ends as AllWords, so the two results differ only by the query.
  // The default filter "/" sets no letter.
  std::vector<std::string> arguments = {stem, "found.txt", filter, "--lengths=4-9", "--lf", "--quiet"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramRun run = RunLexpak(dir, arguments);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  return Lines(ReadBytes(dir / "found.txt"));
}

TEST_F(ProgramQuery, PatternsAndAnagramsFindWhatTheModelFinds) {
  PackLists(dir);
  for (const std::string stem : {"am", "ng"}) {
    // PackLists leaves out a dictionary that is not installed, and its set then has no files to
    // query.
    if (!fs::exists(dir / (stem + "5"))) continue;
    SCOPED_TRACE(stem);
    const std::vector<std::string> all = AllWords(dir, stem);
    for (const std::string pattern :
         {"C?A?E", "*ING", "S*S", "?A??E*", "[A-EX]????", "[!AEIOU]*[!S]", "[^a-m]?[a-c]*", "*'S", "\x9A*", "\xC3\xBC*",
          "*[\x80-\xFF]*", "m\xC3\xBC*er", "*E*E*E*", "\\?*"}) {
      SCOPED_TRACE(pattern);
      // The program gets the pattern as written, the model a copy with the UTF-8 ü as the single
      // byte 0x81. Since 0x9A is the capital of that letter, the patterns \x9A* and ü* ask for the
      // same words, one as a raw code page 437 byte and one as UTF-8.
      std::string bytes = pattern;
      // The model's pattern in code page 437, as the program reads a UTF-8 one.
      if (pattern.find("\xC3\xBC") != std::string::npos)
        bytes = std::regex_replace(pattern, std::regex("\xC3\xBC"), "\x81");
      const std::regex model(ModelRegex(bytes));
      std::vector<std::string> expected;
      for (const std::string& word : all) {
        // regex_match must cover the whole word, so C?A?E takes five-letter words only.
        if (std::regex_match(word, model)) expected.push_back(word);
      }
      EXPECT_EQ(Queried(dir, stem, {"--match=" + pattern}), expected);
    }
    for (const std::string letters : {"AEINRST", "aeinrst?", "??ee", "TEAS", "\xC3\xA4?ER"}) {
      SCOPED_TRACE(letters);
      // The ä has to become one byte before ModelAnagram compares lengths: ä?ER is five bytes in
      // UTF-8 but asks for four letters.
      const std::string bytes = std::regex_replace(letters, std::regex("\xC3\xA4"), "\x84");
      std::vector<std::string> expected;
      for (const std::string& word : all) {
        if (ModelAnagram(bytes, word)) expected.push_back(word);
      }
      EXPECT_EQ(Queried(dir, stem, {"--anagram=" + letters}), expected);
    }
    // Both, and with the letter filter.
    std::vector<std::string> expected;
    const std::regex starts(ModelRegex("S*"));
    for (const std::string& word : all) {
      if (std::regex_match(word, starts) && ModelAnagram("AEINRST?", word)) expected.push_back(word);
    }
    EXPECT_EQ(Queried(dir, stem, {"--match=S*", "--anagram=AEINRST?"}), expected);
    // The letter filter /s, in lower case, must give the same words as --match=S*, so the same
    // expected list serves both.
    EXPECT_EQ(Queried(dir, stem, {"--anagram=AEINRST?"}, "/s"), expected);
  }
}

// A file another program wrote in lower case matches as the packer upper-cases.
TEST_F(ProgramQuery, AFileInLowerCaseMatchesToo) {
  // With five-letter words, "ate" keeps two letters of crane and gives crate, and "ve" keeps three
  // and gives crave; a carriage return starts the next first letter. The literal is cut into
  // pieces because a hexadecimal escape would otherwise swallow letters such as the c of crane.
  WriteBytes(dir / "w5", std::string("\x0D"
                                     "crane\x0A"
                                     "ate\x0A"
                                     "ve\x0D"
                                     "\x82"
                                     "clat\x0A",
                                     20));
  const ProgramRun run = RunLexpak(dir, {"w5", "found.txt", "/", "--match=C?A?E", "--lf", "--quiet"});
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  EXPECT_EQ(ReadBytes(dir / "found.txt"), "CRANE\nCRATE\nCRAVE\n");
  // The é typed in UTF-8 finds the small 0x82 in the file, and the word comes out with its
  // capital, 0x90, still in code page 437 since --utf8 is not given.
  const ProgramRun accented = RunLexpak(dir, {"w5", "found.txt", "/", "--match=\xC3\xA9*", "--lf", "--quiet"});
  EXPECT_EQ(ReadBytes(dir / "found.txt"),
            "\x90"
            "CLAT\n");
}

// Members no match can have are passed over unread, and the report says so; when none can
// have one, or none fits, a warning says so and the run still ends with 0.
TEST_F(ProgramQuery, FilesOfOtherLengthsArePassedOverAndTheWarningsSaySo) {
  WriteBytes(dir / "list.txt", "crane\ncrate\nteas\nseat\nstone\nsettle\n");
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "w", "--lengths=4-6", "--quiet"}).ExitCode, 0);
  const ProgramRun run =
      RunLexpak(dir, {"w", "found.txt", "/", "--lengths=4-6", "--match=C?A?E", "--report", "--quiet"});
  EXPECT_EQ(run.ExitCode, 0);
  // C?A?E has no star and so fits five letters only. w4 holds two words and w6 one, but both are
  // reported with 0 because they were not read; the three words read are crane, crate and stone.
  EXPECT_EQ(run.Errors, "words read: 3\nwritten: 2\nw4: 0 words\nw5: 3 words\nw6: 0 words\n");
  const ProgramRun none = RunLexpak(dir, {"w", "found.txt", "/", "--lengths=4-5", "--anagram=ABCDEFG", "--quiet"});
  EXPECT_EQ(none.ExitCode, 0);
  EXPECT_EQ(none.Errors,
            "lexpak: warning: no file can hold a match: --anagram=ABCDEFG takes words of 7 letters, and the files hold "
            "words of other lengths (w4 of 4, w5 of 5)\n");
  // Q* can fit five letters, so w5 is read this time and the other warning appears. The found.txt
  // left by the first query must end up empty, not keep its old words.
  const ProgramRun nothing = RunLexpak(dir, {"w5", "found.txt", "/", "--match=Q*", "--quiet"});
  EXPECT_EQ(nothing.ExitCode, 0);
  EXPECT_EQ(nothing.Errors, "lexpak: warning: no word fits --match=Q*\n");
  EXPECT_EQ(ReadBytes(dir / "found.txt"), "");
}

TEST_F(ProgramQuery, RefusesWhatIsNoQueryAndAQueryWhenPacking) {
  WriteBytes(dir / "list.txt", "crane\n");
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {{"w5", "out.txt", "/", "--match=AB[C"}, "lexpak: --match=AB[C: the \"[\" at character 3 is never closed\n"},
      {{"w5", "out.txt", "/", "--match="}, "lexpak: --match=: the pattern is empty\n"},
      {{"w5", "out.txt", "/", "--match", "[Z-A]*"},
       "lexpak: --match [Z-A]*: the range at character 2 runs backwards\n"},
      {{"w5", "out.txt", "/", "--anagram=A\xE2\x82\xAC"},
       "lexpak: --anagram=A\xE2\x82\xAC: character 2 is one code page 437 lacks\n"},
      {{"list.txt", "w5", "--match=C*"},
       "lexpak: --match: the option reads a GRIDLEX file; unpacking it needs the / after the two names\n"},
      {{"list.txt", "w5", "--anagram=ABC"},
       "lexpak: --anagram: the option reads a GRIDLEX file; unpacking it needs the / after the two names\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.errors);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(run.Errors, c.errors);
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
    // w5 is never written in this test. The unpacking cases are thus refused for the query before
    // the absent input matters, and the packing cases must not create it.
    EXPECT_FALSE(fs::exists(dir / "w5"));
  }
}

// A file that breaks the layout is warned of as ever.
TEST_F(ProgramQuery, AFileThatBreaksTheLayoutIsWarnedOf) {
  // After CRANE comes an ending of nine letters, more than a five-letter word can take.
  WriteBytes(dir / "w5",
             "\x0D"
             "CRANE\x0A"
             "TEXXXXXXX\x0A");
  const ProgramRun run = RunLexpak(dir, {"w5", "found.txt", "/", "--match=C*", "--quiet"});
  EXPECT_EQ(run.ExitCode, 0);
  // The warning appears in spite of --quiet, and the run still ends with 0.
  EXPECT_NE(run.Errors.find("breaks the GRIDLEX layout"), std::string::npos) << run.Errors;
}

}  // namespace
