// The POSIX presenter's drawing, for its tests: a terminal is brought up to date with ECMA-48
// control sequences (host/terminal.h says when).
#pragma once

#include <string>

#include "host/host_video.h"

// The control sequences and glyphs that bring a terminal of terminalRows x terminalColumns
// up to date with the store; the changes count as drawn afterwards. A terminal that fits
// is drawn whole the first time, after the earlier content has been scrolled into its
// scrollback, and again after any resize (a change of size, or Presenter.Resized). One
// that does not fit gets nothing until finalDraw, and then the screen as text below what
// it shows. Once the screen counts as painted over (StopUpdateInto) it is drawn whole again
// as RepaintInto draws it. finalDraw leaves the cursor visible whatever the store says.
std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw);

// What gives the terminal back as the program stops (Ctrl-Z): renditions reset and the cursor
// shown at column 1 of the terminal's last row, terminalRows, so that the shell's lines scroll
// the screen up as after any program; nothing when the screen was never drawn. The screen
// then counts as painted over, until RepaintInto or TerminalUpdate draws it whole. Written into out, which holds
// StopUpdateCapacity bytes; returns the length. It allocates nothing, for a signal handler.
size_t StopUpdateInto(HostVideo& video, int terminalRows, char* out);
constexpr size_t StopUpdateCapacity = 32;
// When the screen counts as painted over and the terminal fits it: rows 1 to 24 whole as the
// store holds them, whatever the shell wrote over them, nothing under them, and the cursor as
// the store has it; rows that a terminal grown since the last draw brought back from its
// scrollback go back there first. The store then counts as drawn. Nothing otherwise, and nothing before the
// screen was first drawn (the next draw does that). Written into out, which holds
// RepaintCapacity bytes; returns the length. It allocates nothing, for a signal handler.
size_t RepaintInto(HostVideo& video, int terminalRows, int terminalColumns, char* out);
// The longest row: its position, the erase, and every cell in a rendition of its own.
constexpr size_t RepaintRowCapacity = 16 + HostVideo::Columns * (14 + 3) + 4;
// Rows of a terminal grown while the program was stopped that go back to its scrollback.
constexpr int RepaintScrollLimit = 512;
constexpr size_t RepaintCapacity = 64 + RepaintScrollLimit + (HostVideo::Rows - 1) * RepaintRowCapacity + 32;
