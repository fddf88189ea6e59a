// The DOS file services answered by this POSIX host: DOS names become host paths, host
// failures become DOS's codes, and every handle reads and writes through a buffer of its own.
//
// A created regular file is written under a hidden name of its own in the same folder and takes
// its name only when the run commits, so a failed run leaves an old file as it was. Devices,
// pipes, terminals and standard output are written in place, and so is an old file whose folder
// cannot take a new one. The name "-" is standard input to the services that find and read the
// input (FindFirst, a read-only Open) and standard output to those that make and write the
// output (Create, a read-write Open, SameFile).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "host/typed_word.h"

constexpr size_t DefaultFileBufferSize = 64 * 1024;

struct OpenFile;
struct Replacement;
struct stat;

struct PosixFiles : HostFiles {
  // A buffer size of 0 sends every read and write straight to the system.
  explicit PosixFiles(size_t bufferSize = DefaultFileBufferSize);
  ~PosixFiles() override;
  PosixFiles(const PosixFiles&) = delete;
  PosixFiles& operator=(const PosixFiles&) = delete;

  // The command line's words, so that an upper-cased name finds the file the user meant.
  std::vector<TypedWord> TypedWords;
  // False: the window's bytes are not lent to a reader that keeps them (as on a host that
  // cannot), so that the reader's copying is tried too.
  bool LendsReadAhead = true;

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
  HostAnswer Commit(bool keep) override;
  HostAnswer WritesInPlace(const std::string& name) override;

  // True when the output name is standard output: "-", or a name of the file standard output is.
  bool IsStandardOutput(const std::string& name);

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
  HostAnswer OpenStandard(int fd, bool writable);
  HostAnswer AddFile(int fd, bool writable, bool stream);
  // The path an output name is written to: the spelling the user typed, never a file of
  // another case.
  std::string OutputPath(const std::string& name);
  HostAnswer CreateReplacement(const std::string& path, const std::string& target, const struct stat* old);
  void Discard(Replacement& replacement);

  size_t BufferSize;
  std::vector<std::unique_ptr<OpenFile>> Files;            // slot i holds handle i + FirstHandle
  std::vector<std::unique_ptr<Replacement>> Replacements;  // created files not yet committed
  int64_t LastExtendedError = 0;
};
