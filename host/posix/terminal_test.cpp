/*
 * Checks the bytes the presenter sends to a terminal by playing them into a small model of one,
 * FakeTerminal, and comparing what it then shows with the character store. The earlier tests call
 * TerminalUpdate, StopUpdateInto and RepaintInto directly, so sizes, resizes and stops happen
 * exactly where the test puts them. The later ones run the presenter over pipes, pseudo-terminals
 * and forked children, with real signals. The usual course is to hide the cursor, paint the
 * sample, present, change the counter, present again and finish with the cursor at row 24, column
 * 1. Expected pictures are computed from the store, not from the bytes sent.
 */
#include "host/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/glyphs.h"
#include "host/posix/children_can_stop.h"
#include "host/posix/terminal.h"

namespace {

// A terminal just large enough for what the presenter sends: cursor positioning, erasing
// a line or the rest of the screen, renditions, cursor visibility, one-column glyphs with
// deferred wrapping, and carriage returns and line feeds, a line feed at the foot scrolling
// the top row into the scrollback. It sits behind a tty that sends a line feed as CR LF, as
// ttys do. It is resized as tmux resizes a pane: growing brings rows back from the
// scrollback above the screen, shrinking drops the rows under the cursor first and pushes
// the rest from the top into the scrollback; columns are cut or padded, never re-wrapped.
struct FakeTerminal {
  int rows;
  int columns;
  // One string per cell, because a glyph can take several bytes in UTF-8. Row r, column c is
  // cells[r - 1][c - 1].
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> scrollback;  // oldest first, trailing blanks cut
  // Row and column count from 1, as the control sequences do, and stay within the terminal's size.
  int row = 1;
  int column = 1;
  // Set by a glyph printed in the last column: the cursor stays there and the move to the next row
  // waits for another glyph, so a full last row scrolls nothing by itself.
  bool pendingWrap = false;
  bool cursorVisible = true;
  // Records that an erase of the whole screen arrived. The cells are left alone then;
  // ExpectScreenShown fails on the flag instead.
  bool wholeScreenErased = false;

  // Cells start as tildes and not as blanks, so that a cell the presenter neither erased nor
  // overwrote shows up in a comparison.
  FakeTerminal(int r, int c) : rows(r), columns(c), cells(static_cast<size_t>(r), BlankRow(c, "~")) {}

  static std::vector<std::string> BlankRow(int width, const char* glyph = " ") {
    return std::vector<std::string>(static_cast<size_t>(width), glyph);
  }

  // Fills the terminal as a shell leaves it: a line of earlier output on every row but the
  // last, where the cursor waits. Returns what the terminal then shows, row by row.
  std::vector<std::string> ShowEarlierOutput() {
    // With 25 rows this leaves "earlier 1" to "earlier 24" and an empty row 25. A terminal of one
    // row gets only the empty line.
    for (int r = 1; r <= rows; ++r) {
      cells[static_cast<size_t>(r - 1)] = BlankRow(columns);
      const std::string text = r < rows ? "earlier " + std::to_string(r) : "";
      for (size_t i = 0; i < text.size() && i < static_cast<size_t>(columns); ++i) {
        cells[static_cast<size_t>(r - 1)][i] = std::string(1, text[i]);
      }
    }
    row = rows;
    column = 1;
    // Called on a new terminal the scrollback is still empty, so the result has one entry per row,
    // the last one empty for the cursor's line.
    return Lines();
  }

  // The result can have more bytes than the terminal has columns, since a line-drawing glyph takes
  // three in UTF-8.
  std::string Row(int r) const {
    std::string text;
    for (const std::string& glyph : cells[static_cast<size_t>(r - 1)]) {
      text += glyph;
    }
    return text;
  }

