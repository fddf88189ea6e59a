// The text screen of this machine: an 80 x 25 store of character cells that the direct
// screen writer fills as it would fill video memory, the cursor, and the answers that the
// BIOS video services and the adapter's status ports give. How the store reaches the
// person (a terminal or plain text at the end) is host/terminal.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/host_files.h"

struct VideoCell {
  uint8_t Character = ' ';
  uint8_t Attribute = 7;  // light grey on black
};

// What the BIOS and the ports of this machine answer. The defaults are those of a VGA
// with a colour display; a test fills in the answers of another adapter.
struct VideoAnswers {
  uint8_t ModeColumns = 80;           // service 0Fh: character columns of the current mode
  uint8_t ModeNumber = 3;             // service 0Fh: the mode itself
  uint8_t ControllerPortLow = 0xD4;   // BIOS data byte 0040:0063 (0xB4: monochrome controller)
  bool DisplayCombination = true;     // service 1Ah/00h exists
  uint8_t ActiveDisplay = 0x08;       // its active display code (8: colour analogue)
  bool EgaInformation = true;         // service 12h/10h exists
  uint8_t EgaMode = 0;                // 0 colour, 1 monochrome
  uint8_t EgaSwitches = 0x09;         // switch settings as the BIOS reports them
  uint8_t MonoStatus = 0x00;          // port 3BAh
  uint8_t MonoStatusToggle = 0x00;    // bits of 3BAh that flip after each read (0x80: Hercules)
  uint8_t ColourStatus = 0x00;        // port 3DAh
  uint8_t ColourStatusToggle = 0x01;  // bit 0 of 3DAh follows the retrace
  uint32_t PortReads = 0;             // every port read so far
};

enum class PresentMode : uint8_t {
  Off,    // nobody sees the store (tests)
  Live,   // drawn on a terminal while the program runs
  Plain,  // written once as text at the end
};

// The presenter's side of the store; the terminal presenter (host/terminal.h) reads and writes it.
struct PresenterState {
  PresentMode Mode = PresentMode::Off;
  int OutputFd = -1;
  bool Utf8 = true;            // glyphs in UTF-8; else ASCII stand-ins
  uint32_t DirtyRows = 0;      // bit r - 1: row r changed since the last draw
  bool CursorChanged = false;  // the cursor moved or changed visibility since the last draw
  bool TerminalCursorShown = true;
  bool EverDrawn = false;
  int64_t LastDrawNs = 0;
  int32_t ChangesBeforeClock = 0;  // changes left before the clock is read again
  int64_t (*Clock)() = nullptr;    // monotonic nanoseconds; a test puts its own clock here
  int TerminalRows = 0;            // the terminal's size when it was last brought up to date; 0 before
  int TerminalColumns = 0;
  bool Resized = false;        // resized since then in ways the size alone does not tell (several times)
  bool ScreenShown = false;    // the terminal's earlier content is in its scrollback and the screen drawn
  bool Repaint = false;        // the shell has had the terminal since (a stop, the background): drawn whole
  bool HeldForTyping = false;  // the user types the list into this terminal: nothing drawn until the end
  // The screen's text at the end could not be written (standard output a full disk, a closed
  // pipe), and what the system said, for a warning once the run is over.
  bool EndNotWritten = false;
  HostCause EndWriteCause = HostCause::None;
};

struct HostVideo {
  static constexpr int16_t Columns = 80;
  static constexpr int16_t Rows = 25;
  static constexpr int CellCount = Columns * Rows;

  std::array<VideoCell, CellCount> Cells{};  // row-major from row 1, column 1
  int16_t CursorRow = 1;
  int16_t CursorColumn = 1;
  bool CursorVisible = true;
  VideoAnswers Answers;
  PresenterState Presenter;
};

// The character bytes of a row (1-based) with its trailing blanks removed; "" outside the store.
std::string RowCharacters(const HostVideo& video, int16_t row);

// Blanks rows firstRow to lastRow (1-based, clipped to the store) in attribute 7.
void ClearRows(HostVideo& video, int16_t firstRow, int16_t lastRow);
void HideCursor(HostVideo& video);
void ShowCursor(HostVideo& video);
void MoveCursor(HostVideo& video, int16_t row, int16_t column);

// The 8-bit registers of one call of the BIOS video services (interrupt 10h).
struct VideoRegisters {
  uint8_t AH = 0, AL = 0, BH = 0, BL = 0, CH = 0, CL = 0;
};
// Answers services 0Fh, 1Ah/00h and 12h/10h as this machine's BIOS does; a service the
// BIOS lacks leaves the registers as they were.
void HostVideoBios(HostVideo& video, VideoRegisters& registers);
// A byte of the BIOS data area at segment 0040h.
uint8_t HostBiosDataByte(const HostVideo& video, uint16_t offset);
uint8_t HostReadPort(HostVideo& video, uint16_t port);

// Draws what is due on the terminal; cheap when nothing is (host/terminal.h).
void PresentIfDue(HostVideo& video);
// Draws every change not drawn yet at once, whatever the interval, for a program that may now
// wait (for its input): the screen must not stand behind what the program has done.
void PresentNow(HostVideo& video);

// Called by whatever changed cells firstCell to lastCell (0-based, inside the store).
inline void CellsChanged(HostVideo& video, int firstCell, int lastCell) {
  PresenterState& presenter = video.Presenter;
  const int firstRow = firstCell / HostVideo::Columns;
  const int lastRow = lastCell / HostVideo::Columns;
  presenter.DirtyRows |= ((uint32_t{2} << lastRow) - 1) & ~((uint32_t{1} << firstRow) - 1);
  if (presenter.Mode == PresentMode::Live) {
    PresentIfDue(video);
  }
}
