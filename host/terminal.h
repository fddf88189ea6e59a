// How the screen store reaches the person. On a terminal of at least 80 x 24 the store is
// drawn live with ECMA-48 control sequences, at most about six times a second and once more
// at the end: what the terminal showed before goes into its scrollback first, rows 1 to 24
// are the program's, and nothing beside or under them is left standing. A smaller terminal
// cannot show the screen whole, so it gets the screen as text at the end, as does anything
// that is not a terminal (a pipe, a file), which sees nothing while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_video.h"

// Decides how the store reaches the person, from whether outputFd is a terminal and
// whether the locale's character set is UTF-8. It makes SIGINT, SIGTERM and SIGHUP leave
// the screen as it stands before the program ends by the signal: on a terminal that shows
// it, only the cursor is given back; anywhere else the screen is written as text. On a
// terminal it also follows SIGWINCH, so a resized terminal is measured at the next draw,
// and, where the host stops programs, Ctrl-Z: the terminal is given back before the program
// stops and painted whole when it goes on in the foreground. While the program is not in the
// terminal's foreground process group nothing is drawn, so that it is never stopped for
// writing (SIGTTOU); should it end there, its end is written as text.
void BeginPresenting(HostVideo& video, int outputFd);
// For a run that reads its list from standard input: when that is the very terminal the
// screen is drawn on, nothing is drawn until the end, so that the screen never stands over the
// lines the user types (nor they over it).
void HoldWhileTyping(HostVideo& video);
// The final draw on a terminal, with the cursor visible where the store has it, or the
// screen as text otherwise. Presenting stops, and the signal handling is undone.
void EndPresenting(HostVideo& video);

// Whether the words of a list unpacked to a terminal are written in UTF-8, given whether
// --utf8 asked for it. A POSIX terminal shows bytes in the locale's character set: UTF-8 when
// asked, or when the locale names UTF-8 as its codeset (LC_ALL, LC_CTYPE, LANG: the first one
// set and not empty decides, as the C library's own lookup does). A Windows console takes
// UTF-16, which the file layer makes from code page 437 whatever the console's code page: never.
bool UnpackedWordsInUtf8(bool asked);

// Presents on outputFd in the given mode without looking at the fd or the locale, and
// without touching signal handling.
void StartPresenting(HostVideo& video, int outputFd, PresentMode mode, bool utf8);

// The final screen as text: rows 1 up to the last one holding a non-blank cell, each
// without its trailing blanks and followed by a line feed, in UTF-8.
std::string PlainScreen(const HostVideo& video);
// The bytes PlainScreenInto writes at most.
constexpr size_t PlainScreenCapacity = HostVideo::Rows * (HostVideo::Columns * 3 + 1);
// The same text as PlainScreen, in UTF-8 or as ASCII stand-ins, written into out, which
// holds PlainScreenCapacity bytes; returns its length. It allocates nothing, for a signal
// handler.
size_t PlainScreenInto(const HostVideo& video, bool utf8, char* out);

// True when a terminal of terminalRows x terminalColumns shows the program's rows whole.
bool ScreenFits(int terminalRows, int terminalColumns);

// A presenter's state at the start of presenting on outputFd; clock is the platform's, kept
// only where no other (a test's) is set.
void ResetPresenter(PresenterState& presenter, int outputFd, PresentMode mode, bool utf8, int64_t (*clock)());
// True when a live screen with changes is due for a draw: the first time at once, then at most
// once a RefreshIntervalNs, reading the presenter's clock once every ChangesPerClockReading
// changes. A true answer counts as the draw.
bool DrawIsDue(PresenterState& presenter);
// True when a live screen has changes not drawn yet, whatever the interval; counts as the draw.
bool DrawIsDueNow(PresenterState& presenter);

// Nanoseconds between two draws on a terminal: about six a second.
constexpr int64_t RefreshIntervalNs = 166'000'000;
// After the first draw the clock is read once every so many changes.
constexpr int32_t ChangesPerClockReading = 32;