  static std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') {
      text.pop_back();
    }
    return text;
  }

  // The scrollback and then the screen, each row without its trailing blanks.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines = scrollback;
    for (int r = 1; r <= rows; ++r) {
      lines.push_back(Trimmed(Row(r)));
    }
    return lines;
  }

  // The cursor's row stays as it is: callers scroll only when the cursor is on the last row, and
  // it remains there while the text moves up.
  void ScrollUp() {
    scrollback.push_back(Trimmed(Row(1)));
    cells.erase(cells.begin());
    cells.push_back(BlankRow(columns));
  }

  void Resize(int newRows, int newColumns) {
    // Widths change before heights, so that a row pushed into the scrollback below is already cut
    // to the new width.
    for (std::vector<std::string>& cellsOfRow : cells) {
      cellsOfRow.resize(static_cast<size_t>(newColumns), " ");
    }
    // The cut also keeps the copying below in range: a line that comes back has at most newColumns
    // bytes for newColumns cells.
    for (std::string& line : scrollback) {
      line = line.substr(0, static_cast<size_t>(newColumns));  // one byte a glyph there
    }
    if (newRows < rows) {
      // From 40 rows to 20 with the cursor on row 24, the 16 rows under it are dropped and 4 go
      // from the top into the scrollback, which leaves the cursor on row 20. With the cursor on
      // row 1, all 20 are dropped and the scrollback does not change.
      const int dropped = std::min(rows - newRows, rows - row);
      cells.resize(static_cast<size_t>(rows - dropped));
      for (int pushed = 0; pushed < rows - newRows - dropped; ++pushed) {
        scrollback.push_back(Trimmed(Row(1)));
        cells.erase(cells.begin());
        --row;
      }
    } else {
      // From 25 rows to 40 with 25 lines in the scrollback, the newest 15 come back at the top and
      // a cursor on row 1 moves to row 16. When the scrollback runs out, blank rows are added at
      // the foot and the cursor keeps its row. An unchanged height adds nothing.
      for (int added = 0; added < newRows - rows; ++added) {
        if (!scrollback.empty()) {
          std::vector<std::string> back = BlankRow(newColumns);
          for (size_t i = 0; i < scrollback.back().size(); ++i) {
            back[i] = std::string(1, scrollback.back()[i]);
          }
          scrollback.pop_back();
          // The newest line is taken first and each older one goes in above it, which keeps their
          // order.
          cells.insert(cells.begin(), back);
          ++row;
        } else {
          cells.push_back(BlankRow(newColumns));
        }
      }
    }
    rows = newRows;
    columns = newColumns;
    row = std::min(row, rows);
    column = std::min(column, columns);
    pendingWrap = false;
  }

  // Returns void because the ASSERT macros require it. A failed one leaves only this function; the
  // test that called it goes on with the terminal as it then stands.
  void Feed(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      if (bytes[i] == '\x1b') {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only control sequences are expected";
        size_t end = i + 2;
        // The sequence ends at the first byte from 0x40 to 0x7E. Digits, the semicolon and the
        // question mark lie below that range, so ESC [ ? 2 5 l gives the parameters "?25" and the
        // final byte l.
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) {
          ++end;
        }
        ASSERT_LT(end, bytes.size());
        Control(bytes.substr(i + 2, end - i - 2), bytes[end]);
        i = end + 1;
        continue;
      }
      if (bytes[i] == '\n' || bytes[i] == '\r') {
        // Without this a full row followed by a line feed would move down twice, once for the wrap
        // and once for the line feed.
        pendingWrap = false;
        column = 1;
        if (bytes[i] == '\n') {
          if (row == rows) {
            ScrollUp();
          } else {
            ++row;
          }
        }
        ++i;
        continue;
      }
      const auto lead = static_cast<unsigned char>(bytes[i]);
      ASSERT_GE(lead, 0x20) << "a control character reached the terminal";
      // The lead byte tells the length of a UTF-8 sequence: 0xC3, which begins an e with an acute
      // accent, gives 2, and 0xE2, which begins the line-drawing glyphs, gives 3.
      const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      Print(bytes.substr(i, length));
      i += length;
    }
  }

  void Control(const std::string& parameters, char final) {
    // Done for each sequence, including those that change only the rendition or the cursor's
    // visibility.
    pendingWrap = false;
    if (final == 'H') {
      // Without parameters the cursor goes to row 1, column 1. Positions outside the terminal are
      // clamped, so row 25 on a terminal of 24 rows means row 24.
      int r = 1;
      int c = 1;
      if (!parameters.empty()) {
        std::sscanf(parameters.c_str(), "%d;%d", &r, &c);
      }
      row = std::min(std::max(r, 1), rows);
      column = std::min(std::max(c, 1), columns);
    } else if (final == 'K') {
      // Only the erase of the whole row is accepted. It does not move the cursor, so the text that
      // follows starts where the cursor was put before.
      ASSERT_EQ(parameters, "2");
      cells[static_cast<size_t>(row - 1)] = BlankRow(columns);
    } else if (final == 'J') {
      if (parameters == "2") {
        wholeScreenErased = true;
      } else {
        ASSERT_EQ(parameters, "");
        // Erases from the cursor's own cell to the end of its row and then every row below; cells
        // to the left and rows above keep their glyphs.
        for (int c = column; c <= columns; ++c) {
          cells[static_cast<size_t>(row - 1)][static_cast<size_t>(c - 1)] = " ";
        }
        for (int r = row + 1; r <= rows; ++r) {
          cells[static_cast<size_t>(r - 1)] = BlankRow(columns);
        }
      }
    } else if (final == 'h' || final == 'l') {
      ASSERT_EQ(parameters, "?25");
      cursorVisible = final == 'h';
    } else {
      // Renditions are accepted but not modelled, so a wrong colour goes unseen here;
      // AttributesOtherThanLightGreyBecomeRenditions compares their bytes.
      ASSERT_EQ(final, 'm');
    }
  }

  void Print(const std::string& glyph) {
    // Carries out the wrap that the previous glyph left waiting: on 80 columns the 80th glyph
    // leaves the cursor in column 80, and the 81st lands in column 1 of the next row.
    if (pendingWrap) {
      pendingWrap = false;
      column = 1;
      if (row == rows) {
        ScrollUp();
      } else {
        ++row;
      }
    }
    cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)] = glyph;
    if (column == columns) {
      pendingWrap = true;  // the next glyph wraps, and on the last row scrolls
    } else {
      ++column;
    }
  }
};

// Paints a screen with the awkward cases in it: rows that fill all 80 columns, character codes
// below 0x20 and above 0x7F, blank rows in between, and text in row 25. The whole store is
// reported as changed once, after the last write.
void PaintSample(HostVideo& video) {
  ClearRows(video, 1, 24);
  auto put = [&](int row, int column, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      // Cells run row by row, 80 to a row, so row 12 starts at index 880. Only the character is
      // written; the attribute keeps its value.
      video.Cells[static_cast<size_t>((row - 1) * 80 + column - 1) + i].Character = static_cast<uint8_t>(text[i]);
    }
  };
  put(2, 1, std::string(80, '\xCD'));
  // The codes 0x01, 0x10 and 0x1F must reach the terminal as glyphs, because Feed rejects a raw
  // control character.
  put(3, 1, "Row three \x01\x10\x1F and \x82t\x82");
  put(8, 1, "\xDA\xC4 WORDS.TXT  /B");
  put(9, 1, "\xC0\xC4\x10WORDS5");
  put(12, 1, std::string(80, 'x'));
  put(24, 1, std::string(80, '-'));
  // Belongs to the screen as text only. A terminal that shows the screen must not get this row,
  // which ExpectScreenShown checks by wanting blanks under row 24.
  put(25, 1, "row 25 of the store");
  CellsChanged(video, 0, HostVideo::CellCount - 1);
}

