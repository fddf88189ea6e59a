// The in-memory host, as LevelDB's memenv: the handle core (host/handle_files.h) over a
// machine whose files are strings in a MemoryDisk. A run on it touches no disk, and a test
// sets the machine's conditions itself: a device, a full disk, a folder that takes no new
// file, a file that standard output writes. Names are compared as DOS compares them: case
// ignored, "\" and "/" alike; every folder exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/file_machine.h"
#include "host/handle_files.h"

struct MemoryNode {
  std::string Bytes;
  bool ReadOnly = false;
  bool Device = false;    // written where it is and read in order, as a pipe or a terminal
  bool Terminal = false;  // a device that is a terminal
  size_t ReadFrom = 0;    // a device's next byte to read
  size_t ReadChunk = 0;   // a device hands over at most so many bytes a read, as a slow pipe; 0: all it has
};

struct MemoryDisk {
  MemoryDisk();

  void Put(const std::string& name, const std::string& bytes, bool readOnly = false);
  void PutDevice(const std::string& name);
  // The file's bytes; nothing when there is no file of that name.
  std::optional<std::string> Get(const std::string& name) const;
  // Every name on the disk, as it was spelled when the file was made, in order.
  std::vector<std::string> Names() const;
  // From now on name is the file standard output writes.
  void MakeStandardOutput(const std::string& name);

  struct Entry {
    std::string Name;
    std::shared_ptr<MemoryNode> Node;
  };
  std::map<std::string, Entry> Entries;  // by the name as DOS compares it
  std::set<std::string> FullFolders;     // folders ("" for the top, else ending in "\") that take no new file
  std::shared_ptr<MemoryNode> StandardInput;
  std::shared_ptr<MemoryNode> StandardOutput;
  int64_t Capacity = -1;  // the bytes all files may hold together, -1: no limit
  // Called after each rename of a commit, with the output's name.
  std::function<void(const std::string& output)> AfterRename;
  // Faults a file system meets while the run goes on (inodes run out, a device fails): asked
  // before each create of a temporary file and each rename of one, with the output's path and
  // the call's number from 1, they answer the failure that strikes it, or nothing to let it
  // through.
  using MachineFault = std::function<std::optional<MachineAnswer>(const std::string& output, int64_t call)>;
  MachineFault CreateFault;
  MachineFault RenameFault;
  int64_t Creates = 0;  // temporary files asked for so far
  int64_t Renames = 0;  // renames asked for so far
};

// The name as DOS compares it: upper-cased, with "\" between folders.
std::string DiskKey(const std::string& name);

struct MemoryMachine final : FileMachine {
  explicit MemoryMachine(std::shared_ptr<MemoryDisk> disk);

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
  MachineError Size(MachineHandle handle, int64_t& size) override;
  MachineError Close(MachineHandle handle) override;
  bool SameFile(MachineHandle handle, const std::string& path) override;
  bool SameAsStandardOutput(MachineHandle handle) override;
  MachineAnswer Translate(MachineError error, MachineStep step) override;

  std::shared_ptr<MemoryDisk> Disk;

 private:
  MachineAnswer Opened(std::shared_ptr<MemoryNode> node);
  std::shared_ptr<MemoryNode> NodeAt(const std::string& path) const;
  MachineError Store(MemoryNode& node, size_t at, const char* data, size_t count, size_t& stored);

  std::map<MachineHandle, std::shared_ptr<MemoryNode>> Open;
  MachineHandle NextHandle = 1;
  int64_t HiddenCount = 0;
};

// The DOS file services over a disk in memory; the disk outlives the host when the test keeps it.
struct MemoryFiles : HandleFiles {
  explicit MemoryFiles(std::shared_ptr<MemoryDisk> disk = std::make_shared<MemoryDisk>(),
                       size_t bufferSize = DefaultFileBufferSize);
  MemoryDisk& Disk;
};
