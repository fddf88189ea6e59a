// The machine calls of the Windows host: DOS names become UTF-16 paths (host/win32/names.h),
// Windows' failures become DOS's codes (host/win32/errors.h), and open files are HANDLEs. The
// handle core (host/handle_files.h) does the rest. A created file's temporary file is
// renamed over the output at the commit by MoveFileExW, replacing the old file in one step.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "host/file_machine.h"
#include "host/handle_files.h"

struct Win32Machine final : FileMachine {
  Win32Machine();

  std::string InputPath(const std::string& name) override;
  std::string OutputPath(const std::string& name) override;
  bool SamePath(const std::string& a, const std::string& b) override;
  MachineAnswer Search(const std::string& path) override;
  MachineAnswer Attributes(const std::string& path) override;
  MachineEntry Inspect(const std::string& path) override;
  bool StandardStreamThere(StandardStream stream) override;
  bool IsStandardOutput(const std::string& path) override;
  bool IsTerminal(const std::string& path) override;
  MachineAnswer OpenStandard(StandardStream stream) override;
  MachineAnswer OpenExisting(const std::string& path, bool writable, bool& stream) override;
  MachineAnswer OpenInPlace(const std::string& path, const MachineEntry& old, uint16_t attributes,
                            bool& stream) override;
  MachineAnswer CreateTemporary(const std::string& path, uint16_t attributes, bool overOld,
                                std::unique_ptr<TemporaryFile>& made) override;
  MachineAnswer RenameTemporary(TemporaryFile& file) override;
  void RemoveTemporary(TemporaryFile& file) override;
  MachineError ReadAt(MachineHandle handle, bool stream, char* target, size_t count, int64_t offset,
                      size_t& got) override;
  MachineError WriteAt(MachineHandle handle, bool stream, const char* first, size_t firstCount, const char* second,
                       size_t secondCount, int64_t offset, size_t& stored) override;
  bool StreamMayWait(MachineHandle handle) override;
  MachineError Size(MachineHandle handle, int64_t& size) override;
  MachineError Close(MachineHandle handle) override;
  bool SameFile(MachineHandle handle, const std::string& path) override;
  bool SameAsStandardOutput(MachineHandle handle) override;
  MachineAnswer Translate(MachineError error, MachineStep step) override;

 private:
  // The streams written so far: whether each may still be a console (a character device that
  // WriteConsoleW has not refused), until it is closed.
  std::unordered_map<MachineHandle, bool> Consoles;
};

// The DOS file services on this machine, buffered as on the POSIX host.
struct Win32Files : HandleFiles {
  explicit Win32Files(size_t bufferSize = DefaultFileBufferSize);
};
