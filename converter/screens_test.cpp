/*
 * Paints the converter's header, usage, conversion and result screens into an in-memory store of
 * 80-column rows and compares them cell by cell with the rows expected. The fixture links the
 * store, the video state and the conversion, and fills the store with a marker so that an
 * uncleared cell shows up. Each screen test sets the conversion's fields, calls the painting
 * functions and hands ExpectScreen a list of numbered rows, built by adding to the common header.
 * Texts stay in the store's single-byte characters, so box-drawing glyphs appear as raw byte
 * values.
 */
#include "converter/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/video.h"
#include "host/host_video.h"
#include "wordlist/conversion.h"

namespace {

// A full row of the double horizontal line, one byte per column.
const std::string Rule(80, '\xCD');

// GoogleTest builds a new fixture for every test, so nothing carries over between tests; cases
// looped inside one test do share it. The members point at one another, conversion to video and
// video to host, so the order of declaration lets each outlive the one that points to it.
struct ScreenFixture : ::testing::Test {
  HostVideo host;
  VideoState video;
  Conversion conversion;

  ScreenFixture() {
    video.Host = &host;
    conversion.Video = &video;
    // The tests also expect texts for 53 and 75, which the fixture does not set: those must
    // already be in a new Conversion.
    conversion.ErrorMessages[255] = "Input/output file specifications missing or invalid...";
    // Whatever stood on the screen before; only row 25 may keep it.
    for (VideoCell& cell : host.Cells) {
      // Both halves of the marker differ from a cleared cell, which is a blank with attribute 7,
      // so a cell that was skipped fails on its character and on its attribute.
      cell = VideoCell{'#', 0x4E};
    }
  }

  // Takes a row number from 1, as the screens count them: row 25 starts at cell 24 * 80 = 1920.
  // The text is always 80 characters long, trailing blanks included, so expected texts must be
  // padded before comparing.
  std::string Row(int row) const {
    std::string text;
    for (int column = 0; column < 80; ++column) {
      text += static_cast<char>(host.Cells[static_cast<size_t>((row - 1) * 80 + column)].Character);
    }
    return text;
  }

  // Compares rows 1 to 24 with the rows given (blank where none is given, each padded to
  // 80 columns), checks their attributes are those clearing left, and that row 25 is untouched.
  void ExpectScreen(const std::vector<std::pair<int, std::string>>& rows) const {
    // Row numbers index this vector directly, so they must lie between 1 and 25. When a row is
    // listed twice the later entry wins, and an entry for row 25 would be ignored, since the loop
    // below stops at 24.
    std::vector<std::string> expected(25, std::string(80, ' '));
    for (const auto& [row, text] : rows) {
      // Keeps 80 - text.size() from wrapping round, as it is unsigned. A failed ASSERT returns
      // from this method only; the calling test goes on.
      ASSERT_LE(text.size(), 80u) << "row " << row;
      expected[static_cast<size_t>(row - 1)] = text + std::string(80 - text.size(), ' ');
    }
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(Row(row), expected[static_cast<size_t>(row - 1)]) << "row " << row;
    }
    // ASSERT rather than EXPECT, so that a wrong attribute is reported once and not for up to 1920
    // cells.
    for (int cell = 0; cell < 24 * 80; ++cell) {
      ASSERT_EQ(host.Cells[static_cast<size_t>(cell)].Attribute, 7) << "cell " << cell;
    }
    // All 80 characters of row 25 are compared, but the attribute only of its first cell.
    EXPECT_EQ(Row(25), std::string(80, '#'));
    EXPECT_EQ(host.Cells[24 * 80].Attribute, 0x4E);
  }
};

// Row 4 adds up to 25 + 28 + 25 = 78 columns, the same width as the banner above it. ExpectScreen
// pads both to 80.
std::vector<std::pair<int, std::string>> Header() {
  return {
      {2, Rule},
      {3, std::string(BannerText)},
      {4, std::string(25, ' ') + "LEXPAK.EXE 5.00 - 02/01/1992" + std::string(25, ' ')},
      {5, Rule},
  };
}

