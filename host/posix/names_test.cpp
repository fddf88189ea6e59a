/*
 * Checks the name functions and the code page conversions against fixed values, and the path
 * lookup against real files. For the lookup, the fixture spells one scratch folder both as a DOS
 * name and as a host path. Each table row refills that folder, upper-cases the whole DOS name and
 * compares what FindHostPath returns with the expected host path.
 */
#include "host/posix/names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/scratch_folder.h"
#include "textutil/cp437.h"

namespace {

namespace fs = std::filesystem;

TEST(DosNamesTest, UpperCasesLettersAndTheEightAccentedOnes) {
  EXPECT_EQ(UpperDosName("words.txt"), "WORDS.TXT");
  EXPECT_EQ(UpperDosName("\x91\x87\x82\x86\x84\x94\x81\xA4"), "\x92\x80\x90\x8F\x8E\x99\x9A\xA5");
  // Letters without a capital in the code page stay as they are.
  EXPECT_EQ(UpperDosName("\x85\xA0\x92{9"), "\x85\xA0\x92{9");
}

TEST(DosNamesTest, DosNamesBecomeHostPaths) {
  // The last row gives its length, 5, because a string built from the bare literal would end at
  // the zero byte and never test the cut after "AB".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"LISTS\\WORDS5", "LISTS/WORDS5"},        {"\\TMP\\A.TXT", "/TMP/A.TXT"},   {"CAF\x82.TXT", "CAF\xC3\xA9.TXT"},
      {"\xDA\xC4", "\xE2\x94\x8C\xE2\x94\x80"}, {std::string("AB\0CD", 5), "AB"},
  };
  for (const auto& [dos, host] : cases) EXPECT_EQ(DosNameToHostPath(dos), host) << dos;
}

TEST(DosNamesTest, MatchesTheTypedWordThatUpperCasesToTheName) {
  const std::vector<TypedWord> words = {{"words.txt", "words.txt"}, {"lists\\caf\x82", "lists/caf\xC3\xA9"}};
  const TypedWord* first = MatchTypedWord(words, "WORDS.TXT");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Host, "words.txt");
  const TypedWord* second = MatchTypedWord(words, "LISTS\\CAF\x90");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Host, "lists/caf\xC3\xA9");
  // Only the typed word is upper-cased before comparing, so a name still in small letters matches
  // nothing, not even its own spelling.
  EXPECT_EQ(MatchTypedWord(words, "words.txt"), nullptr);
  EXPECT_EQ(MatchTypedWord(words, "WORDS.TX"), nullptr);
}

class FindHostPathTest : public ::testing::Test {
 protected:
  void Put(const fs::path& relative) const {
    fs::create_directories((folder / relative).parent_path());
    std::ofstream(folder / relative) << "x";
  }
  // Only the separators change here. Once the caller upper-cases the result, the scratch folder's
  // own path may differ in case too, so the lookup has to resolve it from the root down.
  std::string Dos(const std::string& relative) const {
    std::string name = folder.string() + "/" + relative;
    for (char& c : name) {
      if (c == '/') c = '\\';
    }
    return name;
  }
  std::string Host(const std::string& relative) const { return folder.string() + "/" + relative; }

  // Must stay above folder: members are initialised in the order declared, and folder copies its
  // path.
  ScratchFolder scratch{"dos-names"};
  fs::path folder = scratch.Path;
};

struct FindCase {
  const char* Title;
  std::vector<std::string> Files;
  std::vector<TypedWord> Words;  // relative; the folder is put in front
  std::string Name;              // relative DOS name
  std::string Found;             // relative host path
};

TEST_F(FindHostPathTest, FindsTheFileTheUserMeant) {
  // In the byte order row "Words" wins because 'W' (0x57) sorts before 'w' (0x77). The rows with
  // names differing only in case need a file system that keeps them apart.
  const std::vector<FindCase> cases = {
      {"typed spelling exists", {"words.txt", "WORDS.TXT"}, {{"words.txt", "words.txt"}}, "WORDS.TXT", "words.txt"},
      {"name as given exists", {"WORDS.TXT"}, {}, "WORDS.TXT", "WORDS.TXT"},
      {"only another case exists", {"Words.Txt"}, {}, "WORDS.TXT", "Words.Txt"},
      {"typed spelling missing, other case found",
       {"Words.txt"},
       {{"words.txt", "words.txt"}},
       "WORDS.TXT",
       "Words.txt"},
      {"first in byte order", {"wordS", "Words", "wORDS"}, {}, "WORDS", "Words"},
      {"new file takes the typed spelling", {}, {{"words5", "words5"}}, "WORDS5", "words5"},
      {"new file without a typed word", {}, {}, "WORDS5", "WORDS5"},
      {"folders differ in case too", {"Lists/Sub/w5"}, {}, "LISTS\\SUB\\W5", "Lists/Sub/w5"},
      {"accented names", {"caf\xC3\xA9"}, {}, "CAF\x90", "caf\xC3\xA9"},
      {"new file in a folder of another case", {"Lists/x"}, {}, "LISTS\\NEW", "Lists/NEW"},
  };
  for (const auto& c : cases) {
    // A file left from an earlier row could win: WORDS.TXT from the second would be found as
    // spelled in the third, which expects Words.Txt.
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& file : c.Files) Put(file);
    std::vector<TypedWord> words;
    // Words are matched over their full length, so both spellings need the folder in front.
    for (const auto& word : c.Words) words.push_back({Dos(word.Dos), Host(word.Host)});
    // The converter hands over the whole name upper-cased, its folders included.
    EXPECT_EQ(FindHostPath(UpperDosName(Dos(c.Name)), words), Host(c.Found)) << c.Title;
  }
}

TEST(Cp437Test, EveryByteTravelsThroughUtf8AndBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  std::string back;
  ASSERT_TRUE(Utf8ToCp437(Cp437ToUtf8(all), back));
  EXPECT_EQ(back, all);
  // Fails if two of these bytes share a code point, since the way back can give only one of them.
  // Byte 0 is covered by the string above alone.
  for (int b = 1; b < 256; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode[b]), b) << b;
}

TEST(Cp437Test, KnownGlyphs) {
  const std::vector<std::pair<int, char32_t>> cases = {{0x01, 0x263A}, {0x10, 0x25BA}, {0x7F, 0x2302}, {0x80, 0x00C7},
                                                       {0x82, 0x00E9}, {0x9E, 0x20A7}, {0xB3, 0x2502}, {0xC0, 0x2514},
                                                       {0xC4, 0x2500}, {0xDA, 0x250C}, {0xE1, 0x00DF}, {0xFF, 0x00A0}};
  for (const auto& [byte, code] : cases) EXPECT_EQ(Cp437ToUnicode[byte], code) << byte;
  // Starts with text in it so that a failed conversion that touched its output would show.
  std::string target = "kept";
  EXPECT_FALSE(Utf8ToCp437("\xE2\x82\xAC", target));  // the euro sign is not in the code page
  EXPECT_FALSE(Utf8ToCp437("\xC3", target));          // a cut sequence
  EXPECT_EQ(target, "kept");
}

}  // namespace
