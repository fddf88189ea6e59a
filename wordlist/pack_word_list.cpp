#include "wordlist/pack_word_list.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/next_line.h"
#include "wordlist/pack_pipeline.h"
#include "wordlist/progress_counter.h"

void PackWordList(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  LineCoder coder = StartLineCoder(conversion);
  PackOutput& output = coder.Output;
  const auto writeGathered = [&] { return WriteGathered(conversion, output.Records, output.State.Gathered); };
  std::string lineBuffer(LineBufferSize, ' ');
  std::string line;
  size_t linesBytes = 0;  // taken from the windows so far
  for (;;) {
    // The lines that lie whole in the bytes already read are taken from them at once: each is
    // the line that the end-of-file probe and the line reader would give, and nothing can fail.
    const std::string_view ahead = DosReadAhead(dos, handle);
    coder.Ahead = RuleBytesAhead{};  // the bytes are new
    size_t taken = 0;
    int64_t lines = 0;
    for (;;) {
      coder.LinesBefore = conversion.ProgressCount + lines;
      lines += PackWholeLines(coder, ahead, taken);
      if (output.State.Gathered < OutputBlock) break;
      if (!writeGathered()) return FailPass(conversion, DosErrorNumber(dos));
    }
    DosTakeAhead(dos, handle, taken);
    if (lines > 0) AdvanceProgress(conversion, lines);
    // A list that has filled a few chunks goes on over the workers, from the same point of
    // its loop: a short one never starts their threads.
    linesBytes += taken;
    if (conversion.Workers > 1 && linesBytes >= SpreadFromChunks * conversion.ChunkBytes) {
      TakeLineCounts(conversion, coder);
      return PackOnWorkers(conversion, coder);
    }

    // The next line goes through the line reader: the end of the file, a line that runs past
    // the bytes read so far, or one too long for the buffer.
    if (!ReadNextLine(dos, handle, lineBuffer, line, FirstByteOf(conversion))) {
      if (DosFailed(dos)) return FailReading(conversion, output.Records, output.State.Gathered);
      break;
    }
    coder.LinesBefore = conversion.ProgressCount;
    AdvanceProgress(conversion);
    PackReadLine(coder, line);
    if (output.State.Gathered >= OutputBlock && !writeGathered()) {
      return FailPass(conversion, DosErrorNumber(dos));
    }
  }
  TakeLineCounts(conversion, coder);
  EndPass(conversion, output);
}
