// The buffering of an open file, the same on every host: bytes are read a block ahead and
// written a block at a time, and the block read ahead is offered as the read-ahead window.
// Each host gives the two calls on its machine and translates the machine's own failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/host_files.h"

enum class BufferMode : uint8_t { Empty, Reading, Writing };

// 0, or the machine's own reason why a call failed (errno, GetLastError), for the host to
// translate.
using MachineError = uint32_t;

// The open file as the buffering sees it; each host's open file adds its descriptor.
struct BufferedFile {
  bool Writable = false;
  bool Stream = false;   // a pipe, a console or a device: no offsets, bytes come in order
  int64_t Position = 0;  // the file position the program sees
  // File bytes read ahead, or bytes waiting to be written. The read-ahead window may share them
  // with a reader that keeps the bytes for later work; a buffer still shared is never written
  // again, the next read or write takes a fresh one.
  std::shared_ptr<char[]> Buffer;
  size_t BufferSize = 0;  // bytes Buffer holds room for
  BufferMode Mode = BufferMode::Empty;
  int64_t BufferStart = 0;  // file offset of Buffer[0]
  size_t BufferLength = 0;  // bytes of Buffer in use
};

// The machine's calls on one open file. ReadAt reads up to count bytes at offset (a stream
// ignores it) into target, got receiving what arrived, and stops short only at the end or
// after one read of a stream; WriteAt stores all count bytes, stored receiving what the file
// took. Each returns 0 or the machine's reason.
struct MachineFileCalls {
  virtual MachineError ReadAt(char* target, size_t count, int64_t offset, size_t& got) = 0;
  virtual MachineError WriteAt(const char* data, size_t count, int64_t offset, size_t& stored) = 0;
  // WriteAt of the first bytes followed by the second, in one call where the machine has one.
  virtual MachineError WriteTwoAt(const char* first, size_t firstCount, const char* second, size_t secondCount,
                                  int64_t offset, size_t& stored);

 protected:
  ~MachineFileCalls() = default;
};

// What a buffered read or write did: the bytes it moved, and the machine's reason when a call
// failed, with whether that call was storing bytes left waiting (Flushing) or not.
struct BufferedResult {
  int64_t Value = 0;
  MachineError Error = 0;
  bool Flushing = false;
};

// Stores the bytes waiting in the buffer. On failure the bytes that did not reach the file
// are dropped, so that nothing but the file itself tells what was written.
MachineError FlushBuffer(BufferedFile& file, MachineFileCalls& calls, size_t& stored);

// Reads count bytes at the file's position through the buffer of bufferSize bytes. A stream
// gives what the buffer holds, or else what one read of the machine brings: fewer than count
// bytes from a stream are not its end, none are.
BufferedResult ReadThroughBuffer(BufferedFile& file, MachineFileCalls& calls, size_t bufferSize, char* target,
                                 uint32_t count);

// Writes count bytes at the file's position through the buffer. Value is how many reached the
// file or the buffer; a failure with Value short of count may be a full disk, which the host
// tells by its reason. A write of a block or more to a file goes to the file up to the last
// block boundary (a multiple of bufferSize from the file's start) with the bytes waiting before
// it, and the rest waits in the buffer: a system whose cache holds a file in blocks of that
// size then never has to put a block together from two writes.
BufferedResult WriteThroughBuffer(BufferedFile& file, MachineFileCalls& calls, size_t bufferSize, const char* data,
                                  uint32_t count);

// The bytes read ahead from the file's position on, as the window of handle (none when
// nothing is read ahead there), sharing the buffer with it when share; and the position a
// reader left in the window taken back.
HostReadAhead ReadAheadOf(const BufferedFile& file, int16_t handle, bool share);
void TakeBackReadAhead(BufferedFile& file, const HostReadAhead& window);
