#include "wordlist/unpack_word_file.h"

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

void UnpackWordFile(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  RecordCutter cutter;
  std::string byteBuffer(1, ' ');
  std::string PrevDecoded;
  std::string line;
  int16_t CycleState = 0;
  do {
    CycleState = 0;
    StartRecord(cutter);
    byteBuffer[0] = ' ';
    while (CycleState == 0) {
      if (conversion.ReadPosition < conversion.InputLength) {
        DosReadBytes(dos, conversion.InputHandle, byteBuffer);
        conversion.ReadPosition += static_cast<int64_t>(byteBuffer.size());
        // Every failed read ends the pass, not only the last one of a cycle: a later
        // successful read would clear the record and hide the failure.
        if (DosFailed(dos)) return Fail(conversion);
        if (CutRecordByte(cutter, static_cast<unsigned char>(byteBuffer[0]), conversion.WordLength)) CycleState = 1;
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
