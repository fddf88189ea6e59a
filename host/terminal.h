// How the screen store reaches the person. On a terminal the store is drawn live with
// ECMA-48 control sequences, at most about six times a second and once more at the end;
// rows 1 to 24 are the program's, and row 25 of the terminal is never written. Anywhere
// else (a pipe, a file) nothing is shown while the program runs, and the final screen is
// written as text when it ends.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_video.h"

// Decides how the store reaches the person, from whether outputFd is a terminal and
// whether the locale's character set is UTF-8. On a terminal it also makes SIGINT,
// SIGTERM and SIGHUP give the terminal its cursor back before the program ends by the signal.
void BeginPresenting(HostVideo& video, int outputFd);
// The final draw on a terminal, with the cursor visible where the store has it, or the
// screen as text otherwise. Presenting stops, and the signal handling is undone.
void EndPresenting(HostVideo& video);

// Presents on outputFd in the given mode without looking at the fd or the locale, and
// without touching signal handling.
void StartPresenting(HostVideo& video, int outputFd, PresentMode mode, bool utf8);

// Row row of the store as glyphs, trailing blanks removed.
std::string ScreenRowText(const HostVideo& video, int16_t row, bool utf8);
// The final screen as text: rows 1 up to the last one holding a non-blank cell, each
// without its trailing blanks and followed by a line feed, in UTF-8.
std::string PlainScreen(const HostVideo& video);
// The control sequences and glyphs that bring a terminal of terminalRows x
// terminalColumns up to date with the store; the changes count as drawn afterwards.
// finalDraw leaves the cursor visible whatever the store says.
std::string TerminalUpdate(HostVideo& video, int terminalRows, int terminalColumns, bool finalDraw);

// Nanoseconds between two draws on a terminal: about six a second.
constexpr int64_t RefreshIntervalNs = 166'000'000;
// After the first draw the clock is read once every so many changes.
constexpr int32_t ChangesPerClockReading = 32;