// What row row of a terminal that shows the screen must hold: the store's row, one cell
// short when it is the terminal's last row and the terminal is exactly 80 wide, and blanks
// out to the terminal's width.
std::string ExpectedRow(const HostVideo& video, int row, int rows, int columns, bool utf8) {
  int width = 80;
  // On 24 x 80 this makes row 24 79 cells and a blank. On 25 x 80 row 24 is not the last row and
  // keeps all 80, and at 120 columns there is room beyond the 80th cell.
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

// The screen as text, as a terminal columns wide shows it: each row of the plain screen in
// pieces as wide as the terminal, trailing blanks cut, and the empty line where the cursor
// waits after it.
std::vector<std::string> WrappedPlainScreen(const HostVideo& video, int columns, bool utf8) {
  std::vector<std::string> lines;
  int lastRow = 25;
  // Looks for the last row with text, as the plain screen ends there. With the sample that is row
  // 25; an empty store ends at 0 and leaves just the cursor's line.
  while (lastRow > 0 && RowCharacters(video, static_cast<int16_t>(lastRow)).empty()) {
    --lastRow;
  }
  for (int row = 1; row <= lastRow; ++row) {
    const std::string characters = RowCharacters(video, static_cast<int16_t>(row));
    std::string piece;
    for (size_t i = 0; i < characters.size(); ++i) {
      // A piece is closed only when another character follows it, which matches the deferred wrap:
      // 80 characters on 60 columns give pieces of 60 and 20, and on 10 columns eight pieces with
      // no empty ninth.
      if (i > 0 && i % static_cast<size_t>(columns) == 0) {
        lines.push_back(FakeTerminal::Trimmed(piece));  // as a terminal row is read back
        piece.clear();
      }
      AppendGlyph(piece, static_cast<uint8_t>(characters[i]), utf8);
    }
    lines.push_back(piece);
  }
  lines.push_back("");
  return lines;
}

// Passes the terminal's size of the moment, so a Resize before the call is what the draw gets to
// see.
void Present(HostVideo& video, FakeTerminal& terminal, bool finalDraw) {
  terminal.Feed(TerminalUpdate(video, terminal.rows, terminal.columns, finalDraw));
}

// Overwrites the start of row 12, whose first cell is 11 * 80 = 880. "[4711]" changes cells 880 to
// 885 and leaves the x characters after it. The counter must not be empty, or the reported range
// would end before it starts.
void CountTo(HostVideo& video, const std::string& counter) {
  for (size_t i = 0; i < counter.size(); ++i) {
    video.Cells[11 * 80 + i].Character = static_cast<uint8_t>(counter[i]);
  }
  CellsChanged(video, 11 * 80, 11 * 80 + static_cast<int>(counter.size()) - 1);
}

// The end of a run on terminal: the cursor comes back at row 24, column 1.
void PresentTheEnd(HostVideo& video, FakeTerminal& terminal) {
  MoveCursor(video, 24, 1);
  ShowCursor(video);
  Present(video, terminal, true);
}

// What a terminal of the final size must show at the end of a run whose screen went live:
// the screen in rows 1 to 24 and nothing under it, the cursor at row 24, column 1.
void ExpectScreenShown(const HostVideo& video, const FakeTerminal& terminal, bool utf8, const std::string& where) {
  for (int row = 1; row <= terminal.rows; ++row) {
    // Rows beyond 24 must be blank to the full width, so leftovers of earlier output under the
    // screen count as failures.
    if (row <= 24) {
      EXPECT_EQ(terminal.Row(row), ExpectedRow(video, row, terminal.rows, terminal.columns, utf8))
          << where << " row " << row;
    } else {
      EXPECT_EQ(terminal.Row(row), std::string(static_cast<size_t>(terminal.columns), ' ')) << where << " row " << row;
    }
  }
  EXPECT_TRUE(terminal.cursorVisible) << where;
  EXPECT_EQ(terminal.row, 24) << where;
  EXPECT_EQ(terminal.column, 1) << where;
  EXPECT_FALSE(terminal.wholeScreenErased) << where;
}

// Runs one whole program on each size, in both character sets: two draws while it runs, then the
// final one. Sizes that fit must show the screen with the earlier output in the scrollback; the
// others must stay untouched until the final text.
TEST(TerminalUpdate, EachTerminalSizeShowsTheWholeScreenAndKeepsWhatWasThere) {
  struct SizeCase {
    int rows;
    int columns;
  };
  // The sizes lie on both sides of the limit: 24 x 80 just fits, 25 x 79 and 30 x 79 fail on the
  // width alone, and 1 x 1 forces a wrap after each glyph.
  const std::vector<SizeCase> cases = {{20, 60},  {25, 79}, {24, 80}, {25, 80}, {40, 120},
                                       {50, 132}, {5, 10},  {30, 79}, {1, 1}};
  for (const bool utf8 : {true, false}) {
    for (const SizeCase& c : cases) {
      const std::string where = std::to_string(c.columns) + "x" + std::to_string(c.rows) + (utf8 ? " utf8" : " ascii");
      HostVideo video;
      // No descriptor and PresentMode::Off: the test asks for the bytes itself through
      // TerminalUpdate.
      StartPresenting(video, -1, PresentMode::Off, utf8);
      FakeTerminal terminal(c.rows, c.columns);
      const std::vector<std::string> earlier = terminal.ShowEarlierOutput();
      HideCursor(video);
      PaintSample(video);
      Present(video, terminal, false);
      CountTo(video, "[4711]");
      Present(video, terminal, false);
      const bool fits = c.rows >= 24 && c.columns >= 80;
      EXPECT_EQ(ScreenFits(c.rows, c.columns), fits) << where;
      if (fits) {
        EXPECT_FALSE(terminal.cursorVisible) << where;
      } else {
        EXPECT_EQ(terminal.Lines(), earlier) << where << ": nothing is drawn while it runs";
        EXPECT_TRUE(terminal.cursorVisible) << where;
      }
      PresentTheEnd(video, terminal);

      if (fits) {
        // The comparison is exact, so a draw that scrolled rows of the screen itself away would
        // fail, as would one that lost an earlier line.
        EXPECT_EQ(terminal.scrollback, earlier) << where << ": only the earlier output scrolled away, all of it";
        ExpectScreenShown(video, terminal, utf8, where);
      } else {
        // The text starts on the cursor's line, under the earlier output, and leaves the
        // cursor on the line after its last row.
        std::vector<std::string> expected(earlier.begin(), earlier.end() - 1);
        // On 20 x 60 the sample gives 29 lines: 25 rows, one extra piece for each of the full rows
        // 2, 12 and 24, and the empty line for the cursor.
        const std::vector<std::string> text = WrappedPlainScreen(video, c.columns, utf8);
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(terminal.Lines(), expected) << where;
        EXPECT_TRUE(terminal.cursorVisible) << where;
        EXPECT_EQ(terminal.row, c.rows) << where;
        EXPECT_EQ(terminal.column, 1) << where;
      }
    }
  }
}

// Puts the terminal through a series of sizes with a draw after each, except where a case leaves
// one out, and checks that the earlier output survives and the final picture fits the last size.
TEST(TerminalUpdate, AResizeDuringTheRunIsFollowedAtTheNextDraw) {
  struct Size {
    int rows;
    int columns;
  };
  struct ResizeCase {
    const char* what;
    std::vector<Size> sizes;  // the first at the start; each later one followed by a draw
    bool lastResizeUnseen;    // the size before the last went by without a draw in between
  };
  const std::vector<ResizeCase> cases = {
      {"grown", {{25, 80}, {40, 120}}, false},
      {"shrunk, still large enough", {{40, 120}, {24, 80}}, false},
      {"shrunk below 80 x 24", {{40, 120}, {20, 60}}, false},
      {"small at first, then grown", {{20, 60}, {25, 80}}, false},
      {"shrunk below and grown back", {{25, 80}, {20, 60}, {25, 80}}, false},
      {"shrunk and grown back between two draws", {{25, 80}, {20, 60}, {25, 80}}, true},
  };
  for (const ResizeCase& c : cases) {
    HostVideo video;
    StartPresenting(video, -1, PresentMode::Off, true);
    FakeTerminal terminal(c.sizes[0].rows, c.sizes[0].columns);
    terminal.ShowEarlierOutput();
    std::vector<std::string> before;  // what the terminal showed when the screen first went up
    HideCursor(video);
    PaintSample(video);
    for (size_t step = 0; step < c.sizes.size(); ++step) {
      // The first size is the one the terminal was made with, so the first Resize changes neither
      // its rows nor its text.
      terminal.Resize(c.sizes[step].rows, c.sizes[step].columns);
      // With three sizes and lastResizeUnseen set, this leaves out the draw at step 1, the small
      // size in the middle.
      const bool drawn = !(c.lastResizeUnseen && step == c.sizes.size() - 2);
      if (!drawn) {
        continue;
      }
      if (c.lastResizeUnseen && step == c.sizes.size() - 1) {
        // The draw gets the same 25 x 80 as the last one, so the size cannot tell it that rows
        // were dropped and others came back from the scrollback. Only this flag does.
        video.Presenter.Resized = true;  // as the draw learns it from the SIGWINCHes it counted
      }
      // Taken just before the first draw that fits. In the case that starts small this is after
      // the terminal has grown, so the blank rows added at its foot belong to what must be kept.
      if (before.empty() && ScreenFits(terminal.rows, terminal.columns)) {
        before = terminal.Lines();
      }
      CountTo(video, "[" + std::to_string(step + 1) + "000]");
      Present(video, terminal, false);
    }
    PresentTheEnd(video, terminal);

    ASSERT_FALSE(before.empty()) << c.what;
    ASSERT_GE(terminal.scrollback.size(), before.size()) << c.what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), terminal.scrollback.begin()))
        << c.what << ": the earlier output is in the scrollback, whole and in order";
    if (ScreenFits(terminal.rows, terminal.columns)) {
      // After the unseen resize more rows may have scrolled away than the earlier output, so that
      // case is held only to the beginning of the scrollback checked above.
      if (!c.lastResizeUnseen) {
        EXPECT_EQ(terminal.scrollback, before) << c.what << ": nothing else scrolled away";
      }
      ExpectScreenShown(video, terminal, true, c.what);
    } else {
      const std::vector<std::string> text = WrappedPlainScreen(video, terminal.columns, true);
      ASSERT_GE(text.size(), static_cast<size_t>(terminal.rows));
      // Only the end of the text is still on the screen: with 29 lines on 20 rows, row 1 holds
      // text[9] and row 20 holds text[28], the empty line with the cursor.
      for (int row = 1; row <= terminal.rows; ++row) {
        EXPECT_EQ(FakeTerminal::Trimmed(terminal.Row(row)),
                  text[text.size() - static_cast<size_t>(terminal.rows) + static_cast<size_t>(row) - 1])
            << c.what << " row " << row;
      }
      EXPECT_TRUE(terminal.cursorVisible) << c.what;
      EXPECT_EQ(terminal.row, terminal.rows) << c.what;
      EXPECT_EQ(terminal.column, 1) << c.what;
    }
  }
}

