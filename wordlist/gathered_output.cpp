#include "wordlist/gathered_output.h"

#include <string_view>

#include "dos/dos_files.h"

bool WriteGathered(Conversion& conversion, const std::string& output, size_t& gathered) {
  if (gathered == 0) return true;
  DosWrite(*conversion.Dos, conversion.OutputHandle, std::string_view(output.data(), gathered));
  conversion.Counted.Bytes += static_cast<int64_t>(gathered);
  gathered = 0;
  return !DosFailed(*conversion.Dos);
}

void FailPass(Conversion& conversion, int16_t number) { conversion.ErrorNumber = number; }

void FailReading(Conversion& conversion, const std::string& output, size_t& gathered) {
  const int16_t number = DosErrorNumber(*conversion.Dos);
  if (!WriteGathered(conversion, output, gathered)) return FailPass(conversion, DosErrorNumber(*conversion.Dos));
  FailPass(conversion, number);
}
