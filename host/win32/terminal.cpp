#include "host/win32/terminal.h"

#include <windows.h>

#include <string>

#include "host/glyphs.h"
#include "host/interruption.h"
#include "host/terminal.h"
#include "host/win32/names.h"

namespace {

constexpr int ProgramRows = 24;  // row 25 belongs to whoever used the console before

// The console being painted. One program has one console; BeginPresenting sets it afresh.
struct ConsoleTarget {
  HANDLE Output = INVALID_HANDLE_VALUE;
  COORD Origin{0, 0};     // the buffer cell of row 1, column 1
  DWORD CursorSize = 25;  // the height of the cursor the console had, given back with it
};

ConsoleTarget Target;

int64_t TickNs() {
  // Milliseconds are plenty: a draw is due only every 166 ms.
  return static_cast<int64_t>(GetTickCount64()) * 1'000'000;
}

HANDLE OutputHandle(int outputFd) { return GetStdHandle(outputFd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE); }

bool WriteBytes(HANDLE output, const char* data, size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD give = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!WriteFile(output, data, give, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

bool WriteText(HANDLE output, const std::wstring& text) {
  size_t at = 0;
  while (at < text.size()) {
    DWORD written = 0;
    if (!WriteConsoleW(output, text.data() + at, static_cast<DWORD>(text.size() - at), &written, nullptr) ||
        written == 0) {
      return false;
    }
    at += written;
  }
  return true;
}

void SetCursorShown(bool shown) {
  CONSOLE_CURSOR_INFO info{Target.CursorSize, shown ? TRUE : FALSE};
  SetConsoleCursorInfo(Target.Output, &info);
}

void PlaceCursor(int row, int column) {
  const COORD at{static_cast<SHORT>(Target.Origin.X + column - 1), static_cast<SHORT>(Target.Origin.Y + row - 1)};
  SetConsoleCursorPosition(Target.Output, at);
}

// The window's text as it stands is scrolled up and out of it, into the rows above, so that
// no earlier output is lost and the window is blank; the screen's rows start at its top.
void MakeRoom(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  SetConsoleCursorPosition(Target.Output, COORD{0, info.srWindow.Bottom});
  WriteText(Target.Output, std::wstring(static_cast<size_t>(rows), L'\n'));
}

void PaintRows(const HostVideo& video, uint32_t rows, int width) {
  std::vector<CHAR_INFO> cells;
  for (int row = 1; row <= ProgramRows; ++row) {
    if ((rows & (uint32_t{1} << (row - 1))) == 0) continue;
    const std::vector<ConsoleCell> line = ConsoleRow(video, row, width);
    cells.resize(line.size());
    for (size_t i = 0; i < line.size(); ++i) {
      cells[i].Char.UnicodeChar = line[i].Glyph;
      cells[i].Attributes = line[i].Attribute;
    }
    SMALL_RECT area{Target.Origin.X, static_cast<SHORT>(Target.Origin.Y + row - 1),
                    static_cast<SHORT>(Target.Origin.X + width - 1), static_cast<SHORT>(Target.Origin.Y + row - 1)};
    WriteConsoleOutputW(Target.Output, cells.data(), COORD{static_cast<SHORT>(width), 1}, COORD{0, 0}, &area);
  }
}

// Whatever a resize left under the screen, down to the window's foot.
void ClearBelow(const CONSOLE_SCREEN_BUFFER_INFO& info, int width) {
  const int firstRow = Target.Origin.Y + ProgramRows;
  for (int y = firstRow; y <= info.srWindow.Bottom; ++y) {
    DWORD done = 0;
    const COORD at{Target.Origin.X, static_cast<SHORT>(y)};
    FillConsoleOutputCharacterW(Target.Output, L' ', static_cast<DWORD>(width), at, &done);
    FillConsoleOutputAttribute(Target.Output, 7, static_cast<DWORD>(width), at, &done);
  }
}

// The end in a window too small for the screen: the screen as text, each row a line, after
// what the window shows. A screen painted live while the window was larger is left behind.
void SmallConsoleEnding(const HostVideo& video) {
  const PresenterState& presenter = video.Presenter;
  if (presenter.ScreenShown) {
    SetCursorShown(true);
    PlaceCursor(ProgramRows, 1);
    WriteText(Target.Output, L"\n");
  }
  WriteText(Target.Output, Utf8ToWide(PlainScreen(video)));
}

void Draw(HostVideo& video, bool finalDraw) {
  PresenterState& presenter = video.Presenter;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Target.Output, &info)) {
    presenter.Mode = PresentMode::Off;  // the console has gone away
    return;
  }
  // The window is measured at every draw: at six draws a second that costs nothing, and a
  // console tells of a resize only to a program that reads its input.
  const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  const bool resized = rows != presenter.TerminalRows || columns != presenter.TerminalColumns;
  presenter.TerminalRows = rows;
  presenter.TerminalColumns = columns;

  if (!ScreenFits(rows, columns)) {
    presenter.DirtyRows = 0;
    presenter.CursorChanged = false;
    if (finalDraw) {
      SmallConsoleEnding(video);
      presenter.TerminalCursorShown = true;
    }
    return;
  }

  uint32_t dirty = presenter.DirtyRows;
  if (!presenter.ScreenShown || resized) {
    if (presenter.TerminalCursorShown) {
      SetCursorShown(false);
      presenter.TerminalCursorShown = false;
    }
    if (!presenter.ScreenShown) {
      MakeRoom(info);
      GetConsoleScreenBufferInfo(Target.Output, &info);
      presenter.ScreenShown = true;
    }
    Target.Origin = COORD{info.srWindow.Left, info.srWindow.Top};
    ClearBelow(info, columns);
    dirty |= (uint32_t{1} << ProgramRows) - 1;
  } else if (dirty != 0 && presenter.TerminalCursorShown) {
    SetCursorShown(false);
    presenter.TerminalCursorShown = false;
  }
  PaintRows(video, dirty, columns);
  presenter.DirtyRows = 0;

  const bool cursorWanted = video.CursorVisible || finalDraw;
  if (cursorWanted && (finalDraw || presenter.CursorChanged || dirty != 0 || !presenter.TerminalCursorShown)) {
    PlaceCursor(video.CursorRow, video.CursorColumn);
    SetCursorShown(true);
    presenter.TerminalCursorShown = true;
  } else if (!cursorWanted && presenter.TerminalCursorShown) {
    SetCursorShown(false);
    presenter.TerminalCursorShown = false;
  }
  presenter.CursorChanged = false;
}

// What Ctrl-C finds is left as it stands. The console runs this on a thread of its own, so
// it may allocate; it never waits for the program's own thread.
int InterruptSlot = -1;

void LeaveScreenOnInterrupt(void* context) {
  const HostVideo& video = *static_cast<const HostVideo*>(context);
  const PresenterState& presenter = video.Presenter;
  if (presenter.Mode == PresentMode::Live && presenter.ScreenShown &&
      ScreenFits(presenter.TerminalRows, presenter.TerminalColumns)) {
    // The screen is in the window already; only the cursor is missing.
    PlaceCursor(ProgramRows, 1);
    SetCursorShown(true);
  } else if (presenter.Mode == PresentMode::Live) {
    SmallConsoleEnding(video);
  } else if (presenter.Mode == PresentMode::Plain) {
    static char text[PlainScreenCapacity];
    WriteBytes(Target.Output, text, PlainScreenInto(video, true, text));
  }
}

}  // namespace

