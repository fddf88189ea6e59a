/*
 * Checks the presenter by the bytes it sends. FakeTerminal plays them back onto a grid of cells,
 * and PaintSample and ExpectedRow supply a known store and the rows it should leave there; other
 * tests compare exact byte strings. Pacing is tested over a pipe with a clock the test moves, and
 * BeginPresenting runs on a pipe and on pseudo-terminals, with a forked child for each signal.
 * Drain collects what was sent and relies on a non-blocking reading end.
 */
#include "host/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/glyphs.h"

namespace {

// A terminal just large enough for what the presenter sends: cursor positioning, erasing
// a line, renditions, cursor visibility and one-column glyphs with deferred wrapping.
struct FakeTerminal {
  int rows;
  int columns;
  std::vector<std::vector<std::string>> cells;
  int row = 1;
  int column = 1;
  bool pendingWrap = false;
  bool cursorVisible = true;
  bool scrolled = false;
  bool wholeScreenErased = false;

  // Cells start as "~", which the sample does not paint, so an untouched cell can be told from an
  // erased one.
  FakeTerminal(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r), std::vector<std::string>(static_cast<size_t>(c), "~")) {}

  std::string Row(int r) const {
    std::string text;
    for (const std::string& glyph : cells[static_cast<size_t>(r - 1)]) {
      text += glyph;
    }
    return text;
  }

  // Control sequences go to Control, anything else to Print one glyph at a time. A failed ASSERT
  // leaves only this function, so the calling test runs on with the grid as it stands.
  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only control sequences are expected";
        size_t end = i + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
          ++end;
        }
        ASSERT_LT(end, bytes.size());
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[i]);
      ASSERT_GE(lead, 0x20) << "a control character reached the terminal";
      // The lead byte gives the length of a UTF-8 glyph: 0xE2, which begins the box-drawing
      // characters, is below 0xF0 and means 3 bytes.
      const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      Print(bytes.substr(i, length));
      i += length;
    }
  }

  void Control(const std::string& parameters, char final) {
    // A control sequence cancels a waiting wrap, so a full-width row followed by a cursor position
    // does not run on.
    pendingWrap = false;
    if (final == 'H') {
      int r = 1;
      int c = 1;
      if (!parameters.empty()) {
        std::sscanf(parameters.c_str(), "%d;%d", &r, &c);
      }
      row = std::min(std::max(r, 1), rows);
      column = std::min(std::max(c, 1), columns);
    } else if (final == 'K') {
      ASSERT_EQ(parameters, "2");
      for (std::string& glyph : cells[static_cast<size_t>(row - 1)]) {
        glyph = " ";
      }
    } else if (final == 'J') {
      wholeScreenErased = true;
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(parameters, "?25");
      cursorVisible = final == 'h';
    } else {
      // Renditions are accepted but not kept; a test of their own compares their bytes.
      ASSERT_EQ(final, 'm');
    }
  }

  // A glyph in the last column leaves the cursor there, and the wrap comes with the next one. With
  // 80 columns, glyph 80 fills the row and glyph 81 goes to column 1 of the next; on the last row
  // it sets scrolled and is dropped.
  void Print(const std::string& glyph) {
    if (pendingWrap) {
      pendingWrap = false;
      column = 1;
      if (row == rows) {
        scrolled = true;
        return;
      }
      ++row;
    }
    cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = glyph;
    if (column == columns) {
      pendingWrap = true;  // the next glyph would wrap, and on the last row scroll
    } else {
      ++column;
    }
  }
};

// The rows are chosen for their edges: 2, 12 and 24 fill 80 columns, row 3 has codes below 0x20
// that must go out as glyphs, rows 4 to 7 stay blank, and row 25 belongs in PlainScreen but not on
// a terminal.
void PaintSample(HostVideo& video) {
  ClearRows(video, 1, 24);
  auto put = [&](int row, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      video.Cells[static_cast<size_t>((row - 1) * 80 + column - 1) + i].Character = static_cast<uint8_t>(text[i]);
    }
  };
  put(2, 1, std::string(80, '\xCD'));
  put(3, 1, "Row three \x01\x10\x1F and \x82t\x82");
  put(8, 1, "\xDA\xC4 WORDS.TXT  /B");
  put(9, 1, "\xC0\xC4\x10WORDS5");
  put(12, 1, std::string(80, 'x'));
  put(24, 1, std::string(80, '-'));
  put(25, 1, "row 25 of the store");
  CellsChanged(video, 0, HostVideo::CellCount - 1);
}

