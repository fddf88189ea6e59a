// The direct screen writer: puts text into the cells of the text screen at a row and a
// column, without moving the cursor. The adapter is probed once, on first use.
#pragma once

#include <cstdint>
#include <string_view>

struct HostVideo;

struct VideoState {
  HostVideo* Host = nullptr;       // the video memory and BIOS of this machine
  uint16_t VideoSegment = 0;       // 0xB000 or 0xB800; 0 until the probe has run
  uint16_t RetraceStatusPort = 0;  // 0x3DA on a plain CGA, else 0 (no waiting)
  uint16_t AdapterKind = 0;        // 1 to 11; 0 until the probe has run
};

// Colour: the low 8 bits are the attribute; 255 (as -1 gives) keeps each cell's attribute.
void VideoPrint(VideoState& video, std::string_view text, int16_t row, int16_t column, int16_t colour);
void VideoInit(VideoState& video);