std::vector<ConsoleCell> ConsoleRow(const HostVideo& video, int row, int width) {
  std::vector<ConsoleCell> line(static_cast<size_t>(width > 0 ? width : 0));
  if (row < 1 || row > HostVideo::Rows) return line;
  for (int column = 1; column <= HostVideo::Columns && column <= width; ++column) {
    const VideoCell& cell = video.Cells[(row - 1) * HostVideo::Columns + (column - 1)];
    const char32_t glyph = Cp437Glyph(cell.Character);
    // Code 0 shows an empty cell; every glyph of the chart lies in UTF-16's first plane.
    line[static_cast<size_t>(column - 1)] =
        ConsoleCell{glyph == 0 ? L' ' : static_cast<wchar_t>(glyph), cell.Attribute};
  }
  return line;
}

// A console is no byte stream: the file layer writes the words to it in UTF-16 from code page
// 437 (host/win32/files.cpp), so they show right in any console code page, and UTF-8 bytes
// would show there as the code page 437 characters of their bytes, even when --utf8 asked.
bool UnpackedWordsInUtf8(bool) { return false; }

void StartPresenting(HostVideo& video, int outputFd, PresentMode mode, bool utf8) {
  ResetPresenter(video.Presenter, outputFd, mode, utf8, TickNs);
  Target = ConsoleTarget{};
  Target.Output = OutputHandle(outputFd);
}

void BeginPresenting(HostVideo& video, int outputFd) {
  DWORD mode = 0;
  const bool console = GetConsoleMode(OutputHandle(outputFd), &mode) != 0;
  StartPresenting(video, outputFd, console ? PresentMode::Live : PresentMode::Plain, true);
  CONSOLE_CURSOR_INFO cursor;
  if (console && GetConsoleCursorInfo(Target.Output, &cursor)) Target.CursorSize = cursor.dwSize;
  InterruptSlot = AddInterruptStep(LeaveScreenOnInterrupt, &video);
}

void EndPresenting(HostVideo& video) {
  PresenterState& presenter = video.Presenter;
  presenter.HeldForTyping = false;
  // The interrupt step stays until the end is written: a Ctrl-C in the middle of it then
  // writes the whole screen once more rather than leave half of it.
  if (presenter.Mode == PresentMode::Live) {
    Draw(video, true);
  } else if (presenter.Mode == PresentMode::Plain) {
    const std::string text = PlainScreen(video);
    if (!WriteBytes(Target.Output, text.data(), text.size())) {
      const DWORD error = GetLastError();
      presenter.EndNotWritten = true;
      presenter.EndWriteCause =
          error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? HostCause::NoSpace : HostCause::None;
    }
  }
  RemoveInterruptStep(InterruptSlot);
  InterruptSlot = -1;
  presenter.Mode = PresentMode::Off;
}

void PresentIfDue(HostVideo& video) {
  if (DrawIsDue(video.Presenter)) {
    Draw(video, false);
  }
}

void PresentNow(HostVideo& video) {
  if (DrawIsDueNow(video.Presenter)) {
    Draw(video, false);
  }
}

void HoldWhileTyping(HostVideo& video) {
  // A console's input and its screen are one console: a program has one.
  DWORD mode = 0;
  if (video.Presenter.Mode == PresentMode::Live && GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0) {
    video.Presenter.HeldForTyping = true;
  }
}