// What rows 1 to 24 of a terminal of the given size must show: each store row cut to
// what fits, the last visible row one cell short when it is the terminal's full width.
std::string ExpectedRow(const HostVideo& video, int row, int rows, int columns, bool utf8) {
  int width = std::min(columns, 80);
  // At 24 x 80, row 24 shows 79 cells and then the blank left by the erase.
  if (row == rows && width == columns) {
    --width;
  }
  std::string text;
  for (int column = 1; column <= columns; ++column) {
    if (column <= width) {
      AppendGlyph(text, video.Cells[static_cast<size_t>((row - 1) * 80 + column - 1)].Character, utf8);
    } else {
      text += ' ';
    }
  }
  return text;
}

TEST(TerminalUpdate, EachTerminalSizeGetsWhatFitsWithoutScrolling) {
  struct SizeCase {
    int rows;
    int columns;
  };
  // 24 x 80 puts the last row at full width, 50 x 132 leaves room beside and below, 30 x 79 loses
  // one column, and at 1 x 1 the single cell is the corner that must not be written.
  const std::vector<SizeCase> cases = {{25, 80}, {24, 80}, {50, 132}, {20, 60}, {5, 10}, {30, 79}, {1, 1}};
  for (const bool utf8 : {true, false}) {
    for (const SizeCase& c : cases) {
      HostVideo video;
      // With Off, PresentIfDue returns at once, so the dirty rows wait for the test's own call to
      // TerminalUpdate.
      StartPresenting(video, -1, PresentMode::Off, utf8);
      HideCursor(video);
      PaintSample(video);
      FakeTerminal terminal(c.rows, c.columns);
      terminal.Feed(TerminalUpdate(video, c.rows, c.columns, false));
      const std::string where = std::to_string(c.rows) + "x" + std::to_string(c.columns) + (utf8 ? " utf8" : " ascii");
      EXPECT_FALSE(terminal.scrolled) << where;
      EXPECT_FALSE(terminal.wholeScreenErased) << where;
      EXPECT_FALSE(terminal.cursorVisible) << where;
      for (int row = 1; row <= c.rows; ++row) {
        if (row <= 24) {
          EXPECT_EQ(terminal.Row(row), ExpectedRow(video, row, c.rows, c.columns, utf8)) << where << " row " << row;
        } else {
          EXPECT_EQ(terminal.Row(row), std::string(static_cast<size_t>(c.columns), '~')) << where << " row " << row;
        }
      }
    }
  }
}

TEST(TerminalUpdate, OnlyChangedRowsAreSentAndTheCursorComesBackAtTheEnd) {
  HostVideo video;
  StartPresenting(video, -1, PresentMode::Off, true);
  HideCursor(video);
  PaintSample(video);
  TerminalUpdate(video, 25, 80, false);

  // Cell 11 * 80 is row 12, column 1. One changed cell sends its whole row again, the 7 and 79
  // x's, and the cursor is not hidden again because the first update did that.
  video.Cells[11 * 80].Character = '7';
  CellsChanged(video, 11 * 80, 11 * 80);
  const std::string counter = TerminalUpdate(video, 25, 80, false);
  EXPECT_EQ(counter, "\x1b[12;1H\x1b[2K7" + std::string(79, 'x'));
  EXPECT_EQ(TerminalUpdate(video, 25, 80, false), "");

  MoveCursor(video, 24, 1);
  ShowCursor(video);
  EXPECT_EQ(TerminalUpdate(video, 25, 80, false), "\x1b[24;1H\x1b[?25h");
  // The end gives the cursor back even when the store still hides it.
  HideCursor(video);
  EXPECT_EQ(TerminalUpdate(video, 25, 80, true), "\x1b[24;1H\x1b[?25h");
}

