#include "host/win32/terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Win32Console, ARowBecomesTheScreensGlyphsAndAttributes) {
  HostVideo video;
  video.Cells[0] = VideoCell{1, 0x1E};      // a smiling face, yellow on blue
  video.Cells[1] = VideoCell{0, 0x07};      // code 0 shows nothing
  video.Cells[2] = VideoCell{0xCD, 0x4F};   // a double line, white on red
  video.Cells[79] = VideoCell{'Z', 0x8A};   // blinking bit kept: the console's bright background
  video.Cells[80] = VideoCell{0x10, 0x02};  // row 2 starts with a triangle
  struct Case {
    const char* what;
    int Row;
    int Width;
    std::vector<ConsoleCell> Want;  // the first cells, then the last
  };
  const std::vector<Case> cases = {
      {"row 1 in an 80-column console", 1, 80, {{L'\x263A', 0x1E}, {L' ', 0x07}, {L'\x2550', 0x4F}, {L'Z', 0x8A}}},
      {"row 1 in a wider console: blanks beyond",
       1,
       100,
       {{L'\x263A', 0x1E}, {L' ', 0x07}, {L'\x2550', 0x4F}, {L' ', 0x07}}},
      {"row 2", 2, 80, {{L'\x25BA', 0x02}, {L' ', 0x07}, {L' ', 0x07}, {L' ', 0x07}}},
  };
  for (const Case& c : cases) {
    const std::vector<ConsoleCell> row = ConsoleRow(video, c.Row, c.Width);
    ASSERT_EQ(row.size(), static_cast<size_t>(c.Width)) << c.what;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(row[i].Glyph, c.Want[i].Glyph) << c.what << " cell " << i;
      EXPECT_EQ(row[i].Attribute, c.Want[i].Attribute) << c.what << " cell " << i;
    }
    EXPECT_EQ(row.back().Glyph, c.Want[3].Glyph) << c.what;
    EXPECT_EQ(row.back().Attribute, c.Want[3].Attribute) << c.what;
  }
  EXPECT_EQ(ConsoleRow(video, 1, 79).back().Glyph, L' ') << "cut at a narrower width";
  EXPECT_EQ(ConsoleRow(video, 26, 80).front().Glyph, L' ') << "outside the store";
}

}  // namespace