// What a shell writes while the program is stopped, then its "fg": the line the terminal
// echoes, the job's line, prompts, and the job's command line again.
std::string ShellWhileStopped(int extraLines) {
  // Makes 4 + 2 * extraLines lines, each ended by a line feed. 20 extra ones give 44, enough to
  // scroll all 25 rows of the screen away.
  std::string text = "^Z\n[1]+  Stopped                 lexpak LIST.TXT WORDS5\n";
  for (int i = 0; i < extraLines; ++i) {
    text += "$ echo " + std::to_string(i) + "\n" + std::to_string(i) + "\n";
  }
  return text + "$ fg\nlexpak LIST.TXT WORDS5\n";
}

// Follows one stop through its stages: the stop update, the shell's output on the same terminal,
// perhaps a resize, the repaint, and then further draws, which must work as if nothing had
// happened.
TEST(TerminalUpdate, CtrlZGivesTheTerminalBackAndTheContinueRepaintsTheWholeScreen) {
  struct StopCase {
    const char* what;
    int rows;
    int columns;
    int continuedRows;  // the size when the program goes on
    int continuedColumns;
    int shellLines;
  };
  const std::vector<StopCase> cases = {
      {"a few lines of the shell", 25, 80, 25, 80, 0},
      {"more lines of the shell than the screen has rows", 25, 80, 25, 80, 20},
      {"a pane of exactly 24 rows", 24, 80, 24, 80, 1},
      {"a large terminal, its rows under the screen cleared", 40, 120, 40, 120, 2},
      {"resized while stopped", 25, 80, 40, 120, 2},
      {"a terminal too small, where nothing changes", 20, 60, 20, 60, 2},
  };
  for (const StopCase& c : cases) {
    HostVideo video;
    StartPresenting(video, -1, PresentMode::Off, true);
    FakeTerminal terminal(c.rows, c.columns);
    const std::vector<std::string> earlier = terminal.ShowEarlierOutput();
    HideCursor(video);
    PaintSample(video);
    Present(video, terminal, false);
    CountTo(video, "[4711]");
    Present(video, terminal, false);
    const bool fits = ScreenFits(c.rows, c.columns);

    char stop[StopUpdateCapacity];
    // The function returns a length and adds no terminating zero, so the string is built from
    // both.
    const std::string stopUpdate(stop, StopUpdateInto(video, terminal.rows, stop));
    terminal.Feed(stopUpdate);
    if (fits) {
      EXPECT_TRUE(terminal.cursorVisible) << c.what;
      EXPECT_EQ(terminal.row, c.rows) << c.what << ": the cursor on the terminal's last row";
      EXPECT_EQ(terminal.column, 1) << c.what;
      // The terminal's last row is left out: 24 rows check rows 1 to 23, while 25 or 40 rows check
      // all 24 of the screen.
      for (int row = 1; row < std::min(c.rows, 25); ++row) {
        EXPECT_EQ(terminal.Row(row), ExpectedRow(video, row, c.rows, c.columns, true)) << c.what << " row " << row;
      }
    } else {
      EXPECT_EQ(stopUpdate, "") << c.what;
    }
    terminal.Feed(ShellWhileStopped(c.shellLines));
    // In the resized case 8 shell lines have scrolled 8 rows away, which makes 33 in the
    // scrollback. Growing by 15 leaves 18, so 7 of the 25 earlier lines are back on the screen and
    // the repaint has to scroll them off before it paints.
    terminal.Resize(c.continuedRows, c.continuedColumns);
    const std::vector<std::string> beforeRepaint = terminal.Lines();
    std::string repaint(RepaintCapacity, '\0');
    // The string serves as the output buffer at full capacity and is then cut to the length
    // returned.
    repaint.resize(RepaintInto(video, terminal.rows, terminal.columns, repaint.data()));
    terminal.Feed(repaint);

    if (fits) {
      for (int row = 1; row <= terminal.rows; ++row) {
        const std::string expected = row <= 24 ? ExpectedRow(video, row, terminal.rows, terminal.columns, true)
                                               : std::string(static_cast<size_t>(terminal.columns), ' ');
        EXPECT_EQ(terminal.Row(row), expected) << c.what << " row " << row;
      }
      EXPECT_FALSE(terminal.cursorVisible) << c.what;
      // An empty update shows that the repaint also marked the store as drawn; otherwise the next
      // draw would send the same rows again.
      EXPECT_EQ(TerminalUpdate(video, terminal.rows, terminal.columns, false), "")
          << c.what << ": the repaint brought the terminal up to date";
    } else {
      EXPECT_EQ(repaint, "") << c.what;
      EXPECT_EQ(terminal.Lines(), beforeRepaint) << c.what;
    }
    CountTo(video, "[4712]");
    Present(video, terminal, false);
    PresentTheEnd(video, terminal);
    if (fits) {
      // Checks a prefix only, as the shell's lines and the rows they pushed off follow the earlier
      // output in the scrollback.
      ASSERT_GE(terminal.scrollback.size(), earlier.size()) << c.what;
      EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), terminal.scrollback.begin()))
          << c.what << ": the earlier output is in the scrollback, whole and in order";
      ExpectScreenShown(video, terminal, true, c.what);
    } else {
      const std::vector<std::string> text = WrappedPlainScreen(video, terminal.columns, true);
      const std::vector<std::string> lines = terminal.Lines();
      ASSERT_GE(lines.size(), text.size()) << c.what;
      // The shell's lines stand above the text here, so the text is compared with the last lines,
      // counted back from the end.
      EXPECT_TRUE(std::equal(text.begin(), text.end(), lines.end() - std::ssize(text))) << c.what;
    }
  }
}

