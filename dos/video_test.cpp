/*
 * Checks the adapter probe and the direct screen writer against a simulated host whose BIOS and
 * port answers each test chooses. Tests build a fresh Screen, set its Answers, call VideoInit or
 * VideoPrint, and then look at the VideoState, the cells or the count of port reads. Answers must
 * be set before the first print or VideoInit, because the probe result is kept from then on.
 */
#include "dos/video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_video.h"

namespace {

// Video points at the host inside the same object, so a copied Screen would still write to the
// host of the original. The fill of '.' with attribute 1Fh lets a test tell an untouched cell from
// a written one, and a kept attribute from a replaced one.
struct Screen {
  HostVideo host;
  VideoState video;
  Screen() {
    video.Host = &host;
    // A store where every cell shows whether it was written and how.
    for (VideoCell& cell : host.Cells) {
      cell = VideoCell{'.', 0x1F};
    }
  }
};

struct ProbeCase {
  const char* adapter;
  VideoAnswers answers;
  uint16_t kind;
  uint16_t segment;
  uint16_t retracePort;
};

// Builds the answers of one adapter for the probe to read. With monoToggle left at 0 the
// monochrome card never shows the changing bit; 0x80 is the bit the probe watches, and makes it a
// Hercules.
VideoAnswers Answers(uint8_t controller, bool combination, uint8_t display, bool ega, uint8_t egaMode, uint8_t switches,
                     uint8_t monoToggle = 0) {
  VideoAnswers answers;
  answers.ControllerPortLow = controller;
  answers.DisplayCombination = combination;
  answers.ActiveDisplay = display;
  answers.EgaInformation = ega;
  answers.EgaMode = egaMode;
  answers.EgaSwitches = switches;
  answers.MonoStatusToggle = monoToggle;
  return answers;
}

// The switch values matter only through bits 1 and 2: 0x0B leaves 2 and 0x09 leaves 0, both
// ordinary EGA cases, while 0xF7 leaves 6 just as 0x06 does. The monochrome EGA with switches 6
// ends as kind 1, because the probe falls through to its controller test.
TEST(VideoInitProbe, EachAdapterGetsItsKindSegmentAndRetracePort) {
  const std::vector<ProbeCase> cases = {
      {"monochrome display adapter", Answers(0xB4, false, 0, false, 0, 0), 1, 0xB000, 0},
      {"Hercules", Answers(0xB4, false, 0, false, 0, 0, 0x80), 2, 0xB000, 0},
      {"CGA", Answers(0xD4, false, 0, false, 0, 0), 3, 0xB800, 0x3DA},
      {"EGA monochrome", Answers(0xB4, false, 0, true, 1, 0x0B), 4, 0xB000, 0},
      {"EGA colour", Answers(0xD4, false, 0, true, 0, 0x09), 5, 0xB800, 0},
      {"EGA colour, switches 6", Answers(0xD4, false, 0, true, 0, 0x06), 10, 0xB800, 0},
      {"EGA colour, switches 6 among other bits", Answers(0xD4, false, 0, true, 0, 0xF7), 10, 0xB800, 0},
      {"EGA monochrome, switches 6", Answers(0xB4, false, 0, true, 1, 0x06), 1, 0xB000, 0},
      {"VGA, monochrome display", Answers(0xB4, true, 0x07, true, 1, 0x0B), 6, 0xB000, 0},
      {"VGA, colour display on the monochrome controller", Answers(0xB4, true, 0x08, true, 1, 0), 6, 0xB000, 0},
      {"VGA, colour display (this host)", VideoAnswers{}, 7, 0xB800, 0},
      {"VGA, monochrome display on the colour controller", Answers(0xD4, true, 0x07, true, 0, 9), 11, 0xB800, 0},
      {"VGA answering an unknown display", Answers(0xD4, true, 0x04, true, 0, 0x09), 5, 0xB800, 0},
      {"MCGA, monochrome analogue display", Answers(0xD4, true, 0x0B, false, 0, 0), 8, 0xB800, 0},
      {"MCGA, colour analogue display", Answers(0xD4, true, 0x0C, false, 0, 0), 9, 0xB800, 0},
  };
  // A new Screen for each case is needed, since VideoInit returns at once when AdapterKind is
  // already set.
  for (const ProbeCase& c : cases) {
    Screen screen;
    screen.host.Answers = c.answers;
    VideoInit(screen.video);
    EXPECT_EQ(screen.video.AdapterKind, c.kind) << c.adapter;
    EXPECT_EQ(screen.video.VideoSegment, c.segment) << c.adapter;
    EXPECT_EQ(screen.video.RetraceStatusPort, c.retracePort) << c.adapter;
  }
}

TEST(VideoInitProbe, RunsOnceHoweverManyCallsFollow) {
  Screen screen;
  screen.host.Answers = Answers(0xB4, false, 0, false, 0, 0);  // the probe reads 3BAh at length
  VideoPrint(screen.video, "A", 2, 1, -1);
  ASSERT_EQ(screen.video.AdapterKind, 1);
  const uint32_t readsAfterProbe = screen.host.Answers.PortReads;
  // One first read and 32768 compared with it make 32769 reads for a card whose bit stays still.
  EXPECT_GT(readsAfterProbe, 32768u);

  // Replacing the answers also starts the read count again, so the final check for 0 reads covers
  // just the two calls that follow. The print is held back from probing by its segment check, and
  // VideoInit by its kind check.
  screen.host.Answers = VideoAnswers{};  // another adapter now answers, but nobody asks
  VideoPrint(screen.video, "B", 3, 1, -1);
  VideoInit(screen.video);
  EXPECT_EQ(screen.video.AdapterKind, 1);
  EXPECT_EQ(screen.video.VideoSegment, 0xB000);
  EXPECT_EQ(screen.host.Answers.PortReads, 0u);
}

struct PrintCase {
  const char* what;
  std::string text;
  int16_t row;
  int16_t column;
  uint8_t biosColumns;
  int firstCell;  // where the text lands; ignored when written is 0
  int written;    // how many of its bytes reach the store
};

// Offsets are in bytes and cells in pairs of bytes: row 25, column 75 is 24 * 160 + 148 = 3988,
// cell 1994, which leaves room for 6 of the 10 characters in a store of 2000. Row 0 becomes 255
// rows before it, or byte 40800, so nothing is written.
TEST(VideoPrintPlacement, OffsetArithmeticAndClipping) {
  const std::vector<PrintCase> cases = {
      {"row 1, column 1 is the first cell", "AB", 1, 1, 80, 0, 2},
      {"row 2, column 1 is byte 160", "AB", 2, 1, 80, 80, 2},
      {"column 10 of row 3", "XYZ", 3, 10, 80, 169, 3},
      {"85 characters run into the next row", std::string(85, 'W'), 5, 1, 80, 320, 85},
      {"the end of the store clips", "0123456789", 25, 75, 80, 1994, 6},
      {"the last cell alone", "Z", 25, 80, 80, 1999, 1},
      {"a 40-column mode halves the row length", "Q", 2, 1, 40, 40, 1},
      {"2 x 132 columns keeps its low 8 bits", "Q", 2, 1, 132, 4, 1},
      {"row 257 keeps the low 8 bits of row - 1", "R", 257, 3, 80, 2, 1},
      {"column 0 is the last cell of the row before", "C", 2, 0, 80, 79, 1},
      {"row 0 lies far beyond the store", "R", 0, 1, 80, 0, 0},
      {"column 0 of row 1 wraps to offset 65534", "C", 1, 0, 80, 0, 0},
      {"row 26 lies beyond the store", "R", 26, 1, 80, 0, 0},
      {"a large column lies beyond the store", "C", 1, 32767, 80, 0, 0},
      {"an empty text writes nothing", "", 2, 1, 80, 0, 0},
  };
  for (const PrintCase& c : cases) {
    Screen screen;
    screen.host.Answers.ModeColumns = c.biosColumns;
    VideoPrint(screen.video, c.text, c.row, c.column, -1);
    // The whole store is compared, not just the target cells, so a stray write anywhere shows up.
    // The colour -1 must leave 1Fh in every cell, written or not.
    for (int cell = 0; cell < HostVideo::CellCount; ++cell) {
      const bool inText = c.written > 0 && cell >= c.firstCell && cell < c.firstCell + c.written;
      const uint8_t expected = inText ? static_cast<uint8_t>(c.text[static_cast<size_t>(cell - c.firstCell)]) : '.';
      ASSERT_EQ(screen.host.Cells[static_cast<size_t>(cell)].Character, expected) << c.what << ", cell " << cell;
      ASSERT_EQ(screen.host.Cells[static_cast<size_t>(cell)].Attribute, 0x1F) << c.what << ", cell " << cell;
    }
  }
}

// Bits above the low 8 are dropped before the test for 255: 511 is 1FFh and so keeps the
// attribute, 0x11E becomes 30, and -256 becomes 0, a real attribute that is written. Row 4 starts
// at cell 3 * 80 = 240, and cell 242 just past the text must stay as it was.
TEST(VideoPrintColour, LowEightBitsAreTheAttributeAnd255KeepsIt) {
  struct ColourCase {
    int16_t colour;
    uint8_t attribute;
  };
  const std::vector<ColourCase> cases = {
      {-1, 0x1F}, {255, 0x1F}, {511, 0x1F}, {30, 30}, {0x11E, 30}, {0, 0}, {-256, 0}, {0x70, 0x70},
  };
  for (const ColourCase& c : cases) {
    Screen screen;
    VideoPrint(screen.video, "HI", 4, 1, c.colour);
    EXPECT_EQ(screen.host.Cells[240].Character, 'H') << c.colour;
    EXPECT_EQ(screen.host.Cells[241].Character, 'I') << c.colour;
    EXPECT_EQ(screen.host.Cells[240].Attribute, c.attribute) << c.colour;
    EXPECT_EQ(screen.host.Cells[241].Attribute, c.attribute) << c.colour;
    EXPECT_EQ(screen.host.Cells[242].Attribute, 0x1F) << c.colour;
  }
}

TEST(VideoPrintBytes, ControlCodesAreGlyphsAndTheCursorStays) {
  Screen screen;
  MoveCursor(screen.host, 7, 9);
  HideCursor(screen.host);
  // The explicit length keeps the zero byte inside the text; without it the string would end after
  // the line feed.
  const std::string text{"\r\n\0\x10\xFF", 5};
  VideoPrint(screen.video, text, 1, 1, -1);
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast matters for FFh, which is negative where char is signed and would not equal the
    // stored 255.
    EXPECT_EQ(screen.host.Cells[i].Character, static_cast<uint8_t>(text[i])) << i;
  }
  EXPECT_EQ(screen.host.Cells[5].Character, '.');
  EXPECT_EQ(screen.host.CursorRow, 7);
  EXPECT_EQ(screen.host.CursorColumn, 9);
  EXPECT_FALSE(screen.host.CursorVisible);
}

