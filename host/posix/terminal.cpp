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
#include "host/posix/terminal.h"

namespace {

constexpr int ProgramRows = 24;  // row 25 belongs to whoever used the terminal before

const VideoCell& CellAt(const HostVideo& video, int row, int column) {
  return video.Cells[(row - 1) * HostVideo::Columns + (column - 1)];
}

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
  static constexpr char TerminalColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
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

// Counted by the SIGWINCH handler; the next draw measures the terminal again.
volatile sig_atomic_t ResizeSignals = 0;

extern "C" void NoteResize(int) { ResizeSignals = ResizeSignals + 1; }

void Draw(HostVideo& video, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  int rows = presenter.TerminalRows;
  int columns = presenter.TerminalColumns;
  // The size changes only with a SIGWINCH, so it is asked for once and then after each one.
  const sig_atomic_t resizes = ResizeSignals;
  if (rows == 0 || resizes != 0) {
    ResizeSignals = 0;  // cleared before asking, so a resize during the ioctl is not missed
    winsize size{};
    int measuredRows = HostVideo::Rows;
    int measuredColumns = HostVideo::Columns;
    if (ioctl(presenter.OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      measuredRows = size.ws_row;
      measuredColumns = size.ws_col;
    }
    // One resize from the size last drawn for is told by the two sizes; after several, or
    // one back to the same size, what the terminal did with its rows in between is not.
    if (rows != 0 && (resizes > 1 || (measuredRows == rows && measuredColumns == columns))) {
      presenter.Resized = true;
    }
    rows = measuredRows;
    columns = measuredColumns;
  }
  const std::string update = TerminalUpdate(video, rows, columns, finalDraw);
  if (!WriteAll(presenter.OutputFd, update)) {
    presenter.Mode = PresentMode::Off;  // the terminal has gone away
  }
}

bool LocaleIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const std::string_view codeset = nl_langinfo(CODESET);
    utf8 = codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
  }
  std::setlocale(LC_CTYPE, saved.c_str());  // the program itself never runs under a locale
  return utf8;
}

constexpr char GiveBackSequence[] = "\x1b[0m\x1b[24;1H\x1b[?25h";

// Writes number in decimal at out; returns the digits written.
size_t PutNumber(char* out, int number) {
  char digits[12];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number > 0 && count < sizeof digits);
  for (size_t i = 0; i < count; ++i) {
    out[i] = digits[count - 1 - i];
  }
  return count;
}

size_t PutText(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// The bytes SmallTerminalEnding writes at most: the plain screen and the way to a fresh line.
constexpr size_t SmallEndingCapacity = PlainScreenCapacity + 40;

// The end on a terminal too small for the screen: the screen as text, each row a line, so
// that the terminal shows every row, wrapped if it must, and the prompt comes after the
// last one. A screen drawn live while the terminal was larger is left behind: the text
// starts on a fresh line at the foot of the terminal, with the cursor given back.
size_t SmallTerminalEnding(const HostVideo& video, char* out) {
  const PresenterState& presenter = video.Presenter;
  size_t length = 0;
  if (presenter.ScreenShown) {
    length += PutText(out + length, "\x1b[0m\x1b[?25h\x1b[");
    length += PutNumber(out + length, presenter.TerminalRows);
    length += PutText(out + length, ";1H\n");
  }
  return length + PlainScreenInto(video, presenter.Utf8, out + length);
}

// What an interrupting signal finds is left as it stands. Everything the step needs lives
// in the store it is given; it writes from a buffer of its own, as a handler may not allocate.
int InterruptSlot = -1;
char InterruptText[SmallEndingCapacity];

void LeaveScreenOnInterrupt(void* context) {
  const HostVideo& video = *static_cast<const HostVideo*>(context);
  const PresenterState& presenter = video.Presenter;
  if (presenter.Mode == PresentMode::Live && presenter.ScreenShown &&
      ScreenFits(presenter.TerminalRows, presenter.TerminalColumns)) {
    // The screen is on the terminal already; only the cursor is missing.
    WriteAll(presenter.OutputFd, std::string_view(GiveBackSequence, sizeof GiveBackSequence - 1));
  } else if (presenter.Mode == PresentMode::Live) {
    WriteAll(presenter.OutputFd, std::string_view(InterruptText, SmallTerminalEnding(video, InterruptText)));
  } else if (presenter.Mode == PresentMode::Plain) {
    WriteAll(presenter.OutputFd, std::string_view(InterruptText, PlainScreenInto(video, true, InterruptText)));
  }
}

struct sigaction PreviousResizeAction;
bool ResizeHandled = false;

void InstallInterruptHandling(HostVideo& video, bool terminal) {
  InterruptSlot = AddInterruptStep(LeaveScreenOnInterrupt, &video);
  if (terminal) {
    struct sigaction action {};
    action.sa_handler = NoteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file work goes on undisturbed by a resize
    ResizeHandled = sigaction(SIGWINCH, &action, &PreviousResizeAction) == 0;
  }
}

void RemoveInterruptHandling() {
  RemoveInterruptStep(InterruptSlot);
  InterruptSlot = -1;
  if (ResizeHandled) {
    sigaction(SIGWINCH, &PreviousResizeAction, nullptr);
    ResizeHandled = false;
  }
}

}  // namespace

