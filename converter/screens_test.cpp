#include "converter/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/video.h"
#include "host/host_video.h"

namespace {

const std::string Rule(80, '\xCD');

struct ScreenFixture : ::testing::Test {
  HostVideo host;
  VideoState video;
  Conversion conversion;

  ScreenFixture() {
    video.Host = &host;
    conversion.Video = &video;
    conversion.ErrorMessages[255] = "Input/output file specifications missing or invalid...";
    // Whatever stood on the screen before; only row 25 may keep it.
    for (VideoCell& cell : host.Cells) {
      cell = VideoCell{'#', 0x4E};
    }
  }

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
    std::vector<std::string> expected(25, std::string(80, ' '));
    for (const auto& [row, text] : rows) {
      ASSERT_LE(text.size(), 80u) << "row " << row;
      expected[static_cast<size_t>(row - 1)] = text + std::string(80 - text.size(), ' ');
    }
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(Row(row), expected[static_cast<size_t>(row - 1)]) << "row " << row;
    }
    for (int cell = 0; cell < 24 * 80; ++cell) {
      ASSERT_EQ(host.Cells[static_cast<size_t>(cell)].Attribute, 7) << "cell " << cell;
    }
    EXPECT_EQ(Row(25), std::string(80, '#'));
    EXPECT_EQ(host.Cells[24 * 80].Attribute, 0x4E);
  }
};

std::vector<std::pair<int, std::string>> Header() {
  return {
      {2, Rule},
      {3, std::string(BannerText)},
      {4, std::string(25, ' ') + "LEXPAK.EXE 5.00 - 02/01/1992" + std::string(25, ' ')},
      {5, Rule},
  };
}

std::vector<std::pair<int, std::string>> With(std::vector<std::pair<int, std::string>> rows,
                                              const std::vector<std::pair<int, std::string>>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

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
    EXPECT_LE(line.size(), 80u);
  }
  EXPECT_NE(ContactBlock[0].find("ORBELAN"), std::string_view::npos);
}

TEST_F(ScreenFixture, HeaderClearsRowsOneTo24AndPaintsRowsTwoToFive) {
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
  ShowUsage(conversion);
  ExpectScreen(With(With(Header(), {{6, "LEXPAK.EXE filename1 filename2 [/[*|{a...z}]]"}, {14, Rule}}), Contact(9)));
}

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
  const std::string longName = "C:\\WORD LISTS\\FROM THE OLD MACHINE\\SORTED AND CHECKED\\ALL THE ENGLISH WORDS2.TXT";
  ASSERT_EQ(longName.size(), 80u);
  const std::string message = "File " + longName + " not found...";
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
      // The long name runs on into rows 10 and 12, which no other line of the screen uses.
      {"a long name wraps",
       1,
       longName,
       "LIST5",
       "",
       longName,
       53,
       {{7, "ASCII to GRIDLEX conversion failed..."},
        {9, longName},
        {10, "  LIST5  "},
        {11, message.substr(0, 80)},
        {12, message.substr(80)},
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
    for (VideoCell& cell : host.Cells) {
      cell = VideoCell{'#', 0x4E};
    }
    conversion.ConvertMode = static_cast<ConvertDirection>(c.mode);
    conversion.InputName = c.input;
    conversion.OutputName = c.output;
    conversion.LetterFilter = c.filter;
    conversion.CurrentFileName = c.current;
    conversion.ErrorNumber = c.error;
    conversion.ErrorMessages[0] = c.error < 0 ? "Device [$DE$] of $FI$ failed with $ER$..." : "";
    ShowResult(conversion);
    auto rows = With(With(Header(), c.rows), Contact(16));
    rows.emplace_back(22, "Contact ORBELAN for assistance...");
    rows.emplace_back(23, Rule);
    ExpectScreen(rows);
  }
}

// The driver paints the information lines; painted the same way here, they show how a
// name that does not fit runs on into the next row.
TEST_F(ScreenFixture, InformationLinesOfBothModes) {
  struct InfoCase {
    const char* what;
    std::string row8;
    std::string row9;
    std::vector<std::pair<int, std::string>> rows;
  };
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
    conversion.CurrentFileName = "WORDS5";
    ShowResult(conversion);
    EXPECT_EQ(Row(9), c.resultRow9 + std::string(80 - c.resultRow9.size(), ' '));
    EXPECT_EQ(Row(11).substr(0, 26), "File WORDS5 access error..");
  }
}

}  // namespace
