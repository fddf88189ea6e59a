#include "host/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <thread>

#include "host/glyphs.h"
#include "host/interruption.h"
#include "host/posix/terminal.h"
#include "host/thread_start.h"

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
// Writes at most 14 bytes at out; returns their count.
size_t PutRendition(char* out, uint8_t attribute) {
  static constexpr char TerminalColour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};
  size_t length = 0;
  auto put = [&](std::string_view text) {
    std::memcpy(out + length, text.data(), text.size());
    length += text.size();
  };
  put("\x1b[0");
  if (attribute != 7) {
    if ((attribute & 0x08) != 0) {
      put(";1");
    }
    if ((attribute & 0x80) != 0) {
      put(";5");
    }
    put(";3");
    out[length++] = TerminalColour[attribute & 7];
    put(";4");
    out[length++] = TerminalColour[(attribute >> 4) & 7];
  }
  out[length++] = 'm';
  return length;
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

// True unless the terminal belongs to another process group (a job of the shell's other than
// this one, or the shell itself while this one runs in the background); a terminal without
// job control, which nobody controls, counts as the program's.
bool InForeground(int fd) {
  const pid_t group = tcgetpgrp(fd);
  return group == -1 || group == getpgrp();
}

// A job that `bg` set going learns from no signal that `fg` has given it the terminal again
// (the shell sends SIGCONT only to a stopped job), so while the program is away from the
// terminal a watcher looks a few times a second and repaints the screen once it is back.
sem_t AwayNoted;
std::atomic<bool> Watching{false};
std::atomic<bool> AwayPosted{false};  // one wake-up is enough, however many draws find it away
std::atomic<bool> WatcherEnds{false};
std::thread Watcher;

// Safe in a signal handler.
void NoteAway() {
  if (Watching.load() && !AwayPosted.exchange(true)) {
    sem_post(&AwayNoted);
  }
}

