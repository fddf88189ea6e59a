#include "wordlist/pack_word_list.h"

#include <string>
#include <string_view>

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

// The first word of a line. Every byte of code 32 or less separates, not only the blank:
// a reader splits records at such bytes, so a word holding one would read back as others.
std::string_view FirstToken(std::string_view line) {
  size_t start = 0;
  while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
  size_t end = start;
  while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
  return line.substr(start, end - start);
}

}  // namespace

void PackWordList(Conversion& conversion) {
  DosLibrary& dos = *conversion.Dos;
  std::string LineBuffer(2048, ' ');
  for (;;) {
    if (DosAtEnd(dos, conversion.InputHandle) == -1) {
      // The end test also answers the end when its probe read failed; that is a failure,
      // not the end of the list.
      if (DosFailed(dos)) return Fail(conversion);
      break;
    }
    std::string line = DosReadLine(dos, conversion.InputHandle, LineBuffer);
    if (DosFailed(dos)) return Fail(conversion);
    AdvanceProgress(conversion);

    // Upper-casing maps no byte across code 32 and keeps the length, so the token is cut and
    // measured before anything is copied or cased.
    const std::string_view word = FirstToken(line);
    if (static_cast<int>(word.size()) != conversion.WordLength) continue;
    std::string token = UpperIntl(std::string(word));
    std::string record = EncodeWord(token, conversion.PrevWord, conversion.WordLength);
    if (record.empty()) continue;
    DosWrite(dos, conversion.OutputHandle, record);
    if (DosFailed(dos)) return Fail(conversion);
    conversion.PrevWord = std::move(token);
  }
  DosWrite(dos, conversion.OutputHandle, std::string(1, EndByte));
  if (DosFailed(dos)) return Fail(conversion);
  VideoPrint(*conversion.Video, "ASCII to GRIDLEX conversion complete...", 15, 1, -1);
}