// Before the first draw the terminal still belongs to the shell's output. Stop and repaint must
// both give zero bytes, and must not make the later first draw skip moving that output into the
// scrollback.
TEST(TerminalUpdate, AStopBeforeTheFirstDrawLeavesTheFirstDrawToDoEverything) {
  HostVideo video;
  StartPresenting(video, -1, PresentMode::Off, true);
  FakeTerminal terminal(25, 80);
  const std::vector<std::string> earlier = terminal.ShowEarlierOutput();
  char stop[StopUpdateCapacity];
  EXPECT_EQ(StopUpdateInto(video, 25, stop), 0u);
  std::string repaint(RepaintCapacity, '\0');
  EXPECT_EQ(RepaintInto(video, 25, 80, repaint.data()), 0u);
  HideCursor(video);
  PaintSample(video);
  PresentTheEnd(video, terminal);
  EXPECT_EQ(terminal.scrollback, earlier);
  ExpectScreenShown(video, terminal, true, "stopped before the first draw");
}

// Compares exact bytes, since the model above would not notice rows sent again without need.
TEST(TerminalUpdate, OnlyChangedRowsAreSentAndTheCursorComesBackAtTheEnd) {
  HostVideo video;
  StartPresenting(video, -1, PresentMode::Off, true);
  HideCursor(video);
  PaintSample(video);
  // The result is dropped: the call only brings the store to the drawn state, so that the next
  // update holds just the change.
  TerminalUpdate(video, 25, 80, false);

  video.Cells[11 * 80].Character = '7';
  CellsChanged(video, 11 * 80, 11 * 80);
  const std::string counter = TerminalUpdate(video, 25, 80, false);
  // One changed cell sends its whole row: position, erase, the 7 and the 79 x characters left. The
  // hidden cursor is then parked at row 1, column 1.
  EXPECT_EQ(counter, "\x1b[12;1H\x1b[2K7" + std::string(79, 'x') + "\x1b[H");
  EXPECT_EQ(TerminalUpdate(video, 25, 80, false), "");

  MoveCursor(video, 24, 1);
  ShowCursor(video);
  // With no cell changed, only the cursor's position and its visibility are sent.
  EXPECT_EQ(TerminalUpdate(video, 25, 80, false), "\x1b[24;1H\x1b[?25h");
  // The end gives the cursor back even when the store still hides it.
  HideCursor(video);
  EXPECT_EQ(TerminalUpdate(video, 25, 80, true), "\x1b[24;1H\x1b[?25h");
}

