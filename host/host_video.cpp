/*
 * Changes the cell store and the cursor, and answers BIOS and port queries from video.Answers.
 * Clearing rows ends in CellsChanged, which marks the rows dirty and in Live mode may draw at
 * once; the cursor functions only set CursorChanged, so their effect waits for a later draw. The
 * queries touch neither cells nor cursor, but a port read advances the status it reports.
 */
#include "host/host_video.h"

#include <algorithm>

void ClearRows(HostVideo& video, int16_t firstRow, int16_t lastRow) {
  // Clipping turns 0..30 into 1..25, while 26..40 becomes 26..25 and so counts as empty: nothing
  // is marked dirty.
  const int first = std::max<int>(firstRow, 1);
  const int last = std::min<int>(lastRow, HostVideo::Rows);
  if (first > last) {
    return;
  }
  const auto begin = video.Cells.begin() + (first - 1) * HostVideo::Columns;
  const auto end = video.Cells.begin() + last * HostVideo::Columns;
  std::fill(begin, end, VideoCell{});
  // CellsChanged takes an inclusive last cell: row 3 alone is cells 160 to 239, and passing 240
  // would mark row 4 too.
  CellsChanged(video, (first - 1) * HostVideo::Columns, last * HostVideo::Columns - 1);
}

void HideCursor(HostVideo& video) {
  video.CursorVisible = false;
  video.Presenter.CursorChanged = true;
}

void ShowCursor(HostVideo& video) {
  video.CursorVisible = true;
  video.Presenter.CursorChanged = true;
}

void MoveCursor(HostVideo& video, int16_t row, int16_t column) {
  video.CursorRow = row;
  video.CursorColumn = column;
  video.Presenter.CursorChanged = true;
}

void HostVideoBios(HostVideo& video, VideoRegisters& registers) {
  const VideoAnswers& answers = video.Answers;
  switch (registers.AH) {
    case 0x0F:
      registers.AH = answers.ModeColumns;
      registers.AL = answers.ModeNumber;
      registers.BH = 0;  // display page
      break;
    case 0x1A:
      if (registers.AL == 0x00 && answers.DisplayCombination) {
        registers.AL = 0x1A;
        registers.BL = answers.ActiveDisplay;
        registers.BH = 0;  // no alternate display
      }
      break;
    case 0x12:
      // BL carries the subservice in and a result out, so it is tested before it is overwritten.
      if (registers.BL == 0x10 && answers.EgaInformation) {
        registers.BH = answers.EgaMode;
        registers.BL = 3;  // 256 KB of display memory
        registers.CH = 0;  // feature bits
        registers.CL = answers.EgaSwitches;
      }
      break;
    default:
      break;
  }
}

uint8_t HostBiosDataByte(const HostVideo& video, uint16_t offset) {
  switch (offset) {
    case 0x4A:
      return video.Answers.ModeColumns;
    case 0x63:
      return video.Answers.ControllerPortLow;
    case 0x64:
      return 0x03;
    default:
      return 0;
  }
}

uint8_t HostReadPort(HostVideo& video, uint16_t port) {
  VideoAnswers& answers = video.Answers;
  ++answers.PortReads;
  uint8_t value = 0xFF;  // nothing answers on an unused port
  if (port == 0x3BA) {
    value = answers.MonoStatus;
    // Flips after the value is taken, so this read still returns the old bits; with the defaults,
    // port 3DAh gives 0, 1, 0, 1.
    answers.MonoStatus ^= answers.MonoStatusToggle;
  } else if (port == 0x3DA) {
    value = answers.ColourStatus;
    answers.ColourStatus ^= answers.ColourStatusToggle;
  }
  return value;
}

std::string RowCharacters(const HostVideo& video, int16_t row) {
  std::string text;
  if (row < 1 || row > HostVideo::Rows) return text;
  const auto first = video.Cells.begin() + (row - 1) * HostVideo::Columns;
  for (auto cell = first; cell != first + HostVideo::Columns; ++cell) text += static_cast<char>(cell->Character);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, leaving "".
  return text.substr(0, text.find_last_not_of(' ') + 1);
}
