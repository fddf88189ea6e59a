// The DOS file services answered by the Windows host: DOS names become UTF-16 paths, Windows'
// failures become DOS's codes, and every handle reads and writes through a buffer of its own,
// as on the POSIX host.
//
// A created file is written under a hidden name of its own in the same folder and takes its
// name only when the run commits (MoveFileExW, replacing the old file in one step), so a
// failed or interrupted run leaves an old file as it was. Devices, pipes, consoles and
// standard output are written in place. The name "-" is standard input to the services that
// find and read the input and standard output to those that make and write the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "host/typed_word.h"
#include "host/win32_errors.h"

// The buffer of each handle, as on the POSIX host.
constexpr size_t Win32FileBufferSize = 64 * 1024;

struct Win32OpenFile;
struct Win32Replacement;

struct Win32Files : HostFiles {
  // A buffer size of 0 sends every read and write straight to the system.
  explicit Win32Files(size_t bufferSize = Win32FileBufferSize);
  ~Win32Files() override;
  Win32Files(const Win32Files&) = delete;
  Win32Files& operator=(const Win32Files&) = delete;

  // The command line's words, so that a new file gets the spelling the user typed.
  std::vector<TypedWord> TypedWords;
  // False: the window's bytes are not lent to a reader that keeps them, so that the reader's
  // copying is tried too.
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
  Win32OpenFile* Find(int16_t handle);
  HostAnswer ReadBuffered(int16_t handle, char* target, uint32_t count);
  HostAnswer MovePosition(int16_t handle, int64_t offset, uint8_t origin);
  // The window on a handle's read-ahead bytes: offered after a read or a move, taken back
  // (its position picked up) before anything else touches that handle.
  void OfferReadAhead(int16_t handle);
  void TakeBackReadAhead(int16_t handle);
  HostAnswer Failed(HostAnswer answer, int64_t extendedError = -1);
  HostAnswer FailedWith(unsigned long error, Win32Step step);
  HostAnswer OpenPath(const std::wstring& path, bool writable, unsigned long disposition);
  HostAnswer OpenStandard(unsigned long which, bool writable);
  HostAnswer AddFile(void* handle, bool writable, bool stream);
  HostAnswer CreateReplacement(const std::wstring& path, unsigned long oldAttributes);
  void Discard(Win32Replacement& replacement);

  size_t BufferSize;
  std::vector<std::unique_ptr<Win32OpenFile>> Files;            // slot i holds handle i + FirstHandle
  std::vector<std::unique_ptr<Win32Replacement>> Replacements;  // created files not yet committed
  int64_t LastExtendedError = 0;
};
