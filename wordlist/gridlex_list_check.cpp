#include "wordlist/gridlex_list_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dos/dos_files.h"
#include "wordlist/conversion.h"
#include "wordlist/gridlex_layout.h"

namespace {

// The bytes asked for in one read: as the unpacking pass reads a GRIDLEX file.
constexpr int64_t CheckBlockSize = 64 * 1024;

}  // namespace

void CheckListForGridlexLayout(Conversion& conversion, int16_t namedLength) {
  if (conversion.ListFirstByte != GridlexFirstByte) return;
  std::vector<LayoutScan> scans;
  if (namedLength >= 1) scans.push_back(StartLayoutScan(namedLength));
  if (conversion.Members.empty()) scans.push_back(StartLayoutScan(conversion.WordLength));
  for (const SetMember& member : conversion.Members) scans.push_back(StartLayoutScan(member.WordLength));
  DosLibrary& dos = *conversion.Dos;
  const int16_t handle = conversion.InputHandle;
  // A stream cannot be read again; a file is read to the length it has now.
  const int64_t size = DosLength(dos, handle);
  bool read = !DosFailed(dos) && size != NoLength;
  if (read) {
    DosSeek(dos, handle, 0);
    read = !DosFailed(dos);
  }
  std::string block;
  const auto unbroken = [](const LayoutScan& scan) { return scan.Break < 0; };
  // Read until every length has met a break; a wrong length meets one at the first record's
  // end, which a 0Dh record puts at the word length.
  for (int64_t at = 0; read && at < size && std::any_of(scans.begin(), scans.end(), unbroken);) {
    block.resize(static_cast<size_t>(std::min(CheckBlockSize, size - at)));
    DosReadBytes(dos, handle, block);
    read = !DosFailed(dos);
    if (!read) break;
    for (LayoutScan& scan : scans) {
      if (unbroken(scan)) ScanLayout(scan, block);
    }
    at += static_cast<int64_t>(block.size());
  }
  // With its first byte 0Dh, a file that keeps the layout holds a whole word in its first
  // record: never the empty word file, the single byte 0Ah.
  if (read) {
    for (const LayoutScan& scan : scans) {
      if (LayoutBreak(scan) < 0) {
        conversion.GridlexLength = static_cast<int16_t>(scan.Length);
        break;
      }
    }
  }
  DosSetError(dos, 0);
}
