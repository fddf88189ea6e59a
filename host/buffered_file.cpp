#include "host/buffered_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// How far back a stream can still be moved: more than the longest line the reader takes.
constexpr size_t StreamKeepBack = 4096;

// Makes the buffer one of bufferSize bytes that no reader holds, so that it may be written;
// returns the shared one it replaced (empty when the file's own served), whose bytes stay as
// they are for the reader and for the caller.
std::shared_ptr<char[]> OwnBuffer(BufferedFile& file, size_t bufferSize) {
  if (file.Buffer && file.BufferSize == bufferSize && file.Buffer.use_count() == 1) {
    // The count of 1 was left by the last reader's release: what that reader did with the
    // bytes comes before what is written into them now.
    std::atomic_thread_fence(std::memory_order_acquire);
    return {};
  }
  std::shared_ptr<char[]> before = std::move(file.Buffer);
  file.Buffer = std::make_shared_for_overwrite<char[]>(bufferSize);
  file.BufferSize = bufferSize;
  return before;
}

}  // namespace

MachineError MachineFileCalls::WriteTwoAt(const char* first, size_t firstCount, const char* second, size_t secondCount,
                                          int64_t offset, size_t& stored) {
  stored = 0;
  MachineError error = firstCount == 0 ? 0 : WriteAt(first, firstCount, offset, stored);
  if (error != 0) return error;
  size_t more = 0;
  error = WriteAt(second, secondCount, offset + static_cast<int64_t>(firstCount), more);
  stored += more;
  return error;
}

MachineError FlushBuffer(BufferedFile& file, MachineFileCalls& calls, size_t& stored) {
  stored = 0;
  MachineError error = 0;
  if (file.Mode == BufferMode::Writing && file.BufferLength > 0) {
    error = calls.WriteAt(file.Buffer.get(), file.BufferLength, file.BufferStart, stored);
  }
  file.Mode = BufferMode::Empty;
  file.BufferLength = 0;
  return error;
}

BufferedResult ReadThroughBuffer(BufferedFile& f, MachineFileCalls& calls, size_t bufferSize, char* target,
                                 uint32_t count) {
  BufferedResult result;
  // The usual case: the bytes asked for are already in the buffer. The end-of-file probe asks for one
  // byte at a time, and the line reader for small steps: no machine call for those.
  if (f.Mode == BufferMode::Reading && f.Position >= f.BufferStart) {
    const auto at = static_cast<size_t>(f.Position - f.BufferStart);
    if (at + count <= f.BufferLength) {
      if (count == 1) {
        *target = f.Buffer[at];
      } else {
        std::memcpy(target, f.Buffer.get() + at, count);
      }
      f.Position += count;
      result.Value = count;
      return result;
    }
  }
  if (f.Mode == BufferMode::Writing) {
    size_t stored = 0;
    if (const MachineError error = FlushBuffer(f, calls, stored); error != 0) {
      result.Error = error;
      result.Flushing = true;
      return result;
    }
  }
  size_t done = 0;
  MachineError error = 0;
  while (done < count) {
    if (f.Mode == BufferMode::Reading && f.Position >= f.BufferStart &&
        f.Position < f.BufferStart + static_cast<int64_t>(f.BufferLength)) {
      const auto at = static_cast<size_t>(f.Position - f.BufferStart);
      const size_t take = std::min<size_t>(count - done, f.BufferLength - at);
      std::memcpy(target + done, f.Buffer.get() + at, take);
      done += take;
      f.Position += static_cast<int64_t>(take);
      continue;
    }
    // A stream's read gives the bytes at hand: with some taken, the rest of the count is left
    // for a later read rather than waited for, so whole lines are worked on as they come.
    if (f.Stream && done > 0) break;
    const size_t wanted = count - done;
    size_t got = 0;
    if (wanted >= bufferSize) {
      error = calls.ReadAt(target + done, wanted, f.Position, got);
      done += got;
      f.Position += static_cast<int64_t>(got);
      break;
    }
    // A stream cannot go back, yet the line reader and the end-of-file probe move back over bytes they
    // did not use: the end of the bytes read before stays in front of the new ones.
    size_t kept = 0;
    const std::shared_ptr<char[]> before = OwnBuffer(f, bufferSize);
    if (f.Stream && f.Mode == BufferMode::Reading &&
        f.Position == f.BufferStart + static_cast<int64_t>(f.BufferLength)) {
      kept = std::min({f.BufferLength, bufferSize / 2, StreamKeepBack});
      std::memmove(f.Buffer.get(), (before ? before : f.Buffer).get() + f.BufferLength - kept, kept);
    }
    f.Mode = BufferMode::Reading;
    f.BufferStart = f.Position - static_cast<int64_t>(kept);
    error = calls.ReadAt(f.Buffer.get() + kept, bufferSize - kept, f.Position, got);
    f.BufferLength = kept + got;
    if (error != 0 || got == 0) break;
  }
  result.Value = static_cast<int64_t>(done);
  result.Error = error;
  return result;
}

