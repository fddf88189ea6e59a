// DosReadLine over arbitrary files, through the buffered host layer (the in-memory host), line after line to the
// end, with the end-of-file probe between reads the way the packing pass calls them. Every line, error
// number and file position must be the one a plain reading of the line rules gives: a CR LF,
// a lone LF or a lone CR ends a line, one trailing byte 26 is dropped, a buffer filled
// without a line end gives 83 and the rest comes next, and the end of the file gives 62.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "dos/dos_error.h"
#include "dos/dos_files.h"
#include "fuzz/fuzz_support.h"
#include "testing/memory_files.h"

namespace {

struct Expected {
  std::string Line;
  int16_t Number = 0;
  size_t Position = 0;
};

Expected ModelReadLine(const std::string& file, size_t position, size_t bufferSize) {
  Expected expected;
  expected.Position = position;
  const size_t available = position < file.size() ? std::min(bufferSize, file.size() - position) : 0;
  if (available == 0) {
    expected.Number = 62;
    return expected;
  }
  size_t end = position;
  while (end < position + available && file[end] != '\r' && file[end] != '\n') ++end;
  const bool ended = end < position + available;
  expected.Line = file.substr(position, end - position);
  if (ended) {
    expected.Position = end + 1;
    if (file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n') ++expected.Position;
  } else {
    expected.Position = end;
  }
  if (!expected.Line.empty() && expected.Line.back() == '\x1A') expected.Line.pop_back();
  if (!expected.Line.empty() && !ended && available == bufferSize) expected.Number = 83;
  return expected;
}

// The buffer sizes of the host layer and of the reader that the first two bytes choose from:
// the ones that meet the reader's growing steps and the host's refills at odd places.
constexpr size_t HostBuffers[] = {0, 1, 7, 64, 100, DefaultFileBufferSize};
constexpr size_t LineBufferSizes[] = {1, 2, 3, 5, 63, 64, 65, 130, 2048};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t hostBuffer = HostBuffers[data[0] % std::size(HostBuffers)];
  const size_t lineBufferSize = LineBufferSizes[(data[1] & 0x7F) % std::size(LineBufferSizes)];
  const bool endTests = (data[1] & 0x80) != 0;
  const std::string file(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("LINES.TXT", file);
  MemoryFiles host(disk, hostBuffer);
  DosLibrary dos;
  dos.Host = &host;
  int16_t handle = 0;
  DosOpen(dos, "LINES.TXT", handle, DosAccess::ReadOnly);
  Check(DosFailed(dos) == 0);

  std::string buffer(lineBufferSize, ' ');
  size_t position = 0;
  // Every call but the last moves on by at least one byte.
  for (size_t calls = 0; calls <= file.size() + 1; ++calls) {
    if (endTests) {
      const int16_t atEnd = DosAtEnd(dos, handle);
      Check(DosFailed(dos) == 0);
      Check(atEnd == (position >= file.size() ? -1 : 0));
      Check(host.Seek(handle, 0, SeekFromCurrent).Value == static_cast<int64_t>(position));
    }
    const Expected expected = ModelReadLine(file, position, lineBufferSize);
    const std::string line = DosReadLine(dos, handle, buffer);
    Check(buffer.size() == lineBufferSize);
    Check(line.find_first_of("\r\n") == std::string::npos);
    Check(line == expected.Line);
    Check(DosErrorNumber(dos) == expected.Number);
    Check(host.Seek(handle, 0, SeekFromCurrent).Value == static_cast<int64_t>(expected.Position));
    if (expected.Number == 62) break;
    Check(expected.Position > position);
    position = expected.Position;
  }
  Check(position >= file.size());
  DosClose(dos, handle);
  Check(DosFailed(dos) == 0);
  return 0;
}