TEST(TerminalUpdate, AttributesOtherThanLightGreyBecomeRenditions) {
  HostVideo video;
  StartPresenting(video, -1, PresentMode::Off, true);
  HideCursor(video);
  video.Cells[0] = VideoCell{'A', 0x1E};  // yellow on blue
  video.Cells[1] = VideoCell{'B', 0x70};  // black on light grey
  video.Cells[2] = VideoCell{'C', 0x07};
  CellsChanged(video, 0, 2);
  const std::string update = TerminalUpdate(video, 25, 80, false);
  // 0x70 has foreground 0 and background 7, giving 30 and 47. 0x07 is the bare reset, and as the
  // row then ends in the default, no reset follows C.
  EXPECT_EQ(update, "\x1b[?25l\x1b[1;1H\x1b[2K\x1b[0;1;33;44mA\x1b[0;30;47mB\x1b[0mC");
}

TEST(PlainScreen, RowsUpToTheLastNonBlankOneWithoutTrailingBlanks) {
  HostVideo video;
  EXPECT_EQ(PlainScreen(video), "");
  PaintSample(video);
  std::string rule;
  for (int i = 0; i < 80; ++i) {
    rule += "\u2550";
  }
  // Blank row 1 gives the first line feed. Of the five after row 3, one ends it and four stand for
  // rows 4 to 7.
  const std::string upToRow12 = "\n" + rule + "\nRow three \u263A\u25BA\u25BC and \u00E9t\u00E9\n\n\n\n\n" +
                                "\u250C\u2500 WORDS.TXT  /B\n\u2514\u2500\u25BAWORDS5\n\n\n" + std::string(80, 'x') + "\n";
  // The 11 line feeds are the blank rows 13 to 23.
  EXPECT_EQ(PlainScreen(video), upToRow12 + std::string(11, '\n') + std::string(80, '-') + "\nrow 25 of the store\n");

  ClearRows(video, 24, 25);
  EXPECT_EQ(PlainScreen(video), upToRow12);
}

// Time stands still unless a test moves it.
int64_t FakeNow = 0;
int64_t FakeClock() { return FakeNow; }

// Reads until nothing is waiting. On a blocking fd with a writer still open, the last read would
// wait instead of ending the loop.
std::string Drain(int fd) {
  std::string data;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) {
      return data;
    }
    data.append(buffer, static_cast<size_t>(got));
  }
}

TEST(TerminalPacing, DrawsAtMostEveryIntervalAndAlwaysAtTheEnd) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  HostVideo video;
  // Has to come before StartPresenting, which puts in the system clock where none is set.
  video.Presenter.Clock = FakeClock;
  FakeNow = 1'000'000'000;
  StartPresenting(video, pipeFds[1], PresentMode::Live, true);
  HideCursor(video);

  ClearRows(video, 1, 24);  // the first change is drawn at once
  EXPECT_NE(Drain(pipeFds[0]), "");

  struct Step {
    int64_t afterNs;  // since the first draw
    bool drawn;
  };
  const int64_t start = FakeNow;
  // The interval runs from the last draw: after the one at RefreshIntervalNs the next is due at
  // twice that, so a nanosecond earlier draws nothing. Missed intervals are not made up: after the
  // draw at five, 3 ns later nothing is due.
  const std::vector<Step> steps = {
      {1, false},
      {RefreshIntervalNs - 1, false},
      {RefreshIntervalNs, true},
      {RefreshIntervalNs + 1, false},
      {2 * RefreshIntervalNs - 1, false},
      {5 * RefreshIntervalNs, true},
      {5 * RefreshIntervalNs + 3, false},
  };
  for (const Step& step : steps) {
    FakeNow = start + step.afterNs;
    // The clock is looked at only once in so many changes, so each step makes that many.
    for (int change = 0; change < ChangesPerClockReading; ++change) {
      video.Cells[11 * 80].Character++;
      CellsChanged(video, 11 * 80, 11 * 80);
    }
    EXPECT_EQ(!Drain(pipeFds[0]).empty(), step.drawn) << step.afterNs;
  }

  // FakeNow still stands 3 ns after the last draw, so this change stays dirty until EndPresenting
  // draws it.
  video.Cells[14 * 80].Character = 'D';
  CellsChanged(video, 14 * 80, 14 * 80);  // not due
  EXPECT_EQ(Drain(pipeFds[0]), "");
  MoveCursor(video, 24, 1);
  ShowCursor(video);
  EndPresenting(video);
  const std::string last = Drain(pipeFds[0]);
  EXPECT_NE(last.find("\x1b[15;1H\x1b[2KD"), std::string::npos);
  EXPECT_TRUE(last.ends_with("\x1b[24;1H\x1b[?25h")) << last;
  EXPECT_EQ(video.Presenter.Mode, PresentMode::Off);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(BeginPresenting, APipeGetsNothingUntilTheEndAndThenThePlainScreen) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  HostVideo video;
  BeginPresenting(video, pipeFds[1]);
  EXPECT_EQ(video.Presenter.Mode, PresentMode::Plain);
  HideCursor(video);
  PaintSample(video);
  EXPECT_EQ(Drain(pipeFds[0]), "");
  // Nobody reads while this writes, so the text has to fit in the pipe, or WriteAll would wait for
  // ever. It is at most 25 * (80 * 3 + 1) = 6025 bytes.
  EndPresenting(video);
  EXPECT_EQ(Drain(pipeFds[0]), PlainScreen(video));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// A pseudo-terminal of a given size: the presenter writes to slave and the test reads from master.
