/*
 * Writes a pass's records through the DOS layer and leaves the number of a failure in the
 * conversion state. Gathered bytes and blocks written from where they lie both go through
 * WriteBlock, so they are counted in one place.
 */
#include "wordlist/gathered_output.h"

#include <string_view>

#include "dos/dos_files.h"
#include "wordlist/conversion.h"

bool WriteBlock(DosLibrary& dos, int16_t handle, int64_t& written, std::string_view block, bool gathered) {
  DosWrite(dos, handle, block);
  const bool failed = DosFailed(dos) != 0;
  if (gathered || !failed) written += static_cast<int64_t>(block.size());
  return !failed;
}

bool WriteGathered(Conversion& conversion, const std::string& output, size_t& gathered) {
  if (gathered == 0) return true;
  const std::string_view block(output.data(), gathered);
  // Emptied before the write, so a block that failed is not written again by a later call.
  gathered = 0;
  return WriteBlock(*conversion.Dos, conversion.OutputHandle, conversion.Counted.Bytes, block, true);
}

void FailPass(ConversionState& conversion, int16_t number) { conversion.ErrorNumber = number; }

void FailReading(Conversion& conversion, const std::string& output, size_t& gathered) {
  // Taken before the gathered bytes are written, since that write reports into the same error
  // record.
  const int16_t number = DosErrorNumber(*conversion.Dos);
  if (!WriteGathered(conversion, output, gathered)) return FailPass(conversion, DosErrorNumber(*conversion.Dos));
  FailPass(conversion, number);
}

void FailReading(Conversion& conversion, int16_t number) {
  if (!conversion.Members.empty()) conversion.CurrentFileName = conversion.InputName;
  FailPass(conversion, number);
}

bool GatherRecords(DosLibrary& dos, int16_t handle, int64_t& written, PackOutput& output, std::string_view records) {
  return GatherRecordsWith(output, records, [&](std::string_view block, bool gathered) {
    return WriteBlock(dos, handle, written, block, gathered);
  });
}
