// The one line loop of packing, the same for one file, a set and --sort: the list is read line
// by line, from the bytes the host has read ahead wherever the lines lie whole in them, else
// through the end-of-file probe and the line reader, and each line goes to the sink that codes
// or holds its word. The counter moves where the DOS program moved it, a line at a time (a
// window's lines once they are taken).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/conversion.h"
#include "wordlist/line_coder.h"
#include "wordlist/next_line.h"
#include "wordlist/progress_counter.h"

// What the loop does once a window's lines are taken.
enum class SpreadStep : uint8_t {
  Stay,     // go on reading here
  ReadAll,  // the workers have read the rest of the list: end the sink
  Over,     // the pass is over: its end is written, or it failed
};

// A sink takes the lines:
//   int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore)
//     the lines that lie whole in ahead from taken on (the bytes are new), writing each block
//     its records fill; moves taken past them and returns how many, or -1 when a write failed
//     (the pass has failed);
//   SpreadStep Spread(size_t linesBytes)
//     after linesBytes of whole lines, whether the rest of the list goes over the workers;
//   bool TakeReadLine(std::string_view line, int64_t lineNumber)
//     a line the line reader gave, the lineNumber-th of the list; false when the pass failed;
//   void FailRead()   a read failed: the pass fails with it;
//   void End()        the list has been read: the outputs get their last records.
template <class Sink>
void PackLines(Conversion& conversion, Sink& sink) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  std::string lineBuffer(LineBufferSize, ' ');
  std::string line;
  size_t linesBytes = 0;  // taken from the windows so far
  for (;;) {
    // The lines that lie whole in the bytes already read are taken from them at once: each is
    // the line that the end-of-file probe and the line reader would give.
    size_t taken = 0;
    const int64_t lines = sink.TakeWholeLines(DosReadAhead(dos, handle), taken, conversion.ProgressCount);
    if (lines < 0) return;
    DosTakeAhead(dos, handle, taken);
    if (lines > 0) AdvanceProgress(conversion, lines);
    linesBytes += taken;
    const SpreadStep step = sink.Spread(linesBytes);
    if (step == SpreadStep::Over) return;
    if (step == SpreadStep::ReadAll) break;

    // The next line comes through the line reader: the end of the list, a line that runs past
    // the bytes read so far, or one too long for the buffer.
    if (!ReadNextLine(dos, handle, lineBuffer, line, FirstByteOf(conversion))) {
      if (DosFailed(dos)) return sink.FailRead();
      break;
    }
    AdvanceProgress(conversion);
    if (!sink.TakeReadLine(line, conversion.ProgressCount)) return;
  }
  sink.End();
}