// slave stays -1 when the setup fails, so tests check it first.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty(int rows, int columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      return;
    }
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);  // bytes arrive as sent
    tcsetattr(slave, TCSANOW, &settings);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave, TIOCSWINSZ, &size);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

TEST(BeginPresenting, ATerminalIsDrawnLiveInTheLocalesCharacterSet) {
  struct LocaleCase {
    const char* locale;
    bool utf8;
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  for (const LocaleCase& c : {LocaleCase{"C.UTF-8", true}, LocaleCase{"C", false}}) {
    Pty pty(25, 80);
    ASSERT_GE(pty.slave, 0);
    // LC_ALL outranks LC_CTYPE and LANG, so the user's own settings do not sway the result.
    setenv("LC_ALL", c.locale, 1);
    HostVideo video;
    BeginPresenting(video, pty.slave);
    EXPECT_EQ(video.Presenter.Mode, PresentMode::Live) << c.locale;
    EXPECT_EQ(video.Presenter.Utf8, c.utf8) << c.locale;
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the program's own locale is left alone";
    HideCursor(video);
    PaintSample(video);
    MoveCursor(video, 24, 1);
    ShowCursor(video);
    EndPresenting(video);

    FakeTerminal terminal(25, 80);
    // However many draws the real clock allowed, the bytes played in order must end in the same
    // picture.
    terminal.Feed(Drain(pty.master));
    for (int row = 1; row <= 24; ++row) {
      EXPECT_EQ(terminal.Row(row), ExpectedRow(video, row, 25, 80, c.utf8)) << c.locale << " row " << row;
    }
    EXPECT_EQ(terminal.Row(25), std::string(80, '~')) << c.locale;
    EXPECT_TRUE(terminal.cursorVisible) << c.locale;
    EXPECT_EQ(terminal.row, 24) << c.locale;
    EXPECT_EQ(terminal.column, 1) << c.locale;
  }
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

TEST(BeginPresenting, AnInterruptGivesTheCursorBackAndEndsByTheSignal) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    Pty pty(25, 80);
    ASSERT_GE(pty.slave, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      HostVideo video;
      BeginPresenting(video, pty.slave);
      HideCursor(video);
      PaintSample(video);
      // EndPresenting is not reached, so the closing cursor sequence checked below has to come
      // from the interrupt step.
      raise(signalNumber);
      _exit(0);  // not reached: the signal ends the program
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << signalNumber;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signalNumber);
    }
    const std::string sent = Drain(pty.master);
    // Shows that the cursor really had been hidden before the signal, so that giving it back is
    // put to the test.
    EXPECT_NE(sent.find("\x1b[?25l"), std::string::npos) << signalNumber;
    EXPECT_TRUE(sent.ends_with("\x1b[24;1H\x1b[?25h")) << signalNumber;
  }
}

}  // namespace