void StartPresenting(HostVideo& video, int outputFd, PresentMode mode, bool utf8) {
  ResetPresenter(video.Presenter, outputFd, mode, utf8, MonotonicNs);
}

void BeginPresenting(HostVideo& video, int outputFd) {
  const bool terminal = isatty(outputFd) == 1;
  if (terminal) {
    StartPresenting(video, outputFd, PresentMode::Live, LocaleIsUtf8());
  } else {
    StartPresenting(video, outputFd, PresentMode::Plain, true);
  }
  ResizeSignals = 0;
  InstallInterruptHandling(video, terminal);
}

void EndPresenting(HostVideo& video) {
  PresenterState& presenter = video.Presenter;
  // The interrupt step stays until the end is written: a signal in the middle of it then
  // writes the whole screen once more rather than leave half of it.
  if (presenter.Mode == PresentMode::Live) {
    Draw(video, true);
  } else if (presenter.Mode == PresentMode::Plain) {
    WriteAll(presenter.OutputFd, PlainScreen(video));
  }
  RemoveInterruptHandling();
  presenter.Mode = PresentMode::Off;
}

void PresentIfDue(HostVideo& video) {
  if (DrawIsDue(video.Presenter)) {
    Draw(video, false);
  }
}

std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  const bool unclear = presenter.Resized;
  const bool resized =
      unclear || terminalRows != presenter.TerminalRows || terminalColumns != presenter.TerminalColumns;
  const int grownBy = presenter.TerminalRows > 0 ? terminalRows - presenter.TerminalRows : 0;
  presenter.TerminalRows = terminalRows;
  presenter.TerminalColumns = terminalColumns;
  std::string out;

  if (!ScreenFits(terminalRows, terminalColumns)) {
    // Cut or wrapped, a live screen would be unreadable, and its last rows would be lost
    // under the prompt; the text at the end shows it whole.
    presenter.DirtyRows = 0;
    presenter.CursorChanged = false;
    if (finalDraw) {
      out.resize(SmallEndingCapacity);
      out.resize(SmallTerminalEnding(video, out.data()));
      presenter.TerminalCursorShown = true;
    }
    return out;
  }

  presenter.Resized = false;  // kept through a small terminal, for when it fits again
  const bool whole = !presenter.ScreenShown || resized;
  if (whole || presenter.DirtyRows != 0) {
    if (presenter.TerminalCursorShown) {
      out += "\x1b[?25l";
      presenter.TerminalCursorShown = false;
    }
  }
  if (!presenter.ScreenShown) {
    // As clear does: line feeds at the foot scroll everything the terminal shows into its
    // scrollback, so no earlier output is lost and the whole terminal is blank.
    out += "\x1b[0m";
    AppendCursorPosition(out, terminalRows, 1);
    out.append(static_cast<size_t>(terminalRows), '\n');
    presenter.ScreenShown = true;
  } else if (resized) {
    // A terminal that grows brings lines back from its scrollback above the screen; they
    // go back where they came from before the screen is drawn again at the top. When the
    // sizes do not tell how many came back, everything goes, so that none is lost.
    const int scrolledBack = unclear ? terminalRows : grownBy;
    if (scrolledBack > 0) {
      AppendCursorPosition(out, terminalRows, 1);
      out.append(static_cast<size_t>(scrolledBack), '\n');
    }
    if (terminalRows > ProgramRows) {
      AppendCursorPosition(out, ProgramRows + 1, 1);
      out += "\x1b[J";  // whatever the resize left under the screen
    }
  }
  if (whole) {
    presenter.DirtyRows |= (uint32_t{1} << ProgramRows) - 1;
  }

  for (int row = 1; row <= ProgramRows; ++row) {
    if ((presenter.DirtyRows & (uint32_t{1} << (row - 1))) == 0) {
      continue;
    }
    AppendCursorPosition(out, row, 1);
    out += "\x1b[2K";  // the whole line, so nothing stays beside the screen either
    int last = HostVideo::Columns;
    if (row == terminalRows && last == terminalColumns) {
      --last;  // the last cell of the terminal would scroll it on some terminals
    }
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
    if (rendition != 7) {
      AppendRendition(out, 7);
    }
  }
  presenter.DirtyRows = 0;

  const bool cursorWanted = video.CursorVisible || finalDraw;
  if (cursorWanted && (finalDraw || presenter.CursorChanged || !out.empty() || !presenter.TerminalCursorShown)) {
    AppendCursorPosition(out, video.CursorRow, video.CursorColumn);
    out += "\x1b[?25h";
    presenter.TerminalCursorShown = true;
  } else if (!cursorWanted) {
    if (presenter.TerminalCursorShown) {
      out += "\x1b[?25l";
      presenter.TerminalCursorShown = false;
    }
    if (!out.empty()) {
      // The hidden cursor waits at the top: a terminal that shrinks then drops rows under
      // it rather than push rows of the screen into its scrollback.
      out += "\x1b[H";
    }
  }
  presenter.CursorChanged = false;
  return out;
}
