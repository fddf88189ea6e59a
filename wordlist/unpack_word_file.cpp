#include "wordlist/unpack_word_file.h"

#include <algorithm>
#include <string>

#include "converter/screens.h"
#include "dos/dos_files.h"
#include "dos/video.h"
#include "textutil/orblfunc.h"
#include "wordlist/gridlex_format.h"
#include "wordlist/progress_counter.h"

namespace {

void Fail(Conversion& conversion) {
  conversion.ErrorNumber = DosErrorNumber(*conversion.Dos);
  ShowResult(conversion);
}

bool PassesFilter(const std::string& filter, const std::string& word) {
  if (filter.empty()) return true;
  return filter.size() == 1 && !word.empty() && word[0] == filter[0];
}

}  // namespace

// The GRIDLEX file is read in blocks rather than a byte per request: the bytes, their order
// and the cycles are the same, and a failed read still ends the pass before any byte after it
// is used.
constexpr int64_t ReadBlockSize = 64 * 1024;

void UnpackWordFile(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  RecordCutter cutter;
  std::string block;
  size_t next = 0;  // the next byte of block to cut
  std::string PrevDecoded;
  std::string line;
  int16_t CycleState = 0;
  do {
    CycleState = 0;
    StartRecord(cutter);
    while (CycleState == 0) {
      if (conversion.ReadPosition < conversion.InputLength) {
        if (next == block.size()) {
          block.resize(static_cast<size_t>(std::min(ReadBlockSize, conversion.InputLength - conversion.ReadPosition)));
          DosReadBytes(dos, conversion.InputHandle, block);
          next = 0;
          // Every failed read ends the pass at once: a later successful read would clear
          // the record and hide the failure.
          if (DosFailed(dos)) return Fail(conversion);
        }
        const auto byte = static_cast<unsigned char>(block[next++]);
        ++conversion.ReadPosition;
        if (CutRecordByte(cutter, byte, conversion.WordLength)) CycleState = 1;
      } else {
        CycleState = 2;
      }
    }
    if (DosFailed(dos)) return Fail(conversion);
    AdvanceProgress(conversion);

    if (CycleState == 1 && !cutter.Record.empty()) {
      PrevDecoded = UpperIntl(RebuildWord(cutter.Record, PrevDecoded, conversion.WordLength));
      if (PassesFilter(conversion.LetterFilter, PrevDecoded)) {
        line.assign(PrevDecoded);
        line.append("\r\n", 2);
        DosWrite(dos, conversion.OutputHandle, line);
        if (DosFailed(dos)) return Fail(conversion);
      }
    }
  } while (CycleState < 2);
  VideoPrint(*conversion.Video, "GRIDLEX to ASCII conversion complete...", 15, 1, -1);
}
