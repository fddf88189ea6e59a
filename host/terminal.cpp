/*
 * Brings the screen store to a terminal as control sequences, or to a pipe or file as text.
 * BeginPresenting picks the mode; in Live mode PresentIfDue paces the draws, Draw measures the
 * terminal and sends what TerminalUpdate builds, and EndPresenting makes the last draw or writes
 * PlainScreen. They share the PresenterState inside HostVideo. TerminalUpdate clears the dirty
 * marks as it builds, so its bytes have to be sent.
 */
#include "host/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string_view>

#include "host/glyphs.h"
#include "host/interruption.h"

namespace {

constexpr int ProgramRows = 24;  // row 25 belongs to whoever used the terminal before

// Rows and columns count from 1, so row 2, column 1 is cell 80. Nothing is checked here; callers
// keep both within the store.
const VideoCell& CellAt(const HostVideo& video, int row, int column) {
  return video.Cells[(row - 1) * HostVideo::Columns + (column - 1)];
}

// Looks at the character alone: a space on a coloured background counts as blank, so
// TerminalUpdate tests the attribute too.
bool IsBlank(const VideoCell& cell) { return cell.Character == ' '; }

int64_t MonotonicNs() {
  timespec now{};
  // The coarse clock is a few nanoseconds to read, and a draw is due only every 166 ms.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void AppendCursorPosition(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(column);
  out += 'H';
}

// The PC's colour numbers (blue 1, green 2, red 4) in the terminal's order (red 1, green 2, blue 4).
void AppendRendition(std::string& out, uint8_t attribute) {
  // Indexed by the PC's number: 4 (red) gives '1' and 1 (blue) gives '4'.
  static constexpr char TerminalColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  // Starting from a reset, nothing of the previous rendition carries over, and attribute 7 needs
  // no more. 0x1E becomes 0;1;33;44: bit 3 gives bold, colour 6 maps to 3 and background 1 to 4.
  out += "\x1b[0";
  if (attribute != 7) {
    if ((attribute & 0x08) != 0) {
      out += ";1";
    }
    if ((attribute & 0x80) != 0) {
      out += ";5";
    }
    out += ";3";
    out += TerminalColour[attribute & 7];
    out += ";4";
    out += TerminalColour[(attribute >> 4) & 7];
  }
  out += 'm';
}

// Carries on after a short write or a signal, and waits without a time limit when a non-blocking
// descriptor is full. On false, part of the data may already be out.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written >= 0) {
      data.remove_prefix(static_cast<size_t>(written));
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd wait{fd, POLLOUT, 0};
      poll(&wait, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

void Draw(HostVideo& video, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  winsize size{};
  int rows = HostVideo::Rows;
  int columns = HostVideo::Columns;
  // Asked again at each draw, so a new size is picked up at the next one. The store's own size is
  // used when the descriptor has no window size, as with a pipe, or reports zero.
  if (ioctl(presenter.OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows = size.ws_row;
    columns = size.ws_col;
  }
  const std::string update = TerminalUpdate(video, rows, columns, finalDraw);
  if (!WriteAll(presenter.OutputFd, update)) {
    presenter.Mode = PresentMode::Off;  // the terminal has gone away
  }
}

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string.
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = nl_langinfo(CODESET);
    utf8 = codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
  }
  std::setlocale(LC_CTYPE, saved.c_str());  // the program itself never runs under a locale
  return utf8;
}

// What the interrupt step needs; set while a terminal is presented, cleared after.
volatile sig_atomic_t InterruptFd = -1;
int InterruptSlot = -1;
constexpr char GiveBackSequence[] = "\x1b[0m\x1b[24;1H\x1b[?25h";

// Calls write alone, on a constant, so that it can run inside a signal handler.
void GiveCursorBack(void*) {
  const int fd = InterruptFd;
  if (fd >= 0 && write(fd, GiveBackSequence, sizeof GiveBackSequence - 1) < 0) {
    // Nothing more can be done for a terminal that is gone.
  }
}

// The descriptor is set before the step is added, so a signal straight after finds it; removal
// goes the other way round.
void InstallInterruptHandling(int fd) {
  InterruptFd = fd;
  InterruptSlot = AddInterruptStep(GiveCursorBack, nullptr);
}

void RemoveInterruptHandling() {
  RemoveInterruptStep(InterruptSlot);
  InterruptSlot = -1;
  InterruptFd = -1;
}

}  // namespace

void StartPresenting(HostVideo& video, int outputFd, PresentMode mode, bool utf8) {
  PresenterState& presenter = video.Presenter;
  presenter.Mode = mode;
  presenter.OutputFd = outputFd;
  presenter.Utf8 = utf8;
  presenter.TerminalCursorShown = true;
  presenter.EverDrawn = false;
  presenter.ChangesBeforeClock = 0;
  // A clock set beforehand is kept. Dirty rows are not reset here either, so changes made before
  // the start are still drawn.
  if (presenter.Clock == nullptr) {
    presenter.Clock = MonotonicNs;
  }
}

