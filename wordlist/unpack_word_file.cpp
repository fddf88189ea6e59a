#include "wordlist/unpack_word_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/conversion.h"
#include "wordlist/gathered_output.h"
#include "wordlist/gridlex_layout.h"
#include "wordlist/progress_counter.h"
#include "wordlist/record_decoder.h"
#include "wordlist/unpack_pipeline.h"

namespace {

void ShowCycles(Conversion& conversion, RecordDecoder& decoder) {
  int64_t& cycles = decoder.State.Cycles;
  // Clearing the count after showing it keeps a cycle from being added twice, as the decoder goes
  // on counting in the same field.
  if (cycles == 0) return;
  AdvanceProgress(conversion, cycles);
  cycles = 0;
}

}  // namespace

void UnpackWordFile(Conversion& conversion) {
  if (conversion.Workers > 1 && conversion.InputLength != NoLength &&
      conversion.InputLength - conversion.ReadPosition >
          static_cast<int64_t>(SpreadFromChunks * conversion.ChunkBytes)) {
    return UnpackOnWorkers(conversion);
  }
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  RecordDecoder decoder = StartRecordDecoder(conversion);
  // This pass never asks for the word rebuilt last.
  decoder.SkipFailing = decoder.Querying;
  const int64_t cyclesBefore = conversion.ProgressCount;
  LayoutScan layout = StartLayoutScan(conversion.WordLength);
  const auto writeGathered = [&] { return WriteGathered(conversion, decoder.Output, decoder.State.Gathered); };
  // Decodes the records of bytes read; false when writing the words failed.
  const auto unpack = [&](std::string_view rest) {
    ScanLayout(layout, rest);
    while (!rest.empty()) {
      rest.remove_prefix(DecodeRecords(decoder, rest));
      if (decoder.State.Gathered >= OutputBlock && !writeGathered()) return false;
    }
    ShowCycles(conversion, decoder);
    return true;
  };
  std::string block;
  if (conversion.InputLength == NoLength) {
    // A stream has no length to stop at: it is read until the end-of-file probe finds nothing more,
    // from the bytes the host has already read where it offers them.
    for (;;) {
      if (const std::string_view ahead = DosReadAhead(dos, handle); !ahead.empty()) {
        if (!unpack(ahead)) return FailPass(conversion, DosErrorNumber(dos));
        DosTakeAhead(dos, handle, ahead.size());
        conversion.ReadPosition += static_cast<int64_t>(ahead.size());
        continue;
      }
      if (DosAtEnd(dos, handle) == DosTrue) {
        if (DosFailed(dos)) return FailReading(conversion, decoder.Output, decoder.State.Gathered);
        break;
      }
      if (!DosReadAhead(dos, handle).empty()) continue;
      block.assign(1, ' ');
      DosReadBytes(dos, handle, block);
      if (DosFailed(dos)) return FailReading(conversion, decoder.Output, decoder.State.Gathered);
      ++conversion.ReadPosition;
      if (!unpack(block)) return FailPass(conversion, DosErrorNumber(dos));
    }
  }
  while (conversion.ReadPosition < conversion.InputLength) {
    block.resize(static_cast<size_t>(std::min(ReadBlockSize, conversion.InputLength - conversion.ReadPosition)));
    DosReadBytes(dos, handle, block);
    if (DosFailed(dos)) return FailReading(conversion, decoder.Output, decoder.State.Gathered);
    conversion.ReadPosition += static_cast<int64_t>(block.size());
    if (!unpack(block)) return FailPass(conversion, DosErrorNumber(dos));
  }
  // The last cycle finds the end of the file; a record cut short by it stands for no word.
  ++decoder.State.Cycles;
  ShowCycles(conversion, decoder);
  if (conversion.LayoutBreak < 0) conversion.LayoutBreak = LayoutBreak(layout);
  const int64_t words = conversion.ProgressCount - cyclesBefore - 1 - decoder.Empty;
  conversion.WordsRead += words;
  conversion.WordsWritten += words - decoder.Filtered;
  if (!writeGathered()) return FailPass(conversion, DosErrorNumber(dos));
}
