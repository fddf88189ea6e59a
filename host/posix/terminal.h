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
// it shows. finalDraw leaves the cursor visible whatever the store says.
std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw);
