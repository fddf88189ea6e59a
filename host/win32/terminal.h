// How the screen store reaches the person on Windows. In a console window of at least 80 x 24
// the store is painted live into the console's cells, which carry the text screen's own
// attribute byte, at most about six times a second and once more at the end: what the window
// showed before is scrolled up out of it first, rows 1 to 24 are the program's, and nothing
// beside or under them is left standing. A smaller window cannot show the screen whole, so it
// gets the screen as text at the end, as does anything that is not a console (a file, a pipe:
// GetConsoleMode fails), which gets UTF-8. The entry points are those of host/terminal.h:
// BeginPresenting, EndPresenting and PresentIfDue, with 1 for standard output and 2 for
// standard error as the output.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host_video.h"

// One console cell as Windows takes it: a UTF-16 glyph and the attribute byte.
struct ConsoleCell {
  wchar_t Glyph = L' ';
  uint16_t Attribute = 7;
};

// The cells of store row (1-based) as a console row of width cells: the store's 80 glyphs
// from the code page 437 chart (never control codes: WriteConsoleOutputA would take bytes 01h
// to 1Fh as such), then blanks in attribute 7 to the window's edge.
std::vector<ConsoleCell> ConsoleRow(const HostVideo& video, int row, int width);
