#include "wordlist/gathered_output.h"

#include <cstring>
#include <string_view>

#include "dos/dos_files.h"
#include "textutil/byte_scan.h"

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
  LineState& state = output.State;
  while (!records.empty()) {
    const size_t room = OutputBlock - state.Gathered;
    size_t cut = records.size();
    // A record begins with its marker, the only byte of 32 or less that records hold.
    if (cut >= room) {
      cut = static_cast<size_t>(FindByteBelow(records.data() + room, records.data() + cut, 33) - records.data());
    }
    if (state.Gathered == 0 && cut >= OutputBlock) {
      // A whole block in one piece goes out from where it lies.
      DosWrite(dos, handle, records.substr(0, cut));
      if (DosFailed(dos)) return false;
      written += static_cast<int64_t>(cut);
      records.remove_prefix(cut);
      continue;
    }
    std::memcpy(output.Records.data() + state.Gathered, records.data(), cut);
    state.Gathered += cut;
    records.remove_prefix(cut);
    if (state.Gathered >= OutputBlock) {
      DosWrite(dos, handle, std::string_view(output.Records.data(), state.Gathered));
      written += static_cast<int64_t>(state.Gathered);
      state.Gathered = 0;
      if (DosFailed(dos)) return false;
    }
  }
  return true;
}
