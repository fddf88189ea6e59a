/*
 * Checks the store's starting state, row clearing, the cursor and the BIOS answers, each on a
 * fresh HostVideo whose presenter stays Off, so nothing is drawn. Scribble fills the cells with a
 * value that differs from a blank in both character and attribute, so a cell wrongly cleared or
 * wrongly kept shows up.
 */
#include "host/host_video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void Scribble(HostVideo& video) {
  for (VideoCell& cell : video.Cells) {
    cell = VideoCell{'#', 0x4E};
  }
}

TEST(HostVideoStore, StartsBlankInLightGreyWithAVisibleCursorAtTheTop) {
  const HostVideo video;
  for (const VideoCell& cell : video.Cells) {
    ASSERT_EQ(cell.Character, ' ');
    ASSERT_EQ(cell.Attribute, 7);
  }
  EXPECT_EQ(HostVideo::Columns, 80);
  EXPECT_EQ(video.CursorRow, 1);
  EXPECT_EQ(video.CursorColumn, 1);
  EXPECT_TRUE(video.CursorVisible);
}

TEST(HostVideoClearRows, BlanksExactlyTheRowsInsideTheStore) {
  struct ClearCase {
    int16_t first;
    int16_t last;
    int clearedFirst;  // 1-based rows that end up blank; none when clearedFirst > clearedLast
    int clearedLast;
  };
  // The last three cases are a reversed range and ranges wholly above and below the store; their
  // expected 1..0 matches no row, so every cell must keep its scribble.
  const std::vector<ClearCase> cases = {
      {1, 24, 1, 24}, {3, 3, 3, 3}, {0, 30, 1, 25}, {25, 25, 25, 25}, {5, 3, 1, 0}, {-4, 0, 1, 0}, {26, 40, 1, 0},
  };
  for (const ClearCase& c : cases) {
    HostVideo video;
    Scribble(video);
    ClearRows(video, c.first, c.last);
    for (int row = 1; row <= HostVideo::Rows; ++row) {
      const bool cleared = row >= c.clearedFirst && row <= c.clearedLast;
      for (int column = 1; column <= HostVideo::Columns; ++column) {
        const VideoCell& cell = video.Cells[static_cast<size_t>((row - 1) * 80 + column - 1)];
        ASSERT_EQ(cell.Character, cleared ? ' ' : '#') << c.first << ".." << c.last << " row " << row;
        ASSERT_EQ(cell.Attribute, cleared ? 7 : 0x4E) << c.first << ".." << c.last << " row " << row;
      }
    }
  }
}

TEST(HostVideoCursor, HideMoveShowChangeOnlyTheCursor) {
  HostVideo video;
  Scribble(video);
  HideCursor(video);
  MoveCursor(video, 24, 1);
  EXPECT_FALSE(video.CursorVisible);
  EXPECT_EQ(video.CursorRow, 24);
  EXPECT_EQ(video.CursorColumn, 1);
  ShowCursor(video);
  EXPECT_TRUE(video.CursorVisible);
  EXPECT_EQ(video.Cells[0].Character, '#');
}

TEST(HostVideoBiosServices, AMissingServiceLeavesTheRegistersAlone) {
  HostVideo video;
  video.Answers.DisplayCombination = false;
  video.Answers.EgaInformation = false;
  VideoRegisters combination;
  combination.AH = 0x1A;
  // 55h is neither the default 0 nor the 8 that the service would store, so any write to BL shows.
  combination.BL = 0x55;
  HostVideoBios(video, combination);
  EXPECT_EQ(combination.AL, 0x00);
  EXPECT_EQ(combination.BL, 0x55);
  VideoRegisters ega;
  ega.AH = 0x12;
  ega.BL = 0x10;
  HostVideoBios(video, ega);
  // Had the service answered, BL would now be 3.
  EXPECT_EQ(ega.BL, 0x10);

  VideoRegisters mode;
  mode.AH = 0x0F;
  // 40 differs from the default 80, which proves the answer is read at the call.
  video.Answers.ModeColumns = 40;
  HostVideoBios(video, mode);
  EXPECT_EQ(mode.AH, 40);
}

}  // namespace
