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

bool GatherRecords(DosLibrary& dos, int16_t handle, int64_t& written, PackOutput& output, std::string_view records) {
  return GatherRecordsWith(output, records, [&](std::string_view block, bool gathered) {
    DosWrite(dos, handle, block);
    const bool failed = DosFailed(dos) != 0;
    // Gathered bytes count as written whether or not the write took them, as WriteGathered
    // counts them.
    if (gathered || !failed) written += static_cast<int64_t>(block.size());
    return !failed;
  });
}