BufferedResult WriteThroughBuffer(BufferedFile& f, MachineFileCalls& calls, size_t bufferSize, const char* data,
                                  uint32_t count) {
  BufferedResult result;
  // The usual case: the bytes join those already gathered and the block is not yet full.
  if (f.Mode == BufferMode::Writing && f.Position == f.BufferStart + static_cast<int64_t>(f.BufferLength) &&
      count < bufferSize - f.BufferLength) {
    std::memcpy(f.Buffer.get() + f.BufferLength, data, count);
    f.BufferLength += count;
    f.Position += count;
    result.Value = count;
    return result;
  }
  const int64_t start = f.Position;
  MachineError error = 0;
  int64_t storedEnd = start + count;  // how far this call's bytes reached the file or buffer
  if (f.Mode == BufferMode::Writing && f.Position != f.BufferStart + static_cast<int64_t>(f.BufferLength)) {
    size_t stored = 0;
    error = FlushBuffer(f, calls, stored);
    if (error != 0) storedEnd = start;
  }
  if (error == 0 && f.Mode == BufferMode::Reading) {
    f.Mode = BufferMode::Empty;
    f.BufferLength = 0;
  }
  if (error == 0 && count >= bufferSize && bufferSize > 0 && !f.Stream) {
    // The bytes waiting, if any, and these up to the last block boundary they reach, in one
    // call and with no copy; the rest waits.
    const bool waiting = f.Mode == BufferMode::Writing && f.BufferLength > 0;
    const int64_t begin = waiting ? f.BufferStart : start;
    const size_t before = waiting ? f.BufferLength : 0;
    const int64_t end = start + count;
    const int64_t boundary = end - end % static_cast<int64_t>(bufferSize);
    const auto head = static_cast<size_t>(boundary - start);
    size_t stored = 0;
    error = calls.WriteTwoAt(f.Buffer.get(), before, data, head, begin, stored);
    f.Mode = BufferMode::Empty;
    f.BufferLength = 0;
    if (error != 0) {
      storedEnd = std::max(start, begin + static_cast<int64_t>(stored));
    } else if (head < count) {
      OwnBuffer(f, bufferSize);
      std::memcpy(f.Buffer.get(), data + head, count - head);
      f.Mode = BufferMode::Writing;
      f.BufferStart = boundary;
      f.BufferLength = count - head;
    }
  } else if (error == 0 && count >= bufferSize && (f.Mode == BufferMode::Empty || f.BufferLength == 0)) {
    // Nothing waits and the bytes fill a block on their own: no copy.
    f.Mode = BufferMode::Empty;
    size_t stored = 0;
    error = calls.WriteAt(data, count, start, stored);
    storedEnd = start + static_cast<int64_t>(stored);
  } else if (error == 0) {
    if (f.Mode != BufferMode::Writing) {
      OwnBuffer(f, bufferSize);
      f.Mode = BufferMode::Writing;
      f.BufferStart = start;
      f.BufferLength = 0;
    }
    size_t done = 0;
    while (done < count) {
      const size_t take = std::min<size_t>(count - done, bufferSize - f.BufferLength);
      std::memcpy(f.Buffer.get() + f.BufferLength, data + done, take);
      f.BufferLength += take;
      done += take;
      if (f.BufferLength < bufferSize) break;
      const int64_t blockStart = f.BufferStart;
      size_t stored = 0;
      error = FlushBuffer(f, calls, stored);
      if (error != 0) {
        storedEnd = std::max(start, blockStart + static_cast<int64_t>(stored));
        break;
      }
      f.Mode = BufferMode::Writing;
      f.BufferStart = blockStart + static_cast<int64_t>(bufferSize);
    }
  }
  f.Position = storedEnd;
  result.Value = storedEnd - start;
  result.Error = error;
  return result;
}

HostReadAhead ReadAheadOf(const BufferedFile& file, int16_t handle, bool share) {
  if (file.Mode != BufferMode::Reading || file.Position < file.BufferStart) return {};
  const auto at = static_cast<size_t>(file.Position - file.BufferStart);
  if (at >= file.BufferLength) return {};
  HostReadAhead window;
  window.Handle = handle;
  window.Next = file.Buffer.get() + at;
  window.End = file.Buffer.get() + file.BufferLength;
  window.Stream = file.Stream;
  if (share) window.Keep = file.Buffer;
  return window;
}

void TakeBackReadAhead(BufferedFile& file, const HostReadAhead& window) {
  file.Position = file.BufferStart + (window.Next - file.Buffer.get());
}