// Takes the first list by value, so the caller's list is left alone and calls can be nested to
// build a screen in layers.
std::vector<std::pair<int, std::string>> With(std::vector<std::pair<int, std::string>> rows,
                                              const std::vector<std::pair<int, std::string>>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// Puts the contact lines on consecutive rows from firstRow on; the usage screen starts them at row
// 9, the result screen at row 16.
std::vector<std::pair<int, std::string>> Contact(int firstRow) {
  std::vector<std::pair<int, std::string>> rows;
  for (const std::string_view line : ContactBlock) {
    rows.emplace_back(firstRow++, std::string(line));
  }
  return rows;
}

TEST(ScreensConstants, BannerIdentityAndContactLinesAreWhatTheScreensNeed) {
  EXPECT_EQ(BannerText.size(), 78u);
  EXPECT_EQ(ProgramIdLine, "LEXPAK.EXE 5.00 - 02/01/1992");
  for (const std::string_view line : ContactBlock) {
    EXPECT_FALSE(line.empty());
    // A longer line would not fit its row, and ExpectScreen would reject it.
    EXPECT_LE(line.size(), 80u);
  }
  EXPECT_NE(ContactBlock[0].find("ORBELAN"), std::string_view::npos);
}

TEST_F(ScreenFixture, HeaderClearsRowsOneTo24AndPaintsRowsTwoToFive) {
  // Starts the cursor away from the corner and hidden, so the checks below prove that the header
  // moves it to row 1, column 1 without showing it again.
  MoveCursor(host, 17, 33);
  HideCursor(host);
  PaintHeader(conversion);
  ExpectScreen(Header());
  EXPECT_EQ(Row(4).substr(25, 28), ProgramIdLine);
  EXPECT_EQ(host.CursorRow, 1);
  EXPECT_EQ(host.CursorColumn, 1);
  EXPECT_FALSE(host.CursorVisible);
}

TEST_F(ScreenFixture, UsageScreen) {
  conversion.ConvertMode = ConvertDirection::Usage;
  // No PaintHeader call comes first: the marker must be gone and the header there through
  // ShowUsage alone.
  ShowUsage(conversion);
  ExpectScreen(With(With(Header(), {{6, "LEXPAK.EXE filename1 filename2 [/[*|{a...z}]]"}, {14, Rule}}), Contact(9)));
}

// One failed run and its result screen. The mode is a plain number cast to ConvertDirection: 1
// gives the ASCII to GRIDLEX heading, 2 the reverse. The current name is the one the message on
// row 11 mentions, which may be the input or the output.
struct ResultCase {
  const char* what;
  int16_t mode;
  std::string input;
  std::string output;
  std::string filter;
  std::string current;
  int16_t error;
  std::vector<std::pair<int, std::string>> rows;  // rows 7 to 13
};

TEST_F(ScreenFixture, ResultScreens) {
  // Exactly 80 characters, so it would fill a row by itself. On row 9 "  LIST5" takes 7 columns
  // and leaves 73: 43 from the start, 3 dots and the last 27, which are the backslash and the
  // file's own name. On row 11 the message's 18 fixed characters leave 62: 32 + 3 + 27.
  const std::string longName = "C:\\WORD LISTS\\FROM THE OLD MACHINE\\SORTED AND CHECKED\\ALL THE ENGLISH WORDS2.TXT";
  ASSERT_EQ(longName.size(), 80u);
  // Row 9 is the input, two blanks, the output and two blanks, followed when unpacking by a slash
  // and the filter. With both names empty that leaves four blanks, or four blanks and the slash.
  const std::vector<ResultCase> cases = {
      {"names missing, packing",
       1,
       "",
       "",
       "",
       "",
       255,
       {{7, "ASCII to GRIDLEX conversion failed..."},
        {9, "    "},
        {11, "Input/output file specifications missing or invalid..."},
        {13, "???  255  ???"}}},
      {"names missing, unpacking",
       2,
       "",
       "",
       "",
       "",
       255,
       {{7, "GRIDLEX to ASCII conversion failed..."},
        {9, "    /"},
        {11, "Input/output file specifications missing or invalid..."},
        {13, "???  255  ???"}}},
      {"unpacking with a filter",
       2,
       "WORDS5",
       "OUT.TXT",
       "B",
       "OUT.TXT",
       75,
       {{7, "GRIDLEX to ASCII conversion failed..."},
        {9, "WORDS5  OUT.TXT  /B"},
        {11, "File OUT.TXT access error..."},
        {13, "???  75  ???"}}},
      // The long name never runs on into rows 10 and 12: it is shortened in the middle, on row 9
      // to the room the other name leaves it, in the message to the room the message leaves.
      {"a long name is shortened",
       1,
       longName,
       "LIST5",
       "",
       longName,
       53,
       {{7, "ASCII to GRIDLEX conversion failed..."},
        {9, longName.substr(0, 43) + "..." + longName.substr(53) + "  LIST5"},
        {11, "File " + longName.substr(0, 32) + "..." + longName.substr(53) + " not found..."},
        {13, "???  53  ???"}}},
      // Element 0 speaks for numbers without a message of their own; no device is ever named.
      {"a negative number, with the device token",
       1,
       "A",
       "B5",
       "",
       "B5",
       -3,
       {{7, "ASCII to GRIDLEX conversion failed..."},
        {9, "A  B5  "},
        {11, "Device [] of B5 failed with -3..."},
        {13, "???  -3  ???"}}},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one store, so the marker is put back to make each case prove its own
    // clearing.
    for (VideoCell& cell : host.Cells) {
      cell = VideoCell{'#', 0x4E};
    }
    conversion.ConvertMode = static_cast<ConvertDirection>(c.mode);
    conversion.InputName = c.input;
    conversion.OutputName = c.output;
    conversion.LetterFilter = c.filter;
    conversion.CurrentFileName = c.current;
    conversion.ErrorNumber = c.error;
    // In this template $DE$ becomes nothing, $FI$ the current name and $ER$ the number, giving
    // "Device [] of B5 failed with -3...". Other cases empty the element again so the template
    // cannot reach them.
    conversion.ErrorMessages[0] = c.error < 0 ? "Device [$DE$] of $FI$ failed with $ER$..." : "";
    ShowResult(conversion);
    auto rows = With(With(Header(), c.rows), Contact(16));
    rows.emplace_back(22, "Contact ORBELAN for assistance...");
    rows.emplace_back(23, Rule);
    ExpectScreen(rows);
  }
}

// Painted by the writer alone, the information lines show how a text that does not fit runs on
// into the next row, as the screens never let a row of theirs do.
TEST_F(ScreenFixture, InformationLinesOfBothModes) {
  struct InfoCase {
    const char* what;
    std::string row8;
    std::string row9;
    std::vector<std::pair<int, std::string>> rows;
  };
  // With the 3 characters before it the name ends exactly at column 80, so whatever follows starts
  // at column 1 of the next row.
  const std::string name77(77, 'N');
  const std::vector<InfoCase> cases = {
      {"packing",
       "\xDA\xC4 WORDS.TXT  ",
       "\xC0\xC4\x10WORDS5",
       {{8, "\xDA\xC4 WORDS.TXT  "}, {9, "\xC0\xC4\x10WORDS5"}}},
      {"unpacking, empty filter",
       "\xDA\xC4 WORDS5  /",
       "\xC0\xC4\x10OUT.TXT",
       {{8, "\xDA\xC4 WORDS5  /"}, {9, "\xC0\xC4\x10OUT.TXT"}}},
      {"unpacking, a long name",
       "\xDA\xC4 " + name77 + "  /B",
       "\xC0\xC4\x10W5",
       {{8, "\xDA\xC4 " + name77}, {9, "\xC0\xC4\x10W5"}}},
      {"packing, a long output name",
       "\xDA\xC4 A  ",
       "\xC0\xC4\x10" + name77 + "LIST9",
       {{8, "\xDA\xC4 A  "}, {9, "\xC0\xC4\x10" + name77}, {10, "LIST9"}}},
  };
  for (const InfoCase& c : cases) {
    SCOPED_TRACE(c.what);
    PaintHeader(conversion);
    // Row 8 must be printed before row 9: the long name's "  /B" spills into columns 1 to 4 of row
    // 9, and the five characters printed there next cover it.
    VideoPrint(video, c.row8, 8, 1, -1);
    VideoPrint(video, c.row9, 9, 1, -1);
    VideoPrint(video, "[12345]   ", 12, 1, -1);
    ExpectScreen(With(With(Header(), c.rows), {{12, "[12345]"}}));
  }
  // The row-8 line of the long name ran past column 80; what reached row 9 was painted over.
  EXPECT_EQ(Row(9).substr(0, 3), "\xC0\xC4\x10");
}

// A set of word files stands where the one GRIDLEX name stood: the stem and its lengths.
TEST_F(ScreenFixture, ASetShowsItsStemAndLengthsInPlaceOfTheGridlexName) {
  struct SetCase {
    const char* what;
    ConvertDirection mode;
    std::vector<int16_t> lengths;
    std::string filter;
    std::string row8, row9, resultRow9;
  };
  // Three or more neighbouring lengths are shown as a range, so 3, 5, 7, 8, 9 becomes {3,5,7-9}.
  // The braces follow the GRIDLEX name: the output when packing, the input when unpacking.
  const std::vector<SetCase> cases = {
      {"packing 3 to 15",
       ConvertDirection::Pack,
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       "",
       "\xDA\xC4 LIST.TXT  ",
       "\xC0\xC4\x10WORDS{3-15}",
       "LIST.TXT  WORDS{3-15}  "},
      {"packing items and a range",
       ConvertDirection::Pack,
       {3, 5, 7, 8, 9},
       "",
       "\xDA\xC4 LIST.TXT  ",
       "\xC0\xC4\x10WORDS{3,5,7-9}",
       "LIST.TXT  WORDS{3,5,7-9}  "},
      {"unpacking one length",
       ConvertDirection::Unpack,
       {4},
       "B",
       "\xDA\xC4 WORDS{4}  /B",
       "\xC0\xC4\x10LIST.TXT",
       "WORDS{4}  LIST.TXT  /B"},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.what);
    conversion.ConvertMode = c.mode;
    conversion.Options.Lengths = c.lengths;
    conversion.InputName = c.mode == ConvertDirection::Pack ? "LIST.TXT" : "WORDS";
    conversion.OutputName = c.mode == ConvertDirection::Pack ? "WORDS" : "LIST.TXT";
    conversion.LetterFilter = c.filter;
    PaintHeader(conversion);
    ShowInformationLines(conversion);
    ExpectScreen(With(Header(), {{8, c.row8}, {9, c.row9}}));

    // The message names the member that failed.
    conversion.ErrorNumber = 75;
    // The lengths are still set here, yet the message must show this name as it is, without
    // braces.
    conversion.CurrentFileName = "WORDS5";
    ShowResult(conversion);
    EXPECT_EQ(Row(9), c.resultRow9 + std::string(80 - c.resultRow9.size(), ' '));
    // Compares the first 26 characters only, which end one dot before the message does.
    EXPECT_EQ(Row(11).substr(0, 26), "File WORDS5 access error..");
  }
}

