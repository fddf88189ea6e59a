// The calls on a machine's files that the handle core (host/handle_files.h) is built on: one
// implementation per system (host/posix/, host/win32/) and one in memory for the tests. Each
// call does one thing on the machine and answers it the way DOS would; the core owns the
// handle table, the buffering, the positions and the temporary files of a run, and never asks
// the machine twice for the same decision.
//
// Paths are the machine's own spelling of a name, in a std::string (UTF-8 on Windows). An
// empty path means the name finds nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/buffered_file.h"
#include "host/host_files.h"
#include "host/interruption.h"
#include "host/typed_word.h"

// A descriptor, or a Windows HANDLE, as the machine hands it out.
using MachineHandle = intptr_t;

// What a failing call was doing: DOS tells a read fault from a write fault, and a full disk
// shows as a short write only where bytes were being written.
enum class MachineStep : uint8_t { Name, Read, Write, Flush };

// DOS's answer to a machine call, with what the extended-error service reports for it when
// that is not what DOS derives from the answer itself (-1).
struct MachineAnswer {
  HostAnswer Answer;
  int64_t ExtendedError = -1;
  HostCause Cause = HostCause::None;  // what the machine found, in plain words
};

enum class StandardStream : uint8_t { Input, Output };

// What a create finds under the output's name.
enum class EntryKind : uint8_t {
  Missing,
  File,    // a regular file, which a temporary file can replace
  Device,  // a device, a pipe or a terminal: written where it is
  Other,   // a folder, or anything else that only an open in place can try
};

struct MachineEntry {
  EntryKind Kind = EntryKind::Missing;
  bool ReadOnly = false;        // a file this user may not write
  bool StandardOutput = false;  // a file that is the one standard output writes
};

// A temporary file made beside the output it is to become, until the commit renames
// it into place or removes it. Each machine adds what those two need; the temporary name must be
// kept where Remove can reach it from inside a signal handler, without allocating.
struct TemporaryFile {
  virtual ~TemporaryFile() = default;
  std::string Output;  // the output's path
  std::string Path;    // the hidden path, for a later open of the output
  // Removes the file on an interrupt, with RemoveContext; none when nothing would be left on a disk.
  InterruptStep Remove = nullptr;
  void* RemoveContext = nullptr;
  int InterruptSlot = -1;  // where the core registered Remove
};

struct FileMachine {
  virtual ~FileMachine() = default;

  // The command line's words, so that a name finds the file the user meant.
  std::vector<TypedWord> TypedWords;
  // The longest name a file operation takes, without its zero byte.
  size_t NameLimit = 0;

  // The path of a DOS name when it is read, and when it is written (the spelling the user
  // typed, never a file of another case).
  virtual std::string InputPath(const std::string& name) = 0;
  virtual std::string OutputPath(const std::string& name) = 0;
  // Whether two paths name one file, as the file system compares names.
  virtual bool SamePath(const std::string& a, const std::string& b) = 0;

  // The attribute bits of the entry at path: as the search for a file finds it, and as the
  // get-attributes service asks for it.
  virtual MachineAnswer Search(const std::string& path) = 0;
  virtual MachineAnswer Attributes(const std::string& path) = 0;
  // What stands at path, for a create.
  virtual MachineEntry Inspect(const std::string& path) = 0;

  // Whether the program was given the stream at all.
  virtual bool StandardStreamThere(StandardStream stream) = 0;
  // Whether path names the file that standard output writes.
  virtual bool IsStandardOutput(const std::string& path) = 0;
  // Whether path (empty: standard output) names a terminal.
  virtual bool IsTerminal(const std::string& path) = 0;

  // Each open answers the new machine handle as its Value, with stream set for a pipe or a
  // device. A copy of the standard stream's handle, that the core may close.
  virtual MachineAnswer OpenStandard(StandardStream stream) = 0;
  virtual MachineAnswer OpenExisting(const std::string& path, bool writable, bool& stream) = 0;
  // Writes the output at path where it is, emptied or made new, with DOS's attribute bits;
  // old is what Inspect found there.
  virtual MachineAnswer OpenInPlace(const std::string& path, const MachineEntry& old, uint16_t attributes,
                                    bool& stream) = 0;
  // A new temporary file beside the output at path, made so that it takes the old
  // file's place (overOld) with what the old file had and the attribute bits asked for.
  virtual MachineAnswer CreateTemporary(const std::string& path, uint16_t attributes, bool overOld,
                                        std::unique_ptr<TemporaryFile>& made) = 0;
  // Gives the temporary file the output's name, replacing any old file in one step.
  virtual MachineAnswer RenameTemporary(TemporaryFile& file) = 0;
  virtual void RemoveTemporary(TemporaryFile& file) = 0;

  // Reads up to count bytes at offset (a stream: where it stands); got receives what arrived.
  // Stops short only at the end, or after one read of a stream.
  virtual MachineError ReadAt(MachineHandle handle, bool stream, char* target, size_t count, int64_t offset,
                              size_t& got) = 0;
  // Writes the first bytes and then the second at offset (a stream: where it stands), in one
  // call where the machine has one; stored receives what the file took.
  virtual MachineError WriteAt(MachineHandle handle, bool stream, const char* first, size_t firstCount,
                               const char* second, size_t secondCount, int64_t offset, size_t& stored) = 0;
  // Whether a read of the stream now may wait: no byte at hand and a writer still there. True
  // where the machine cannot tell.
  virtual bool StreamMayWait(MachineHandle /*handle*/) { return true; }
  virtual MachineError Size(MachineHandle handle, int64_t& size) = 0;
  virtual MachineError Close(MachineHandle handle) = 0;
  // Whether the open file is the one at path, or the one standard output writes.
  virtual bool SameFile(MachineHandle handle, const std::string& path) = 0;
  virtual bool SameAsStandardOutput(MachineHandle handle) = 0;

  // The machine's reason for a failure (errno, GetLastError) as DOS's answer.
  virtual MachineAnswer Translate(MachineError error, MachineStep step) = 0;
};
