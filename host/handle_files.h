// The DOS file services over a machine's files (host/file_machine.h), the same on every host:
// the handle table, a buffer and read-ahead window per handle, the file positions, the
// extended error, and the created files of a run with their commit.
//
// A created regular file is written to a temporary file in the same folder and renamed over
// the output only when the run commits, so a failed or interrupted run leaves an old file as it
// was. Devices, pipes, terminals and standard output are written in place, and so is an old
// file whose folder cannot take a new one. The name "-" is standard input to the services that
// find and read the input (FindFirst, a read-only Open) and standard output to those that make
// and write the output (Create, a read-write Open, SameFile, GetAttributes).
//
// The commit renames the temporary files one after the other. The first rename is the point of
// no return: from then on Ctrl-C, SIGTERM and SIGHUP are held (host/interruption.h), so that
// the run ends as it would have without them and never reports as interrupted what it
// committed. Before it, an interruption removes every temporary file and commits nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/file_machine.h"
#include "host/host_files.h"

constexpr size_t DefaultFileBufferSize = 64 * 1024;

struct HandleFile;

struct HandleFiles : HostFiles {
  // A buffer size of 0 sends every read and write straight to the machine.
  explicit HandleFiles(std::unique_ptr<FileMachine> machine, size_t bufferSize = DefaultFileBufferSize);
  ~HandleFiles() override;
  HandleFiles(const HandleFiles&) = delete;
  HandleFiles& operator=(const HandleFiles&) = delete;

  // The machine's, so that an upper-cased name finds the file the user meant.
  std::vector<TypedWord>& TypedWords;
  // False: the window's bytes are not shared with a reader that keeps them (as on a host that
  // cannot), so that the reader's copying is tried too.
  bool SharesReadAhead = true;

  FileMachine& Machine() { return *Files; }

  HostAnswer FindFirst(const std::string& name, uint16_t attributeMask) override;
  HostAnswer Open(const std::string& name, HostAccess access) override;
  HostAnswer Create(const std::string& name, uint16_t attributes, InPlace inPlace) override;
  HostAnswer Close(int16_t handle) override;
  HostAnswer Read(int16_t handle, char* target, uint32_t count) override;
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override;
  HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) override;
  HostAnswer GetAttributes(const std::string& name) override;
  HostAnswer ExtendedError() override;
  HostAnswer FailureCause() override;
  HostAnswer Version() override;
  HostAnswer SameFile(int16_t handle, const std::string& name) override;
  HostAnswer Commit(bool keep) override;
  HostAnswer WritesInPlace(const std::string& name) override;
  HostAnswer IsStandardOutput(const std::string& name) override;
  HostAnswer IsTerminal(const std::string& name) override;

 private:
  HandleFile* Find(int16_t handle);
  bool HandleLeft() const;
  HostAnswer ReadBuffered(int16_t handle, char* target, uint32_t count);
  HostAnswer MovePosition(int16_t handle, int64_t offset, uint8_t origin);
  // The window on a handle's read-ahead bytes: offered after a read or a move, taken back
  // (its position picked up) before anything else touches that handle.
  void OfferReadAhead(int16_t handle);
  void TakeBackReadAhead(int16_t handle);
  // Keeps what the extended-error service reports for the failure being answered.
  HostAnswer Failed(HostAnswer answer, int64_t extendedError = -1, HostCause cause = HostCause::None);
  HostAnswer Failed(const MachineAnswer& answer) { return Failed(answer.Answer, answer.ExtendedError, answer.Cause); }
  HostAnswer OpenPath(const std::string& path, bool writable);
  HostAnswer OpenStandard(StandardStream stream, bool writable);
  HostAnswer AddFile(MachineHandle handle, bool writable, bool stream);
  HostAnswer CreateTemporary(const std::string& path, uint16_t attributes, bool overOld);
  void Discard(TemporaryFile& file);

  std::unique_ptr<FileMachine> Files;
  size_t BufferSize;
  std::vector<std::unique_ptr<HandleFile>> Handles;         // slot i holds handle i + FirstHandle
  std::vector<std::unique_ptr<TemporaryFile>> Temporaries;  // created files not yet committed
  int64_t LastExtendedError = 0;
  HostCause LastCause = HostCause::None;
};