TEST(TerminalUpdate, AttributesOtherThanLightGreyBecomeRenditions) {
  HostVideo video;
  StartPresenting(video, -1, PresentMode::Off, true);
  HideCursor(video);
  const std::string first = TerminalUpdate(video, 25, 80, false);
  // The first draw hides the cursor and resets the rendition before anything else, so it does not
  // depend on the colours the terminal was left in.
  EXPECT_TRUE(first.starts_with("\x1b[?25l\x1b[0m")) << first;
  video.Cells[0] = VideoCell{'A', 0x1E};  // yellow on blue
  video.Cells[1] = VideoCell{'B', 0x70};  // black on light grey
  video.Cells[2] = VideoCell{'C', 0x07};
  CellsChanged(video, 0, 2);
  const std::string update = TerminalUpdate(video, 25, 80, false);
  // The low half of an attribute is the foreground and the high half the background: 0x1E gives
  // bright yellow, 1;33, on blue, 44, and 0x70 gives 30 on 47. 0x07 needs only the reset. Each
  // rendition starts with 0, so nothing carries over from the cell before, and the blanks after C
  // are left to the erase.
  EXPECT_EQ(update, "\x1b[1;1H\x1b[2K\x1b[0;1;33;44mA\x1b[0;30;47mB\x1b[0mC\x1b[H");
}

// Fixes the exact text: each row ends in a line feed, blank rows inside are kept, and those after
// the last row with text are dropped.
TEST(PlainScreen, RowsUpToTheLastNonBlankOneWithoutTrailingBlanks) {
  HostVideo video;
  EXPECT_EQ(PlainScreen(video), "");
  PaintSample(video);
  std::string rule;
  for (int i = 0; i < 80; ++i) {
    rule += "\u2550";
  }
  const std::string upToRow12 = "\n" + rule + "\nRow three \u263A\u25BA\u25BC and \u00E9t\u00E9\n\n\n\n\n" +
                                "\u250C\u2500 WORDS.TXT  /B\n\u2514\u2500\u25BAWORDS5\n\n\n" + std::string(80, 'x') +
                                "\n";
  // The 11 line feeds are the blank rows 13 to 23.
  EXPECT_EQ(PlainScreen(video), upToRow12 + std::string(11, '\n') + std::string(80, '-') + "\nrow 25 of the store\n");

  // With rows 24 and 25 cleared, the last row with text is row 12, so the blank rows after it
  // disappear as well.
  ClearRows(video, 24, 25);
  EXPECT_EQ(PlainScreen(video), upToRow12);
}

// Time stands still unless a test moves it.
int64_t FakeNow = 0;
// Takes the place of Presenter.Clock, which has no argument to carry a time, so the time is kept
// in FakeNow.
int64_t FakeClock() { return FakeNow; }

// Reads what has arrived so far. It ends when read returns 0 or fails, so an open descriptor must
// be non-blocking, or else its write ends must be closed first.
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

// Live mode is forced on a pipe here, which BeginPresenting would treat as plain output, so that
// the draws can be told apart by what arrives in it.
TEST(TerminalPacing, DrawsAtMostEveryIntervalAndAlwaysAtTheEnd) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  HostVideo video;
  video.Presenter.Clock = FakeClock;
  // Set before StartPresenting, so that the start and the first draw already go by the test's
  // clock.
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
  // The interval runs from the last draw, not from a fixed grid of times: after the draw at one
  // interval, 2 * RefreshIntervalNs - 1 is still 1 ns too early. A long pause up to five intervals
  // brings a single draw, and the wait starts anew.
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
    // Draining after each step empties the pipe, so bytes seen in one step cannot come from an
    // earlier one.
    EXPECT_EQ(!Drain(pipeFds[0]).empty(), step.drawn) << step.afterNs;
  }

  video.Cells[14 * 80].Character = 'D';
  CellsChanged(video, 14 * 80, 14 * 80);  // not due
  EXPECT_EQ(Drain(pipeFds[0]), "");
  MoveCursor(video, 24, 1);
  ShowCursor(video);
  // The clock has not moved since the last step, so it is the end that brings the pending row 15
  // out, without waiting for the interval.
  EndPresenting(video);
  const std::string last = Drain(pipeFds[0]);
  EXPECT_NE(last.find("\x1b[15;1H\x1b[2KD"), std::string::npos);
  EXPECT_TRUE(last.ends_with("\x1b[24;1H\x1b[?25h")) << last;
  EXPECT_EQ(video.Presenter.Mode, PresentMode::Off);
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// A pipe must carry the text alone, with no control sequence before or around it, so that it can
// be read like any program's output.
TEST(BeginPresenting, APipeGetsNothingUntilTheEndAndThenThePlainScreen) {
  int pipeFds[2];
  ASSERT_EQ(pipe2(pipeFds, O_NONBLOCK), 0);
  HostVideo video;
  BeginPresenting(video, pipeFds[1]);
  EXPECT_EQ(video.Presenter.Mode, PresentMode::Plain);
  HideCursor(video);
  PaintSample(video);
  EXPECT_EQ(Drain(pipeFds[0]), "");
  EndPresenting(video);
  EXPECT_EQ(Drain(pipeFds[0]), PlainScreen(video));
  close(pipeFds[0]);
  close(pipeFds[1]);
}