// A write with SIGTTOU held back, which the terminal then lets through even from the
// background under "stty tostop", rather than stop the program.
void WriteFromTheBackground(int fd, std::string_view data) {
  sigset_t ttou;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigset_t saved;
  pthread_sigmask(SIG_BLOCK, &ttou, &saved);
  WriteAll(fd, data);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// Counted by the SIGWINCH handler; the next draw measures the terminal again.
volatile sig_atomic_t ResizeSignals = 0;

extern "C" void NoteResize(int) { ResizeSignals = ResizeSignals + 1; }

void Draw(HostVideo& video, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  if (!InForeground(presenter.OutputFd)) {
    presenter.Repaint = true;
    NoteAway();
    if (finalDraw) {
      // Never in the foreground again: the end as a background job writes it, as text.
      std::string text(PlainScreenCapacity, '\0');
      text.resize(PlainScreenInto(video, presenter.Utf8, text.data()));
      WriteFromTheBackground(presenter.OutputFd, text);
      presenter.Repaint = false;  // the end stands as text; nothing paints over it
    }
    return;
  }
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

// A draw is written whole before a Ctrl-Z gives the terminal back.
void HeldDraw(HostVideo& video, bool finalDraw) {
  HoldStops();
  Draw(video, finalDraw);
  ReleaseStops();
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

// A locale name is language[_territory][.codeset][@modifier]; only the codeset tells the
// character set, spelled in any case, with or without its hyphen.
bool LocaleNamesUtf8(std::string_view name) {
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string codeset(name.substr(dot + 1, name.find('@', dot) - dot - 1));
  for (char& c : codeset) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return codeset == "utf-8" || codeset == "utf8";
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

size_t PutCursorPosition(char* out, int row, int column) {
  size_t length = PutText(out, "\x1b[");
  length += PutNumber(out + length, row);
  out[length++] = ';';
  length += PutNumber(out + length, column);
  out[length++] = 'H';
  return length;
}

// One row of the screen as it must stand on the terminal, the whole line erased first so that
// nothing stays beside it; at most RepaintRowCapacity bytes.
size_t PutRow(const HostVideo& video, int row, int terminalRows, int terminalColumns, char* out) {
  size_t length = PutCursorPosition(out, row, 1);
  length += PutText(out + length, "\x1b[2K");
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
      length += PutRendition(out + length, rendition);
    }
    const GlyphBytes glyph = EncodeGlyph(cell.Character, video.Presenter.Utf8);
    std::memcpy(out + length, glyph.Bytes, glyph.Length);
    length += glyph.Length;
  }
  if (rendition != 7) {
    length += PutRendition(out + length, 7);
  }
  return length;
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
  if (presenter.Mode == PresentMode::Live && !InForeground(presenter.OutputFd)) {
    WriteFromTheBackground(presenter.OutputFd,
                           std::string_view(InterruptText, PlainScreenInto(video, presenter.Utf8, InterruptText)));
  } else if (presenter.Mode == PresentMode::Live && presenter.ScreenShown &&
             ScreenFits(presenter.TerminalRows, presenter.TerminalColumns)) {
    // The screen is on the terminal already; only the cursor is missing.
    WriteAll(presenter.OutputFd, std::string_view(GiveBackSequence, sizeof GiveBackSequence - 1));
  } else if (presenter.Mode == PresentMode::Live) {
    WriteAll(presenter.OutputFd, std::string_view(InterruptText, SmallTerminalEnding(video, InterruptText)));
  } else if (presenter.Mode == PresentMode::Plain) {
    WriteAll(presenter.OutputFd, std::string_view(InterruptText, PlainScreenInto(video, true, InterruptText)));
  }
}

int MeasuredRows(const PresenterState& presenter) {
  winsize size{};
  if (ioctl(presenter.OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0) {
    return size.ws_row;
  }
  return presenter.TerminalRows > 0 ? presenter.TerminalRows : HostVideo::Rows;
}

// The steps around Ctrl-Z. They run with draws held off (HoldStops), so they never write in
// the middle of a draw, and write from buffers of their own.
int StopSlot = -1;
char StopText[StopUpdateCapacity];
char RepaintText[RepaintCapacity];

void GiveTerminalBackOnStop(void* context) {
  HostVideo& video = *static_cast<HostVideo*>(context);
  const PresenterState& presenter = video.Presenter;
  if (presenter.Mode == PresentMode::Live && InForeground(presenter.OutputFd)) {
    WriteAll(presenter.OutputFd, std::string_view(StopText, StopUpdateInto(video, MeasuredRows(presenter), StopText)));
  }
}

void RepaintOnContinue(void* context) {
  HostVideo& video = *static_cast<HostVideo*>(context);
  PresenterState& presenter = video.Presenter;
  if (presenter.Mode != PresentMode::Live) {
    return;
  }
  if (!InForeground(presenter.OutputFd)) {
    presenter.Repaint = true;  // set going in the background: the shell goes on using the terminal
    NoteAway();
    return;
  }
  ResizeSignals = 0;  // measured here, as a draw does; the repaint is for this size
  winsize size{};
  if (ioctl(presenter.OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    size.ws_row = static_cast<unsigned short>(HostVideo::Rows);
    size.ws_col = static_cast<unsigned short>(HostVideo::Columns);
  }
  WriteAll(presenter.OutputFd,
           std::string_view(RepaintText, RepaintInto(video, size.ws_row, size.ws_col, RepaintText)));
}

void WatchForTheForeground(HostVideo* video) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);  // signals go to the program's threads, as before
  for (;;) {
    while (sem_wait(&AwayNoted) != 0) {
    }
    AwayPosted.store(false);
    while (!WatcherEnds.load() && !InForeground(video->Presenter.OutputFd)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (WatcherEnds.load()) {
      return;
    }
    HoldStops();
    RepaintOnContinue(video);  // nothing when a draw has repainted it already
    ReleaseStops();
  }
}

void StartWatching(HostVideo& video) {
  if (sem_init(&AwayNoted, 0, 0) != 0) {
    return;
  }
  WatcherEnds.store(false);
  AwayPosted.store(false);
  // Refused by a process limit, the screen is only not repainted when the run comes back to the
  // foreground.
  if (!StartThread(Watcher, [&video] { WatchForTheForeground(&video); })) {
    sem_destroy(&AwayNoted);
    return;
  }
  Watching.store(true);
}

void StopWatching() {
  if (!Watching.exchange(false)) {
    return;
  }
  WatcherEnds.store(true);
  sem_post(&AwayNoted);
  Watcher.join();
  sem_destroy(&AwayNoted);
}

struct sigaction PreviousResizeAction;
bool ResizeHandled = false;

void InstallInterruptHandling(HostVideo& video, bool terminal) {
  InterruptSlot = AddInterruptStep(LeaveScreenOnInterrupt, &video);
  if (terminal) {
    StartWatching(video);
    StopSlot = AddStopSteps(GiveTerminalBackOnStop, RepaintOnContinue, &video);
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
  RemoveStopSteps(StopSlot);
  StopSlot = -1;
  StopWatching();
  if (ResizeHandled) {
    sigaction(SIGWINCH, &PreviousResizeAction, nullptr);
    ResizeHandled = false;
  }
}

}  // namespace

bool UnpackedWordsInUtf8(bool asked) {
  if (asked) return true;
  // The names alone decide: the program never takes on the locale, and whether it is
  // installed changes nothing about what the terminal shows.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return LocaleNamesUtf8(value);
  }
  return false;
}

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
  presenter.HeldForTyping = false;
  if (presenter.Mode == PresentMode::Live) {
    HeldDraw(video, true);
  } else if (presenter.Mode == PresentMode::Plain && !WriteAll(presenter.OutputFd, PlainScreen(video))) {
    presenter.EndNotWritten = true;
    presenter.EndWriteCause = errno == ENOSPC   ? HostCause::NoSpace
                              : errno == EDQUOT ? HostCause::QuotaExceeded
                              : errno == EFBIG  ? HostCause::FileTooLarge
                              : errno == EIO    ? HostCause::InputOutput
                              : errno == EBADF  ? HostCause::BadHandle
                                                : HostCause::None;
  }
  RemoveInterruptHandling();
  presenter.Mode = PresentMode::Off;
}

void PresentIfDue(HostVideo& video) {
  if (DrawIsDue(video.Presenter)) {
    HeldDraw(video, false);
  }
}

void PresentNow(HostVideo& video) {
  if (DrawIsDueNow(video.Presenter)) {
    HeldDraw(video, false);
  }
}

void HoldWhileTyping(HostVideo& video) {
  PresenterState& presenter = video.Presenter;
  struct stat input {};
  struct stat screen {};
  if (presenter.Mode == PresentMode::Live && isatty(STDIN_FILENO) == 1 && fstat(STDIN_FILENO, &input) == 0 &&
      fstat(presenter.OutputFd, &screen) == 0 && input.st_rdev == screen.st_rdev) {
    presenter.HeldForTyping = true;
  }
}

std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  std::string out;
  if (presenter.Repaint && ScreenFits(terminalRows, terminalColumns)) {
    out.resize(RepaintCapacity);
    out.resize(RepaintInto(video, terminalRows, terminalColumns, out.data()));
  }
  const bool unclear = presenter.Resized;
  const bool resized =
      unclear || terminalRows != presenter.TerminalRows || terminalColumns != presenter.TerminalColumns;
  const int grownBy = presenter.TerminalRows > 0 ? terminalRows - presenter.TerminalRows : 0;
  presenter.TerminalRows = terminalRows;
  presenter.TerminalColumns = terminalColumns;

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
    presenter.Repaint = false;
  }

  for (int row = 1; row <= ProgramRows; ++row) {
    if ((presenter.DirtyRows & (uint32_t{1} << (row - 1))) == 0) {
      continue;
    }
    char text[RepaintRowCapacity];
    out.append(text, PutRow(video, row, terminalRows, terminalColumns, text));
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

size_t StopUpdateInto(HostVideo& video, int terminalRows, char* out) {
  PresenterState& presenter = video.Presenter;
  presenter.Repaint = true;  // whatever the shell writes goes over the screen
  if (!presenter.ScreenShown) {
    return 0;
  }
  size_t length = PutText(out, "\x1b[0m");
  length += PutCursorPosition(out + length, terminalRows, 1);
  length += PutText(out + length, "\x1b[?25h");
  presenter.TerminalCursorShown = true;
  return length;
}

size_t RepaintInto(HostVideo& video, int terminalRows, int terminalColumns, char* out) {
  PresenterState& presenter = video.Presenter;
  if (!presenter.Repaint || !presenter.ScreenShown || !ScreenFits(terminalRows, terminalColumns)) {
    return 0;
  }
  // Marked drawn before the cells are read: a change made meanwhile is drawn again after.
  presenter.Repaint = false;
  presenter.Resized = false;
  presenter.DirtyRows = 0;
  presenter.CursorChanged = false;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  size_t length = PutText(out, "\x1b[0m\x1b[?25l");
  // Rows a terminal grown meanwhile brought back from its scrollback go back there, as after
  // a resize, before the screen is painted over them.
  const int grownBy = std::min(terminalRows - presenter.TerminalRows, RepaintScrollLimit);
  if (presenter.TerminalRows > 0 && grownBy > 0) {
    length += PutCursorPosition(out + length, terminalRows, 1);
    std::memset(out + length, '\n', static_cast<size_t>(grownBy));
    length += static_cast<size_t>(grownBy);
  }
  presenter.TerminalRows = terminalRows;
  presenter.TerminalColumns = terminalColumns;
  for (int row = 1; row <= ProgramRows; ++row) {
    length += PutRow(video, row, terminalRows, terminalColumns, out + length);
  }
  if (terminalRows > ProgramRows) {
    length += PutCursorPosition(out + length, ProgramRows + 1, 1);
    length += PutText(out + length, "\x1b[J");  // the shell's lines under the screen
  }
  if (video.CursorVisible) {
    length += PutCursorPosition(out + length, video.CursorRow, video.CursorColumn);
    length += PutText(out + length, "\x1b[?25h");
  } else {
    length += PutText(out + length, "\x1b[H");  // where a hidden cursor waits, as after any draw
  }
  presenter.TerminalCursorShown = video.CursorVisible;
  return length;
}