// A name that does not fit its row is shortened in the middle, keeping its start and the file's
// own name; the row's fixed parts, the filter and a set's braces stay whole, and no row runs
// past column 80 into the next.
TEST_F(ScreenFixture, NamesThatDoNotFitAreShortenedAndNoRowWraps) {
  const std::string folder = "C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SORTED AND CHECKED BY HAND\\FINALVERSION";
  ASSERT_EQ(folder.size(), 83u);
  // Has no folder part, so the cut falls in the middle. Row 9 of the conversion screen has 80 - 3
  // = 77 columns for it: 37 + 3 dots + 37.
  const std::string name300 = std::string(299, 'W') + "5";
  // After the 3 leading characters it ends at column 79, so only one of the two blanks after it
  // fits. On the result screen 76 + 2 + 2 fills the row exactly.
  const std::string name76(76, 'N');
  struct ShortCase {
    const char* what;
    ConvertDirection mode;
    std::string input, output, filter;
    std::vector<int16_t> lengths;
    int16_t error;
    std::string current;
    std::string row8, row9;      // the conversion screen
    std::string result9, row11;  // the result screen
  };
  // When the room left does not halve evenly, the end gets the extra character. For the set on the
  // result screen, "LIST.TXT  " and "{3-15}" take 16 columns and leave 64, so the stem shows 30 +
  // 3 dots + 31.
  const std::vector<ShortCase> cases = {
      {"an input in a long folder",
       ConvertDirection::Pack,
       folder + "\\ENGLISH.TXT",
       "LIST5",
       "",
       {},
       53,
       folder + "\\ENGLISH.TXT",
       "\xDA\xC4 C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SORTED AND CHECKED...\\ENGLISH.TXT",
       "\xC0\xC4\x10LIST5",
       "C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SORTED AND CHE...\\ENGLISH.TXT  LIST5",
       "File C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SOR...\\ENGLISH.TXT not found..."},
      {"an output of 300 characters, the message's name shortened alone",
       ConvertDirection::Pack,
       "WORDS.TXT",
       name300,
       "",
       {},
       75,
       name300,
       "\xDA\xC4 WORDS.TXT  ",
       "\xC0\xC4\x10" + std::string(37, 'W') + "..." + name300.substr(300 - 37),
       "WORDS.TXT  " + std::string(33, 'W') + "..." + name300.substr(300 - 33),
       "File " + std::string(28, 'W') + "..." + name300.substr(300 - 28) + " access error..."},
      {"unpacking with a filter, which stays whole",
       ConvertDirection::Unpack,
       folder + "\\ENGLISH5",
       "OUT.TXT",
       "B",
       {},
       75,
       "OUT.TXT",
       "\xDA\xC4 C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SORTED AND CHECKE...\\ENGLISH5  /B",
       "\xC0\xC4\x10OUT.TXT",
       "C:\\PROJECTS\\WORD LISTS FROM THE OLD MACHINE\\SORTED AND ...\\ENGLISH5  OUT.TXT  /B",
       "File OUT.TXT access error..."},
      {"a set's stem, its braces whole",
       ConvertDirection::Pack,
       "LIST.TXT",
       std::string(100, 'W'),
       "",
       {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
       75,
       "LIST.TXT",
       "\xDA\xC4 LIST.TXT  ",
       "\xC0\xC4\x10" + std::string(34, 'W') + "..." + std::string(34, 'W') + "{3-15}",
       "LIST.TXT  " + std::string(30, 'W') + "..." + std::string(31, 'W') + "{3-15}",
       "File LIST.TXT access error..."},
      // Blanks at a row's end paint nothing: a name that fits but for them shows whole.
      {"a name that fits but for the blanks after it",
       ConvertDirection::Pack,
       name76,
       "A5",
       "",
       {},
       75,
       "A5",
       "\xDA\xC4 " + name76 + " ",
       "\xC0\xC4\x10"
       "A5",
       name76 + "  A5",
       "File A5 access error..."},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    conversion.ConvertMode = c.mode;
    conversion.InputName = c.input;
    conversion.OutputName = c.output;
    conversion.LetterFilter = c.filter;
    // Assigned in every case, also when empty, or the set's braces would carry over into the case
    // after it.
    conversion.Options.Lengths = c.lengths;
    PaintHeader(conversion);
    ShowInformationLines(conversion);
    ExpectScreen(With(Header(), {{8, c.row8}, {9, c.row9}}));

    conversion.ErrorNumber = c.error;
    conversion.CurrentFileName = c.current;
    // Painted straight over the conversion screen, so row 8 must come out blank: it is not among
    // the rows listed below.
    ShowResult(conversion);
    auto rows = With(With(Header(), {{7, c.mode == ConvertDirection::Pack ? "ASCII to GRIDLEX conversion failed..."
                                                                          : "GRIDLEX to ASCII conversion failed..."},
                                     {9, c.result9},
                                     {11, c.row11},
                                     {13, "???  " + std::to_string(c.error) + "  ???"}}),
                     Contact(16));
    rows.emplace_back(22, "Contact ORBELAN for assistance...");
    rows.emplace_back(23, Rule);
    ExpectScreen(rows);
  }
}

}  // namespace
