/*
 * Checks the shortening of names against fixed strings and against lengths worked out for a sweep
 * of widths. Tables of cases give each input with its width and the exact text expected, and a
 * phrase that names the case when a check fails. The sweep adds what the tables leave out, the
 * widths from 0 to past the name's length, and the cases for pairs check how the width is divided.
 */
#include "converter/screen_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A folder of 83 characters, as a user's deep tree gives one.
const std::string LongFolder = "C:\\" + std::string(40, 'A') + "\\" + std::string(39, 'B');

TEST(ShortenName, KeepsTheStartAndTheFilesOwnName) {
  struct Case {
    const char* what;
    std::string name;
    size_t width;
    std::string shown;
  };
  // Widths 16 and 15 stand on either side of a limit: 16 less the dots leaves 13, just the 12
  // characters of LONGNAME.TXT and its backslash, while 15 leaves 12 and the backslash goes.
  const std::vector<Case> cases = {
      {"a name that fits stays as it is", "C:\\WORDS\\LIST.TXT", 17, "C:\\WORDS\\LIST.TXT"},
      {"an empty name", "", 0, ""},
      {"the last part whole with its backslash", LongFolder + "\\FINAL-VERSION.TXT", 40,
       "C:\\" + std::string(16, 'A') + "...\\FINAL-VERSION.TXT"},
      {"the last part fills the room beside the dots", "C:\\FOLDER\\LONGNAME.TXT", 16, "...\\LONGNAME.TXT"},
      {"the last part fits only without its backslash", "C:\\FOLDER\\LONGNAME.TXT", 15, "...LONGNAME.TXT"},
      {"a last part too long: start and end share, the end the odd column", "C:\\" + std::string(300, 'N') + "5", 20,
       "C:\\NNNNN...NNNNNNNN5"},
      {"no backslash at all", std::string(150, 'W') + "ORDS5", 11, "WWWW...RDS5"},
      {"a name one character too long", "ABCDEFGHIJ", 9, "ABC...HIJ"},
      {"room for the dots and one character", "ABCDEFGHIJ", 4, "...J"},
      {"no room even for the dots", "ABCDEFGHIJ", 3, "ABC"},
      {"no room at all", "ABCDEFGHIJ", 0, ""},
      {"a name ending in a backslash", "C:\\" + std::string(30, 'F') + "\\", 10, "C:\\FFF...\\"},
  };
  for (const Case& c : cases) {
    const std::string shown = ShortenName(c.name, c.width);
    EXPECT_EQ(shown, c.shown) << c.what;
    EXPECT_LE(shown.size(), c.width) << c.what;
  }
}

TEST(ShortenName, NeverLongerThanItsRoomAndKeepsTheLastPartWheneverItFits) {
  const std::string name = LongFolder + "\\WORDS5";
  // The name has 90 characters, so the sweep ends at 91, one past the width where it first fits
  // whole.
  for (size_t width = 0; width <= name.size() + 1; ++width) {
    const std::string shown = ShortenName(name, width);
    EXPECT_EQ(shown.size(), std::min(width, name.size())) << width;
    // 3 for the dots and 7 for "\WORDS5"; at the name's full width there are no dots to look for.
    if (width >= 3 + 7 && width < name.size()) {
      EXPECT_TRUE(shown.ends_with("...\\WORDS5")) << width << ": " << shown;
    }
  }
}

TEST(ShortenNamePair, TheNamesShareTheRoomAndAShortOneGivesWhatItLeaves) {
  struct Case {
    const char* what;
    std::string first;
    std::string second;
    size_t width;
    std::string shownFirst;
    std::string shownSecond;
  };
  const std::string longFirst = "C:\\" + std::string(60, 'I') + "\\LIST.TXT";  // 72 characters
  const std::string longSecond = "D:\\" + std::string(60, 'O') + "\\WORDS5";   // 70 characters
  // With 41 columns the first gets 20 and the second 21; less the dots and the 9 characters of
  // "\LIST.TXT" the first keeps 8 of its start, and the second, less 3 and 7, keeps 11.
  const std::vector<Case> cases = {
      {"both fit", "LIST.TXT", "WORDS5", 76, "LIST.TXT", "WORDS5"},
      {"a short first gives its rest to the second", "LIST.TXT", longSecond, 40, "LIST.TXT",
       "D:\\" + std::string(19, 'O') + "...\\WORDS5"},
      {"a short second gives its rest to the first", longFirst, "WORDS5", 40,
       "C:\\" + std::string(19, 'I') + "...\\LIST.TXT", "WORDS5"},
      {"both long: half each, the second the odd column", longFirst, longSecond, 41,
       "C:\\" + std::string(5, 'I') + "...\\LIST.TXT", "D:\\" + std::string(8, 'O') + "...\\WORDS5"},
      {"both empty", "", "", 10, "", ""},
      {"a name exactly its half", std::string(20, 'A'), longSecond, 40, std::string(20, 'A'),
       "D:\\" + std::string(7, 'O') + "...\\WORDS5"},
  };
  for (const Case& c : cases) {
    const NamePair shown = ShortenNamePair(c.first, c.second, c.width);
    EXPECT_EQ(shown.First, c.shownFirst) << c.what;
    EXPECT_EQ(shown.Second, c.shownSecond) << c.what;
    EXPECT_LE(shown.First.size() + shown.Second.size(), c.width) << c.what;
  }
}

}  // namespace
