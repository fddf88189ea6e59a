// What every presenter shares, whatever the platform: the screen as text, which terminals
// show it whole, a presenter's state at its start, and when a live screen is due for a draw.
#include <algorithm>
#include <cstring>

#include "host/glyphs.h"
#include "host/terminal.h"

namespace {

constexpr int ProgramRows = 24;  // row 25 belongs to whoever used the terminal before

const VideoCell& CellAt(const HostVideo& video, int row, int column) {
  return video.Cells[(row - 1) * HostVideo::Columns + (column - 1)];
}

bool IsBlank(const VideoCell& cell) { return cell.Character == ' '; }

}  // namespace

size_t PlainScreenInto(const HostVideo& video, bool utf8, char* out) {
  int lastRow = HostVideo::Rows;
  while (lastRow > 0 && std::all_of(video.Cells.begin() + (lastRow - 1) * HostVideo::Columns,
                                    video.Cells.begin() + lastRow * HostVideo::Columns, IsBlank)) {
    --lastRow;
  }
  size_t length = 0;
  for (int row = 1; row <= lastRow; ++row) {
    int last = HostVideo::Columns;
    while (last > 0 && IsBlank(CellAt(video, row, last))) {
      --last;
    }
    for (int column = 1; column <= last; ++column) {
      const GlyphBytes glyph = EncodeGlyph(CellAt(video, row, column).Character, utf8);
      std::memcpy(out + length, glyph.Bytes, glyph.Length);
      length += glyph.Length;
    }
    out[length++] = '\n';
  }
  return length;
}

std::string PlainScreen(const HostVideo& video) {
  std::string text(PlainScreenCapacity, '\0');
  text.resize(PlainScreenInto(video, true, text.data()));
  return text;
}

bool ScreenFits(int terminalRows, int terminalColumns) {
  return terminalRows >= ProgramRows && terminalColumns >= HostVideo::Columns;
}

void ResetPresenter(PresenterState& presenter, int outputFd, PresentMode mode, bool utf8, int64_t (*clock)()) {
  presenter.Mode = mode;
  presenter.OutputFd = outputFd;
  presenter.Utf8 = utf8;
  presenter.TerminalCursorShown = true;
  presenter.EverDrawn = false;
  presenter.ChangesBeforeClock = 0;
  presenter.TerminalRows = 0;
  presenter.TerminalColumns = 0;
  presenter.Resized = false;
  presenter.ScreenShown = false;
  presenter.Repaint = false;
  if (presenter.Clock == nullptr) {
    presenter.Clock = clock;  // a test's clock stays
  }
}

bool DrawIsDue(PresenterState& presenter) {
  if (presenter.Mode != PresentMode::Live || presenter.HeldForTyping ||
      (presenter.DirtyRows == 0 && !presenter.CursorChanged)) {
    return false;
  }
  if (presenter.EverDrawn) {
    // Reading the clock costs as much as the change itself, and changes come millions of
    // times a second; a few dozen changes late is still far inside the interval.
    if (--presenter.ChangesBeforeClock > 0) {
      return false;
    }
    presenter.ChangesBeforeClock = ChangesPerClockReading;
  }
  const int64_t now = presenter.Clock();
  if (presenter.EverDrawn && now - presenter.LastDrawNs < RefreshIntervalNs) {
    return false;
  }
  presenter.EverDrawn = true;
  presenter.LastDrawNs = now;
  return true;
}

bool DrawIsDueNow(PresenterState& presenter) {
  if (presenter.Mode != PresentMode::Live || presenter.HeldForTyping ||
      (presenter.DirtyRows == 0 && !presenter.CursorChanged)) {
    return false;
  }
  presenter.EverDrawn = true;
  presenter.LastDrawNs = presenter.Clock();
  presenter.ChangesBeforeClock = ChangesPerClockReading;
  return true;
}