// A pseudo-terminal of a given size: the presenter writes to slave, and the test reads master. It
// owns both descriptors, and forked children inherit them. If it cannot be set up slave stays -1,
// which the tests check before using it.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty(int rows, int columns) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      return;
    }
    // O_NOCTTY keeps the pty from becoming the controlling terminal of the test process.
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios settings{};
    tcgetattr(slave, &settings);
    // Raw mode turns off the change of line feeds into CR LF, so the output can be compared with
    // PlainScreen byte for byte; Feed makes up for it by returning to column 1 itself.
    cfmakeraw(&settings);  // bytes arrive as sent
    tcsetattr(slave, TCSANOW, &settings);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(slave, TIOCSWINSZ, &size);
    // Lets Drain stop when nothing more is waiting, although the slave side is still open.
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
  // A copy, because setenv below may invalidate the pointer that getenv returned. After that,
  // saved serves only to tell a set variable from an unset one.
  const std::string savedValue = saved != nullptr ? saved : "";
  for (const LocaleCase& c : {LocaleCase{"C.UTF-8", true}, LocaleCase{"C", false}}) {
    Pty pty(25, 80);
    ASSERT_GE(pty.slave, 0);
    setenv("LC_ALL", c.locale, 1);
    HostVideo video;
    BeginPresenting(video, pty.slave);
    EXPECT_EQ(video.Presenter.Mode, PresentMode::Live) << c.locale;
    EXPECT_EQ(video.Presenter.Utf8, c.utf8) << c.locale;
    // A null locale only asks for the current setting and changes nothing.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the program's own locale is left alone";
    HideCursor(video);
    PaintSample(video);
    MoveCursor(video, 24, 1);
    ShowCursor(video);
    EndPresenting(video);

    // This terminal was not filled with earlier output, so its tildes stand for what was there: 25
    // full rows that must all arrive in the scrollback.
    FakeTerminal terminal(25, 80);
    terminal.Feed(Drain(pty.master));
    // What the terminal showed before, row 25 too, is in the scrollback; the program never
    // writes row 25.
    EXPECT_EQ(terminal.scrollback, std::vector<std::string>(25, std::string(80, '~'))) << c.locale;
    ExpectScreenShown(video, terminal, c.utf8, c.locale);
  }
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty decides alone, even when it
// names no codeset. Only the part between the dot and the @ counts, in any case of letters and
// with or without the hyphen.
TEST(UnpackedWordsInUtf8, TheFirstLocaleVariableSetDecidesByItsCodeset) {
  struct Case {
    const char* what;
    const char* lcAll;  // nullptr: not set
    const char* lcCtype;
    const char* lang;
    bool asked;
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"nothing set", nullptr, nullptr, nullptr, false, false},
      {"LANG alone", nullptr, nullptr, "C.UTF-8", false, true},
      {"the codeset in lower case, without its hyphen", nullptr, nullptr, "en_US.utf8", false, true},
      {"the codeset in mixed case", nullptr, nullptr, "de_DE.Utf-8", false, true},
      {"a modifier after the codeset", nullptr, nullptr, "sr_RS.UTF-8@latin", false, true},
      {"another codeset", nullptr, nullptr, "de_DE.ISO-8859-15@euro", false, false},
      {"no codeset", nullptr, nullptr, "en_US", false, false},
      {"UTF-8 outside the codeset", nullptr, nullptr, "UTF-8_XX.ISO-8859-1@utf8", false, false},
      {"the C locale", nullptr, nullptr, "C", false, false},
      {"LC_CTYPE before LANG", nullptr, "C", "C.UTF-8", false, false},
      {"LC_CTYPE naming UTF-8 over LANG", nullptr, "en_GB.UTF-8", "C", false, true},
      {"LC_ALL before both", "C", "C.UTF-8", "C.UTF-8", false, false},
      {"LC_ALL naming UTF-8 over both", "C.UTF-8", "POSIX", "C", false, true},
      {"an empty LC_ALL counts as not set", "", nullptr, "C.UTF-8", false, true},
      {"empty LC_ALL and LC_CTYPE", "", "", "en_US.UTF-8", false, true},
      {"--utf8 whatever the locale", "C", nullptr, nullptr, true, true},
  };
  const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names) {
    const char* value = std::getenv(name);
    // An optional keeps an unset variable apart from an empty one, so that each can be put back as
    // it was.
    saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
  }
  // A null value removes the variable, which is also how the original state is restored at the
  // end.
  auto set = [](const char* name, const char* value) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    set("LC_ALL", c.lcAll);
    set("LC_CTYPE", c.lcCtype);
    set("LANG", c.lang);
    EXPECT_EQ(UnpackedWordsInUtf8(c.asked), c.utf8) << c.what;
  }
  for (size_t i = 0; i < saved.size(); ++i) set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
}

TEST(BeginPresenting, ATerminalTooSmallGetsNothingUntilTheScreenAsText) {
  Pty pty(20, 60);
  ASSERT_GE(pty.slave, 0);
  const char* saved = std::getenv("LC_ALL");
  const std::string savedValue = saved != nullptr ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  HostVideo video;
  BeginPresenting(video, pty.slave);
  // The locale can be put back at once, as the character set was settled when presenting began.
  if (saved != nullptr) {
    setenv("LC_ALL", savedValue.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(video.Presenter.Mode, PresentMode::Live);
  HideCursor(video);
  PaintSample(video);
  EXPECT_EQ(Drain(pty.master), "");
  MoveCursor(video, 24, 1);
  ShowCursor(video);
  EndPresenting(video);
  // Exact equality shows that the text goes out without line breaks at column 60; wrapping long
  // rows is left to the terminal.
  EXPECT_EQ(Drain(pty.master), PlainScreen(video));
}

// Takes a real resize through the signal and the size query, where the tests above set the size
// and the Resized flag by hand.
TEST(BeginPresenting, AResizedTerminalIsMeasuredAgainAfterItsSignal) {
  Pty pty(25, 80);
  ASSERT_GE(pty.slave, 0);
  HostVideo video;
  BeginPresenting(video, pty.slave);
  HideCursor(video);
  PaintSample(video);  // the first change is drawn at once
  FakeTerminal terminal(25, 80);
  // The model is separate from the pty, so it can be filled after the presenter has written, as
  // long as that happens before the bytes are fed to it.
  const std::vector<std::string> earlier = terminal.ShowEarlierOutput();
  terminal.Feed(Drain(pty.master));

  winsize size{};
  size.ws_row = 40;
  size.ws_col = 120;
  ASSERT_EQ(ioctl(pty.slave, TIOCSWINSZ, &size), 0);
  terminal.Resize(40, 120);
  raise(SIGWINCH);  // the pty is nobody's controlling terminal, so the kernel sends none
  CountTo(video, "[4711]");
  MoveCursor(video, 24, 1);
  ShowCursor(video);
  EndPresenting(video);
  terminal.Feed(Drain(pty.master));
  // Growing brought 15 of the 25 lines back onto the screen, and the redraw must return all 15: 25
  // - 15 + 15 = 25.
  EXPECT_EQ(terminal.scrollback, earlier);
  ExpectScreenShown(video, terminal, video.Presenter.Utf8, "120x40");

  // Without a new action the call only reads the current one.
  struct sigaction now {};
  sigaction(SIGWINCH, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the resize handling is undone at the end";
}

// The child is the program being stopped, and the parent plays the shell: it waits for the stop,
// feeds shell lines to its model and sends SIGCONT.
TEST(BeginPresenting, CtrlZStopsTheProgramWithItsCursorBackAndItsContinueRepaints) {
  if (!ChildrenCanStop()) {
    GTEST_SKIP() << "a child of this process cannot be stopped here (valgrind)";
  }
  Pty pty(25, 80);
  ASSERT_GE(pty.slave, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, so the stop is not thrown away as an orphan's would be
    setenv("LC_ALL", "C.UTF-8", 1);
    HostVideo video;
    BeginPresenting(video, pty.slave);
    HideCursor(video);
    PaintSample(video);  // drawn at once, as the first change is
    raise(SIGTSTP);
    CountTo(video, "[4711]");
    MoveCursor(video, 24, 1);
    ShowCursor(video);
    EndPresenting(video);
    // Leaves without the exit handlers and stream buffers that the child inherited from the test
    // program.
    _exit(0);
  }
  int status = 0;
  // WUNTRACED makes waitpid return when the child stops; without it the parent would wait for an
  // exit that needs its own SIGCONT.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  FakeTerminal terminal(25, 80);
  const std::vector<std::string> earlier = terminal.ShowEarlierOutput();
  // The child is stopped by now, so this holds the first draw and the stop update, and nothing of
  // the repaint.
  const std::string beforeStop = Drain(pty.master);
  EXPECT_TRUE(beforeStop.ends_with("\x1b[0m\x1b[25;1H\x1b[?25h")) << beforeStop;
  terminal.Feed(beforeStop);
  EXPECT_TRUE(terminal.cursorVisible);
  terminal.Feed(ShellWhileStopped(3));

  ASSERT_EQ(kill(child, SIGCONT), 0);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  terminal.Feed(Drain(pty.master));
  // The child's store is out of reach, so the same steps are repeated on a store of the parent's
  // own.
  HostVideo expected;
  PaintSample(expected);
  CountTo(expected, "[4711]");
  MoveCursor(expected, 24, 1);
  ExpectScreenShown(expected, terminal, true, "continued");
  EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), terminal.scrollback.begin()));
}

