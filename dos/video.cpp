/*
 * Writes text straight into the cells of the text screen, after finding out which display adapter
 * is present. The first print runs the probe, which tells adapters apart by BIOS answers and port
 * reads and leaves its findings in VideoState, where later prints pick them up. Each print asks
 * the BIOS for the column count, turns row and column into a cell, clips the text to the store and
 * reports the changed range to the host.
 */
#include "dos/video.h"

#include <algorithm>

#include "host/host_video.h"

namespace {

constexpr uint16_t MonoSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;
constexpr uint8_t MonoControllerPortLow = 0xB4;  // controller at port 3B4h
constexpr uint16_t MonoStatusPort = 0x3BA;
constexpr uint16_t CgaStatusPort = 0x3DA;
constexpr int HerculesStatusReads = 32768;

// The display-combination service: AL comes back 1Ah where it exists.
VideoRegisters ReadDisplayCombination(HostVideo& host) {
  VideoRegisters registers;
  registers.AH = 0x1A;
  registers.AL = 0x00;
  HostVideoBios(host, registers);
  return registers;
}

// The order of the tests matters, as each relies on the earlier ones not having matched. A display
// code not listed here, such as BL 04h, drops through to the EGA question and can still end as
// kind 5.
uint16_t ProbeAdapterKind(VideoState& video, HostVideo& host) {
  const uint8_t controller = HostBiosDataByte(host, 0x63);
  const bool monoController = controller == MonoControllerPortLow;
  if (monoController) {
    video.VideoSegment = MonoSegment;
    // Only a Hercules card toggles the vertical-sync bit of the monochrome status port.
    const uint8_t first = HostReadPort(host, MonoStatusPort) & 0x80;
    for (int i = 0; i < HerculesStatusReads; ++i) {
      if ((HostReadPort(host, MonoStatusPort) & 0x80) != first) {
        return 2;
      }
    }
  }

  const VideoRegisters combination = ReadDisplayCombination(host);
  if (combination.AL == 0x1A) {
    if (combination.BL == 0x07) {
      return monoController ? 6 : 11;
    }
    if (combination.BL == 0x08) {
      return monoController ? 6 : 7;
    }
  }

  VideoRegisters ega;
  ega.AH = 0x12;
  ega.BL = 0x10;
  HostVideoBios(host, ega);
  // BL went in as 10h, so finding it unchanged means no EGA information came back.
  if (ega.BL != 0x10) {
    const uint8_t switches = ega.CL & 0x06;
    const bool egaMono = ega.BH != 0;
    if (switches != 6) {
      return egaMono ? 4 : 5;
    }
    if (!egaMono) {
      return 10;
    }
  }

  if (monoController) {
    return 1;
  }

  // AL goes in as 0, so a 0 coming back means the service did not answer.
  const VideoRegisters again = ReadDisplayCombination(host);
  if (again.AL == 0) {
    video.RetraceStatusPort = CgaStatusPort;
    return 3;
  }
  return again.BL == 0x0B ? 8 : 9;
}

// A CGA shows snow when its memory is written while the display reads it, so each cell
// waits for the start of a retrace.
void WaitForRetrace(HostVideo& host, uint16_t port) {
  // Let a retrace already under way run out first, so that the second loop ends at the start of a
  // fresh one.
  while ((HostReadPort(host, port) & 1) != 0) {
  }
  while ((HostReadPort(host, port) & 1) == 0) {
  }
}

}  // namespace

void VideoInit(VideoState& video) {
  if (video.AdapterKind != 0) {
    return;
  }
  // The probe replaces the segment only for a monochrome controller, so the colour one has to be
  // in place beforehand.
  video.VideoSegment = ColourSegment;
  video.AdapterKind = ProbeAdapterKind(video, *video.Host);
}

void VideoPrint(VideoState& video, std::string_view text, int16_t row, int16_t column, int16_t colour) {
  if (video.VideoSegment == 0) {
    VideoInit(video);
  }
  HostVideo& host = *video.Host;
  VideoRegisters mode;
  mode.AH = 0x0F;
  HostVideoBios(host, mode);
  const uint16_t columns = mode.AH;

  // Only 8 bits are kept: 80 columns give 160, but 132 give 264, which becomes 8.
  const uint16_t rowBytes = static_cast<uint8_t>(2 * columns);
  const uint16_t rowsBefore = static_cast<uint8_t>(row - 1);
  // Row 3, column 10 at 80 columns gives 2 * 160 + 18 = 338, cell 169. Column 0 of row 1 gives -2,
  // which wraps to 65534 and fails the bounds check below.
  const uint16_t offset = static_cast<uint16_t>(rowsBefore * rowBytes + 2 * (column - 1));
  if (text.empty()) {
    return;
  }

  // Video memory beyond the store is not written at all.
  const int firstCell = offset / 2;
  if (firstCell >= HostVideo::CellCount) {
    return;
  }
  const int count = static_cast<int>(std::min<size_t>(text.size(), HostVideo::CellCount - firstCell));
  VideoCell* cells = host.Cells.data() + firstCell;
  const uint8_t attribute = static_cast<uint8_t>(colour);
  const bool keepAttributes = attribute == 255;
  if (video.RetraceStatusPort != 0) {
    for (int i = 0; i < count; ++i) {
      WaitForRetrace(host, video.RetraceStatusPort);
      cells[i].Character = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
      if (!keepAttributes) {
        cells[i].Attribute = attribute;
      }
    }
  } else if (keepAttributes) {
    for (int i = 0; i < count; ++i) {
      cells[i].Character = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      cells[i] = VideoCell{static_cast<uint8_t>(text[static_cast<size_t>(i)]), attribute};
    }
  }
  // Count is at least 1 here, since empty text and a start beyond the store have already returned.
  CellsChanged(host, firstCell, firstCell + count - 1);
}
