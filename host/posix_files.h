// The DOS file services answered by this POSIX host: DOS names become host paths, host
// failures become DOS's codes, and every handle reads and writes through a buffer of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_files.h"

// One word of the command line. Dos: the word in code page 437 with "\" between folders,
// before the converter upper-cases it. Host: the argument's own bytes, as the user typed them.
struct TypedWord {
  std::string Dos;
  std::string Host;
};

constexpr size_t DefaultFileBufferSize = 64 * 1024;

struct OpenFile;

struct PosixFiles : HostFiles {
  // A buffer size of 0 sends every read and write straight to the system.
  explicit PosixFiles(size_t bufferSize = DefaultFileBufferSize);
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  // The command line's words, so that an upper-cased name finds the file the user meant.
  std::vector<TypedWord> TypedWords;

  HostAnswer FindFirst(const std::string& name, uint16_t attributeMask) override;
  HostAnswer Open(const std::string& name, HostAccess access) override;
  HostAnswer Create(const std::string& name, uint16_t attributes) override;
  HostAnswer Close(int16_t handle) override;
  HostAnswer Read(int16_t handle, char* target, uint32_t count) override;
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override;
  HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) override;
  HostAnswer GetAttributes(const std::string& name) override;
  HostAnswer ExtendedError() override;
  HostAnswer Version() override;
  HostAnswer SameFile(int16_t handle, const std::string& name) override;

 private:
  OpenFile* Find(int16_t handle);
  HostAnswer ReadBuffered(int16_t handle, char* target, uint32_t count);
  HostAnswer MovePosition(int16_t handle, int64_t offset, uint8_t origin);
  // The window on a handle's read-ahead bytes: offered after a read or a move, taken back
  // (its position picked up) before anything else touches that handle.
  void OfferReadAhead(int16_t handle);
  void TakeBackReadAhead(int16_t handle);
  HostAnswer Failed(HostAnswer answer, int64_t extendedError = -1);
  HostAnswer OpenPath(const std::string& path, int flags, bool writable);

  size_t BufferSize;
  std::vector<std::unique_ptr<OpenFile>> Files;  // slot i holds handle i + FirstHandle
  int64_t LastExtendedError = 0;
};