void BeginPresenting(HostVideo& video, int outputFd) {
  if (isatty(outputFd) == 1) {
    StartPresenting(video, outputFd, PresentMode::Live, LocaleIsUtf8());
    InstallInterruptHandling(outputFd);
  } else {
    StartPresenting(video, outputFd, PresentMode::Plain, true);
  }
}

void EndPresenting(HostVideo& video) {
  PresenterState& presenter = video.Presenter;
  if (presenter.Mode == PresentMode::Live) {
    // Drawn while the interrupt step is still in place, so a signal during the last draw also
    // gives the cursor back.
    Draw(video, true);
    RemoveInterruptHandling();
  } else if (presenter.Mode == PresentMode::Plain) {
    WriteAll(presenter.OutputFd, PlainScreen(video));
  }
  presenter.Mode = PresentMode::Off;
}

void PresentIfDue(HostVideo& video) {
  PresenterState& presenter = video.Presenter;
  if (presenter.Mode != PresentMode::Live || (presenter.DirtyRows == 0 && !presenter.CursorChanged)) {
    return;
  }
  if (presenter.EverDrawn) {
    // Reading the clock costs as much as the change itself, and changes come millions of
    // times a second; a few dozen changes late is still far inside the interval.
    if (--presenter.ChangesBeforeClock > 0) {
      return;
    }
    // From 32, the counter lets 31 changes pass and the 32nd reads the clock. It starts at 0, so
    // the first change after the first draw reads it too.
    presenter.ChangesBeforeClock = ChangesPerClockReading;
  }
  const int64_t now = presenter.Clock();
  if (presenter.EverDrawn && now - presenter.LastDrawNs < RefreshIntervalNs) {
    return;
  }
  presenter.EverDrawn = true;
  presenter.LastDrawNs = now;
  Draw(video, false);
}

std::string ScreenRowText(const HostVideo& video, int16_t row, bool utf8) {
  std::string text;
  if (row < 1 || row > HostVideo::Rows) {
    return text;
  }
  int last = HostVideo::Columns;
  while (last > 0 && IsBlank(CellAt(video, row, last))) {
    --last;
  }
  for (int column = 1; column <= last; ++column) {
    AppendGlyph(text, CellAt(video, row, column).Character, utf8);
  }
  return text;
}

std::string PlainScreen(const HostVideo& video) {
  int lastRow = HostVideo::Rows;
  // Testing lastRow first stops a blank screen at 0, which gives an empty string.
  while (lastRow > 0 && std::all_of(video.Cells.begin() + (lastRow - 1) * HostVideo::Columns,
                                    video.Cells.begin() + lastRow * HostVideo::Columns, IsBlank)) {
    --lastRow;
  }
  std::string text;
  for (int row = 1; row <= lastRow; ++row) {
    text += ScreenRowText(video, static_cast<int16_t>(row), true);
    text += '\n';
  }
  return text;
}

std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  std::string out;
  const int rows = std::min(terminalRows, ProgramRows);
  const int width = std::min<int>(terminalColumns, HostVideo::Columns);
  if (presenter.DirtyRows != 0 && rows > 0 && width > 0) {
    if (presenter.TerminalCursorShown) {
      out += "\x1b[?25l";
      presenter.TerminalCursorShown = false;
    }
    for (int row = 1; row <= rows; ++row) {
      if ((presenter.DirtyRows & (uint32_t{1} << (row - 1))) == 0) {
        continue;
      }
      AppendCursorPosition(out, row, 1);
      out += "\x1b[2K";
      int last = width;
      // At 24 x 80, row 24 is cut to 79 cells; at 25 x 80 it keeps 80.
      if (row == terminalRows && width == terminalColumns) {
        --last;  // the last cell of the terminal would scroll it on some terminals
      }
      // The erase has already blanked the row in the default rendition, so trailing plain blanks
      // are left out; coloured ones must be sent.
      while (last > 0 && IsBlank(CellAt(video, row, last)) && CellAt(video, row, last).Attribute == 7) {
        --last;
      }
      uint8_t rendition = 7;
      for (int column = 1; column <= last; ++column) {
        const VideoCell& cell = CellAt(video, row, column);
        if (cell.Attribute != rendition) {
          rendition = cell.Attribute;
          AppendRendition(out, rendition);
        }
        AppendGlyph(out, cell.Character, presenter.Utf8);
      }
      // Back to the default before the next row, since some terminals erase with the current
      // background colour.
      if (rendition != 7) {
        AppendRendition(out, 7);
      }
    }
  }
  // Cleared as a whole: a mark on row 25, or on a row below a short terminal, is dropped undrawn.
  presenter.DirtyRows = 0;

  const bool cursorWanted = video.CursorVisible || finalDraw;
  // Drawing a row moves the terminal's cursor, so after any output it must be put back where the
  // store has it.
  if (cursorWanted && (finalDraw || presenter.CursorChanged || !out.empty() || !presenter.TerminalCursorShown)) {
    AppendCursorPosition(out, video.CursorRow, video.CursorColumn);
    out += "\x1b[?25h";
    presenter.TerminalCursorShown = true;
  } else if (!cursorWanted && presenter.TerminalCursorShown) {
    out += "\x1b[?25l";
    presenter.TerminalCursorShown = false;
  }
  presenter.CursorChanged = false;
  return out;
}
