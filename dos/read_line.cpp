// The line reader, once per line of a word list: the packing pass's hot path.
#include <algorithm>
#include <string_view>

#include "dos/dos_files.h"
#include "dos/line_cut.h"
#include "host/host_files.h"

namespace {

// The buffer is filled in growing steps rather than whole: a word-list line is short, and
// bytes past the line's end would only be copied to be given back by the move that follows.
// What the caller gets, the file position and the numbers are those of one whole read.
constexpr size_t FirstStep = 64;

constexpr char CarriageReturn = '\r';
constexpr char LineFeed = '\n';

// A line that lies whole in the bytes the host has read ahead is taken from them: the line,
// the position and the record are those the reads and the move would give. Anything else
// (a long line, the end of the file, a line end at the edge) is read through the host's read calls.
bool ReadLineAhead(HostReadAhead& ahead, int16_t handle, size_t size, std::string& result) {
  if (ahead.Handle != handle || handle == 0) return false;
  LineCut cut;
  if (!CutWholeLine(std::string_view(ahead.Next, static_cast<size_t>(ahead.End - ahead.Next)), size, cut)) return false;
  result.assign(cut.Line);
  ahead.Next += cut.Length;
  return true;
}

}  // namespace

std::string_view DosReadAhead(const DosLibrary& dos, int16_t handle) {
  const HostReadAhead& ahead = *dos.Host->Window;
  if (ahead.Handle != handle || handle == 0) return {};
  return std::string_view(ahead.Next, static_cast<size_t>(ahead.End - ahead.Next));
}

void DosTakeAhead(DosLibrary& dos, int16_t handle, size_t count) {
  HostReadAhead& ahead = *dos.Host->Window;
  if (ahead.Handle != handle || handle == 0) return;
  ahead.Next += std::min(count, static_cast<size_t>(ahead.End - ahead.Next));
}

bool DosAheadIsStream(const DosLibrary& dos, int16_t handle) {
  const HostReadAhead& ahead = *dos.Host->Window;
  return ahead.Handle == handle && handle != 0 && ahead.Stream;
}

std::shared_ptr<const char[]> DosKeepAhead(const DosLibrary& dos, int16_t handle) {
  const HostReadAhead& ahead = *dos.Host->Window;
  if (ahead.Handle != handle || handle == 0) return {};
  return ahead.Keep;
}

std::string DosReadLine(DosLibrary& dos, int16_t handle, std::string& buffer) {
  DosEnter(dos, DosOperation::ReadLine);
  if (std::string fast; !buffer.empty() && ReadLineAhead(*dos.Host->Window, handle, buffer.size(), fast)) {
    DosLeave(dos);
    return fast;
  }
  std::string_view line;  // the line as far as it is known
  std::string result;
  try {
    const size_t size = buffer.size();
    if (size == 0) {
      RecordFailureCode(dos, BadLengthCode);
      DosLeave(dos);
      return result;
    }
    char* const bytes = buffer.data();
    size_t have = 0;
    size_t step = std::min(FirstStep, size);
    size_t end = std::string_view::npos;
    bool fileEnded = false;
    for (;;) {
      const HostAnswer read =
          DosCall(dos, [&](HostFiles& host) { return host.Read(handle, bytes + have, static_cast<uint32_t>(step)); });
      if (read.FailureCode != 0) {
        RecordFailureCode(dos, read.FailureCode);
        DosLeave(dos);
        return result;
      }
      const auto got = static_cast<size_t>(read.Value);
      if (const char* found = FindLineEnd(bytes + have, bytes + have + got); found != bytes + have + got) {
        end = static_cast<size_t>(found - bytes);
      }
      have += got;
      // A stream hands over what it has at hand; only a read that brings nothing is its end.
      fileEnded = read.Stream ? got == 0 : got < step;
      if (end != std::string_view::npos || fileEnded || have == size) break;
      step = std::min(step * 2, size - have);
    }
    if (have == 0) {
      RecordFailureCode(dos, ShortReadCode);
      DosLeave(dos);
      return result;
    }
    if (end == std::string_view::npos) {
      line = std::string_view(bytes, have);
    } else {
      line = std::string_view(bytes, end);
      size_t after = end + 1;  // where the next line starts
      if (bytes[end] == CarriageReturn && after < have) {
        if (bytes[after] == LineFeed) ++after;
      } else if (bytes[end] == CarriageReturn && !fileEnded) {
        // The carriage return was the last byte read: the next byte of the file says
        // whether a line feed belongs to it.
        char following = 0;
        const HostAnswer next = DosCall(dos, [&](HostFiles& host) { return host.Read(handle, &following, 1); });
        if (next.FailureCode != 0) {
          RecordFailureCode(dos, next.FailureCode);
        } else if (next.Value == 1 && following != LineFeed) {
          const HostAnswer back = DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, -1, SeekFromCurrent); });
          if (back.FailureCode != 0) RecordFailureCode(dos, back.FailureCode);
        }
      }
      if (after < have) {
        const auto move = static_cast<int64_t>(after) - static_cast<int64_t>(have);
        const HostAnswer moved =
            DosCall(dos, [&](HostFiles& host) { return host.Seek(handle, move, SeekFromCurrent); });
        if (moved.FailureCode != 0) RecordFailureCode(dos, moved.FailureCode);
      }
    }
    DropEndOfFileMark(line);
    if (!line.empty()) {
      if (end == std::string_view::npos && have == size) RecordFailureCode(dos, BadLengthCode);
      result.assign(line);
    }
  } catch (const DosAbandoned&) {
    result.assign(line);
  }
  DosLeave(dos);
  return result;
}