// Probing is done by a separate VideoInit, and the read count is cleared after it, so that only
// reads made while printing are counted. The Hercules case shows why: its probe reads a port too,
// yet its printing must read none.
TEST(VideoPrintRetrace, OnlyACgaWaitsAndItWaitsForEveryCell) {
  struct RetraceCase {
    const char* adapter;
    VideoAnswers answers;
    bool waits;
  };
  const std::vector<RetraceCase> cases = {
      {"CGA", Answers(0xD4, false, 0, false, 0, 0), true},
      {"VGA", VideoAnswers{}, false},
      {"MCGA", Answers(0xD4, true, 0x0B, false, 0, 0), false},
      {"Hercules", Answers(0xB4, false, 0, false, 0, 0, 0x80), false},
  };
  for (const RetraceCase& c : cases) {
    Screen screen;
    screen.host.Answers = c.answers;
    VideoInit(screen.video);
    screen.host.Answers.ColourStatus = 1;  // a retrace is under way when writing starts
    screen.host.Answers.PortReads = 0;
    VideoPrint(screen.video, "SNOW", 6, 1, 7);
    const uint32_t reads = screen.host.Answers.PortReads;
    if (c.waits) {
      // Each cell waits out the retrace under way, then the drawing, so at least 2 reads.
      EXPECT_GE(reads, 8u) << c.adapter;
    } else {
      EXPECT_EQ(reads, 0u) << c.adapter;
    }
    // Row 6 starts at cell 5 * 80 = 400, so the four letters fill 400 to 403. The text must arrive
    // whole whether or not the adapter waits.
    EXPECT_EQ(screen.host.Cells[400].Character, 'S') << c.adapter;
    EXPECT_EQ(screen.host.Cells[403].Character, 'W') << c.adapter;
    EXPECT_EQ(screen.host.Cells[403].Attribute, 7) << c.adapter;
  }
}

}  // namespace
