#include "wordlist/pack_word_list.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/gathered_output.h"
#include "wordlist/line_coder.h"
#include "wordlist/line_word.h"
#include "wordlist/pack_lines.h"
#include "wordlist/pack_pipeline.h"

namespace {

// The one file's sink: its words front-coded by the line coder, each block written as it fills.
struct FrontCodedFile {
  Conversion& Pass;
  LineCoder Coder;

  bool WriteBlock() {
    if (WriteGathered(Pass, Coder.Output.Records, Coder.Output.State.Gathered)) return true;
    FailPass(Pass, DosErrorNumber(*Pass.Dos));
    return false;
  }
  int64_t TakeWholeLines(std::string_view ahead, size_t& taken, int64_t linesBefore) {
    Coder.Ahead = RuleBytesAhead{};  // the bytes are new
    int64_t lines = 0;
    for (;;) {
      Coder.LinesBefore = linesBefore + lines;
      lines += PackWholeLines(Coder, ahead, taken);
      if (Coder.Output.State.Gathered < OutputBlock) return lines;
      if (!WriteBlock()) return -1;
    }
  }
  // A list that has filled a few chunks goes on over the workers, from the same point of its
  // loop: a short one never starts their threads.
  SpreadStep Spread(size_t linesBytes) {
    if (Pass.Workers <= 1 || linesBytes < SpreadFromChunks * Pass.ChunkBytes) return SpreadStep::Stay;
    TakeLineCounts(Pass, Coder);
    PackOnWorkers(Pass, Coder);
    return SpreadStep::Over;
  }
  bool TakeReadLine(std::string_view line, int64_t lineNumber) {
    Coder.LinesBefore = lineNumber - 1;
    PackReadLine(Coder, line);
    return Coder.Output.State.Gathered < OutputBlock || WriteBlock();
  }
  void FailRead() { FailReading(Pass, Coder.Output.Records, Coder.Output.State.Gathered); }
  void End() {
    TakeLineCounts(Pass, Coder);
    EndPass(Pass, Coder.Output);
  }
};

}  // namespace

void PackWordList(Conversion& conversion) {
  FrontCodedFile sink{conversion, StartLineCoder(conversion)};
  PackLines(conversion, sink);
}