// Uses three processes: the test, a session leader that stands for the shell and owns the pty, and
// the job in a process group of its own. Results come back as exit codes, as a failed expectation
// in a child would not reach the test.
TEST(BeginPresenting, AProgramInTheBackgroundDrawsNothingAndEndsWithItsScreenAsText) {
  Pty pty(25, 80);
  ASSERT_GE(pty.slave, 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A session of its own with the pty as its terminal, which stops a background job that
    // writes to it (tostop); the program runs in a second process group, in the background.
    setsid();
    if (ioctl(pty.slave, TIOCSCTTY, 0) != 0) _exit(2);
    termios settings{};
    tcgetattr(pty.slave, &settings);
    settings.c_lflag |= TOSTOP;
    tcsetattr(pty.slave, TCSANOW, &settings);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      setenv("LC_ALL", "C.UTF-8", 1);
      HostVideo video;
      BeginPresenting(video, pty.slave);
      HideCursor(video);
      PaintSample(video);
      CountTo(video, "[4711]");
      EndPresenting(video);
      _exit(0);
    }
    int jobStatus = 0;
    // Returns for a stop as well as for an end, so a job stopped by its own output is reported
    // rather than waited for without end.
    waitpid(job, &jobStatus, WUNTRACED);
    if (WIFSTOPPED(jobStatus)) {
      // SIGKILL also ends a stopped process, which most other signals would not do until it is
      // continued.
      kill(job, SIGKILL);
      _exit(3);  // stopped for writing to the terminal
    }
    // 4 stands for a job ended by a signal.
    _exit(WIFEXITED(jobStatus) ? WEXITSTATUS(jobStatus) : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no terminal to control, 3: stopped by SIGTTOU";
  HostVideo expected;
  PaintSample(expected);
  CountTo(expected, "[4711]");
  // Equality covers both halves of the claim: any live draw would have put control sequences in
  // front of the text.
  EXPECT_EQ(Drain(pty.master), PlainScreen(expected));
}

// The sample, interrupted with the counter at 4711.
void PaintInterruptedSample(HostVideo& video) {
  PaintSample(video);
  // The four blanks overwrite more of the x characters, so row 12 reads "[4711]", four blanks and
  // 70 times x.
  CountTo(video, "[4711]    ");
}

// Tries each kind of output with each of three signals. The child must end by that very signal,
// not by a normal exit, so that whoever waits for it sees the interrupt.
TEST(BeginPresenting, AnInterruptLeavesTheScreenAsItStandsAndEndsByTheSignal) {
  enum class Output { Terminal, SmallTerminal, Pipe };
  struct InterruptCase {
    const char* what;
    Output output;
  };
  const std::vector<InterruptCase> cases = {
      {"a terminal that shows the screen", Output::Terminal},
      {"a terminal too small for it", Output::SmallTerminal},
      {"a pipe", Output::Pipe},
  };
  HostVideo expected;
  PaintInterruptedSample(expected);
  for (const InterruptCase& c : cases) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
      const std::string where = std::string(c.what) + ", signal " + std::to_string(signalNumber);
      Pty pty(c.output == Output::SmallTerminal ? 20 : 25, c.output == Output::SmallTerminal ? 60 : 80);
      ASSERT_GE(pty.slave, 0);
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      const int readFd = c.output == Output::Pipe ? pipeFds[0] : pty.master;
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        setenv("LC_ALL", "C.UTF-8", 1);
        HostVideo video;
        BeginPresenting(video, c.output == Output::Pipe ? pipeFds[1] : pty.slave);
        HideCursor(video);
        PaintInterruptedSample(video);
        raise(signalNumber);
        _exit(0);  // not reached: the signal ends the program
      }
      // The parent's write end must be closed before Drain: this pipe blocks, and read reports the
      // end only once no writer is left.
      close(pipeFds[1]);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFSIGNALED(status)) << where;
      if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), signalNumber) << where;
      }
      const std::string sent = Drain(readFd);
      close(pipeFds[0]);
      if (c.output == Output::Terminal) {
        // The screen is there already; the cursor comes back and nothing more is written.
        EXPECT_NE(sent.find("\x1b[?25l"), std::string::npos) << where;
        // The cursor goes to row 24 here, the end position of a run, and not to the terminal's
        // last row as it does at a stop.
        EXPECT_TRUE(sent.ends_with("\x1b[0m\x1b[24;1H\x1b[?25h")) << where;
        EXPECT_EQ(sent.find("4711"), std::string::npos) << where << ": drawn only at the next interval";
      } else {
        // Nothing was drawn while the child ran, so the whole text, counter included, has to be
        // written on the way out through the signal.
        EXPECT_EQ(sent, PlainScreen(expected)) << where;
      }
    }
  }
}

}  // namespace
