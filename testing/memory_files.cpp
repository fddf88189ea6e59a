/*
 * Keeps files as shared nodes: a name leads through DiskKey to an entry's node, while an open
 * handle holds the node itself and so keeps its bytes when the entry is renamed, erased or
 * replaced. Opens and creates end in Opened, which numbers the handle; reads, writes and closes
 * look that number up and give a MachineError, which Translate turns into an answer. A temporary
 * file lives under a hidden name until RenameTemporary moves its node to the output's key.
 */
#include "testing/memory_files.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The machine's reasons for a failure.
constexpr MachineError NotThere = 1;
constexpr MachineError Denied = 2;
constexpr MachineError Full = 3;
constexpr MachineError NoSuchHandle = 4;

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

MachineAnswer Machine(HostAnswer answer) { return {answer, -1}; }

// A folder that takes no new file: the user may not write in it.
MachineAnswer Refused() { return {Failure(AccessDeniedCode), -1, HostCause::PermissionDenied}; }

MachineAnswer Value(int64_t value) {
  HostAnswer answer;
  answer.Value = value;
  return Machine(answer);
}

// Expects a key from DiskKey, since it looks for "\" alone. The last "\" stays on to match
// FullFolders: "A\B\C.TXT" gives "A\B\", and "C.TXT" gives "".
std::string FolderOf(const std::string& key) {
  const size_t slash = key.find_last_of('\\');
  return slash == std::string::npos ? std::string() : key.substr(0, slash + 1);
}

struct MemoryTemporary final : TemporaryFile {
  std::string Key;  // the temporary file's key on the disk
};

}  // namespace

std::string DiskKey(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    if (c == '/') c = '\\';
    // Folds a to z only, so names that differ in the case of an accented letter stay different
    // files.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

MemoryDisk::MemoryDisk()
    : StandardInput(std::make_shared<MemoryNode>()), StandardOutput(std::make_shared<MemoryNode>()) {
  StandardInput->Device = true;
  StandardOutput->Device = true;
}

// Puts a new node in place of an old one, so a handle already open on that name goes on with the
// old bytes.
void MemoryDisk::Put(const std::string& name, const std::string& bytes, bool readOnly) {
  auto node = std::make_shared<MemoryNode>();
  node->Bytes = bytes;
  node->ReadOnly = readOnly;
  Entries[DiskKey(name)] = Entry{name, node};
}

void MemoryDisk::PutDevice(const std::string& name) {
  auto node = std::make_shared<MemoryNode>();
  node->Device = true;
  Entries[DiskKey(name)] = Entry{name, node};
}

std::optional<std::string> MemoryDisk::Get(const std::string& name) const {
  const auto found = Entries.find(DiskKey(name));
  if (found == Entries.end() || found->second.Node->Device) return std::nullopt;
  return found->second.Node->Bytes;
}

// The order is that of the upper-cased keys, not of the spellings returned: "b" and "A" come back
// as "A", "b".
std::vector<std::string> MemoryDisk::Names() const {
  std::vector<std::string> names;
  for (const auto& [key, entry] : Entries) names.push_back(entry.Name);
  return names;
}

// The entry and StandardOutput share one node, so what is written to standard output shows under
// name. With Device off, writes go to the handle's offset instead of the end.
void MemoryDisk::MakeStandardOutput(const std::string& name) {
  StandardOutput->Device = false;
  Entries[DiskKey(name)] = Entry{name, StandardOutput};
}

MemoryMachine::MemoryMachine(std::shared_ptr<MemoryDisk> disk) : Disk(std::move(disk)) { NameLimit = 259; }

std::string MemoryMachine::InputPath(const std::string& name) { return name; }

std::string MemoryMachine::OutputPath(const std::string& name) { return name; }

bool MemoryMachine::SamePath(const std::string& a, const std::string& b) { return DiskKey(a) == DiskKey(b); }

std::shared_ptr<MemoryNode> MemoryMachine::NodeAt(const std::string& path) const {
  const auto found = Disk->Entries.find(DiskKey(path));
  return found == Disk->Entries.end() ? nullptr : found->second.Node;
}

MachineAnswer MemoryMachine::Search(const std::string& path) {
  const std::shared_ptr<MemoryNode> node = NodeAt(path);
  if (node == nullptr) return Machine(Failure(FileNotFoundCode));
  return Value(AttrArchive | (node->ReadOnly ? AttrReadOnly : 0));
}

MachineAnswer MemoryMachine::Attributes(const std::string& path) { return Search(path); }

MachineEntry MemoryMachine::Inspect(const std::string& path) {
  MachineEntry entry;
  const std::shared_ptr<MemoryNode> node = NodeAt(path);
  if (node == nullptr) return entry;
  // Devices return here, with ReadOnly and StandardOutput left at their defaults.
  if (node->Device) {
    entry.Kind = EntryKind::Device;
    return entry;
  }
  entry.Kind = EntryKind::File;
  entry.ReadOnly = node->ReadOnly;
  entry.StandardOutput = node == Disk->StandardOutput;
  return entry;
}

bool MemoryMachine::StandardStreamThere(StandardStream) { return true; }

bool MemoryMachine::IsStandardOutput(const std::string& path) { return NodeAt(path) == Disk->StandardOutput; }

bool MemoryMachine::IsTerminal(const std::string& path) {
  const std::shared_ptr<MemoryNode> node = path.empty() ? Disk->StandardOutput : NodeAt(path);
  return node != nullptr && node->Terminal;
}

// Numbers only go up and are not used again after a close, so a stale handle finds nothing rather
// than another file.
MachineAnswer MemoryMachine::Opened(std::shared_ptr<MemoryNode> node) {
  const MachineHandle handle = NextHandle++;
  Open[handle] = std::move(node);
  return Value(handle);
}

MachineAnswer MemoryMachine::OpenStandard(StandardStream stream) {
  return Opened(stream == StandardStream::Input ? Disk->StandardInput : Disk->StandardOutput);
}

MachineAnswer MemoryMachine::OpenExisting(const std::string& path, bool writable, bool& stream) {
  std::shared_ptr<MemoryNode> node = NodeAt(path);
  if (node == nullptr) return Machine(Failure(FileNotFoundCode));
  if (writable && node->ReadOnly) return Machine(Failure(AccessDeniedCode));
  // Read before the node is moved away on the next line; a failed open leaves stream untouched.
  stream = node->Device;
  return Opened(std::move(node));
}

MachineAnswer MemoryMachine::OpenInPlace(const std::string& path, const MachineEntry&, uint16_t attributes,
                                         bool& stream) {
  std::shared_ptr<MemoryNode> node = NodeAt(path);
  if (node == nullptr) {
    // A full folder refuses only new names; a file already there can still be rewritten.
    if (Disk->FullFolders.count(FolderOf(DiskKey(path))) != 0) return Refused();
    node = std::make_shared<MemoryNode>();
    Disk->Entries[DiskKey(path)] = MemoryDisk::Entry{path, node};
  } else if (node->ReadOnly) {
    return Machine(Failure(AccessDeniedCode));
  } else if (!node->Device) {
    // Empties the same node rather than making another, so other handles and standard output stay
    // tied to the file. The read-only check comes first, so a refused open keeps the old bytes.
    node->Bytes.clear();
  }
  // The handle still writes; only later opens see the file as read-only.
  if ((attributes & AttrReadOnly) != 0 && !node->Device) node->ReadOnly = true;
  stream = node->Device;
  return Opened(std::move(node));
}

MachineAnswer MemoryMachine::CreateTemporary(const std::string& path, uint16_t attributes, bool,
                                             std::unique_ptr<TemporaryFile>& made) {
  // Counted before the fault is asked, so the first call is number 1 and a struck call counts too.
  ++Disk->Creates;
  if (Disk->CreateFault) {
    if (const std::optional<MachineAnswer> fault = Disk->CreateFault(path, Disk->Creates)) return *fault;
  }
  const std::string folder = FolderOf(DiskKey(path));
  if (Disk->FullFolders.count(folder) != 0) return Refused();
  auto file = std::make_unique<MemoryTemporary>();
  const size_t slash = path.find_last_of("\\/");
  // Stays in the output's folder, as spelled: "out/NEW.TXT" gives "out/.lexpak-1", whose key is
  // "OUT\.LEXPAK-1".
  file->Path = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".lexpak-" + std::to_string(++HiddenCount);
  file->Key = DiskKey(file->Path);
  auto node = std::make_shared<MemoryNode>();
  node->ReadOnly = (attributes & AttrReadOnly) != 0;
  Disk->Entries[file->Key] = MemoryDisk::Entry{file->Path, node};
  made = std::move(file);
  return Opened(std::move(node));
}

// Output must be set before this call, as CreateTemporary does not fill it in. A fault returns
// before anything moves, so the hidden entry is still there for RemoveTemporary.
MachineAnswer MemoryMachine::RenameTemporary(TemporaryFile& file) {
  auto& hidden = static_cast<MemoryTemporary&>(file);
  ++Disk->Renames;
  if (Disk->RenameFault) {
    if (const std::optional<MachineAnswer> fault = Disk->RenameFault(hidden.Output, Disk->Renames)) return *fault;
  }
  const auto found = Disk->Entries.find(hidden.Key);
  if (found == Disk->Entries.end()) return Machine(Failure(FileNotFoundCode));
  // Holds the node across the erase, which drops the entry's own share of it.
  const std::shared_ptr<MemoryNode> node = found->second.Node;
  Disk->Entries.erase(found);
  // Replaces any file of that name, even a read-only one.
  Disk->Entries[DiskKey(hidden.Output)] = MemoryDisk::Entry{hidden.Output, node};
  if (Disk->AfterRename) Disk->AfterRename(hidden.Output);
  return {};
}

void MemoryMachine::RemoveTemporary(TemporaryFile& file) {
  Disk->Entries.erase(static_cast<MemoryTemporary&>(file).Key);
}

// A file is read at offset, a device from the ReadFrom its handles share. Ten bytes in a device
// with ReadChunk 4, asked for 6 at a time, come as 4, 4, 2 and then 0; an end of data is no error.
MachineError MemoryMachine::ReadAt(MachineHandle handle, bool, char* target, size_t count, int64_t offset,
                                   size_t& got) {
  got = 0;
  const auto open = Open.find(handle);
  if (open == Open.end()) return NoSuchHandle;
  MemoryNode& node = *open->second;
  const size_t from = node.Device ? node.ReadFrom : static_cast<size_t>(offset);
  if (from < node.Bytes.size()) got = std::min(count, node.Bytes.size() - from);
  if (node.Device && node.ReadChunk != 0) got = std::min(got, node.ReadChunk);
  if (got != 0) std::memcpy(target, node.Bytes.data() + from, got);
  if (node.Device) node.ReadFrom += got;
  return 0;
}

// With Capacity 10, 4 bytes in other files and 3 here, used is 7 and reach is 6: writing 5 bytes
// at 2 stores 4 and answers Full. Bytes already held can be overwritten even on a full disk.
MachineError MemoryMachine::Store(MemoryNode& node, size_t at, const char* data, size_t count, size_t& stored) {
  stored = count;
  if (Disk->Capacity >= 0) {
    int64_t used = 0;
    for (const auto& [key, entry] : Disk->Entries) used += static_cast<int64_t>(entry.Node->Bytes.size());
    // The file may grow up to reach; a write past it stores what fits.
    const auto reach =
        static_cast<size_t>(static_cast<int64_t>(node.Bytes.size()) + std::max<int64_t>(Disk->Capacity - used, 0));
    stored = at >= reach ? 0 : std::min(count, reach - at);
  }
  if (stored != 0) {
    // A write that starts past the end fills the gap with zero bytes.
    if (node.Bytes.size() < at + stored) node.Bytes.resize(at + stored);
    std::memcpy(node.Bytes.data() + at, data, stored);
  }
  return stored == count ? 0 : Full;
}

MachineError MemoryMachine::WriteAt(MachineHandle handle, bool, const char* first, size_t firstCount,
                                    const char* second, size_t secondCount, int64_t offset, size_t& stored) {
  stored = 0;
  const auto open = Open.find(handle);
  if (open == Open.end()) return NoSuchHandle;
  MemoryNode& node = *open->second;
  // Fixed before the first piece is stored, so that the second lands right behind it on a device
  // too: 3 and 4 bytes at 10 go to 10 and 13.
  const size_t at = node.Device ? node.Bytes.size() : static_cast<size_t>(offset);
  size_t more = 0;
  if (firstCount != 0) {
    // A short first piece stops the write, or the second would leave a hole.
    if (const MachineError error = Store(node, at, first, firstCount, stored); error != 0) return error;
  }
  const MachineError error = Store(node, at + firstCount, second, secondCount, more);
  stored += more;
  return error;
}

MachineError MemoryMachine::Size(MachineHandle handle, int64_t& size) {
  const auto open = Open.find(handle);
  if (open == Open.end()) return NoSuchHandle;
  size = static_cast<int64_t>(open->second->Bytes.size());
  return 0;
}

MachineError MemoryMachine::Close(MachineHandle handle) { return Open.erase(handle) != 0 ? 0 : NoSuchHandle; }

// Compares nodes, not names, so it turns false once another file has taken the path.
bool MemoryMachine::SameFile(MachineHandle handle, const std::string& path) {
  const auto open = Open.find(handle);
  return open != Open.end() && open->second == NodeAt(path);
}

bool MemoryMachine::SameAsStandardOutput(MachineHandle handle) {
  const auto open = Open.find(handle);
  return open != Open.end() && open->second == Disk->StandardOutput;
}

// NotThere: 2 file not found; Denied: 5 access denied; NoSuchHandle: 6 invalid handle; Full: a
// short write when writing, 21 when bytes waiting in the buffer find no room.
MachineAnswer MemoryMachine::Translate(MachineError error, MachineStep step) {
  switch (error) {
    case NotThere:
      return Machine(Failure(FileNotFoundCode));
    case Denied:
      return Machine(Failure(AccessDeniedCode));
    case Full:
      // The empty answer carries no failure, leaving the stored count to show the short write.
      return step == MachineStep::Write ? MachineAnswer{} : Machine(Failure(ShortWriteCode));
    case NoSuchHandle:
      return Machine(Failure(InvalidHandleCode));
    default:
      // An error of 0 would land here as well, so call this only after a failure.
      return Machine(Failure(InvalidFunctionCode));
  }
}

MemoryFiles::MemoryFiles(std::shared_ptr<MemoryDisk> disk, size_t bufferSize)
    : HandleFiles(std::make_unique<MemoryMachine>(std::move(disk)), bufferSize),
      Disk(*static_cast<MemoryMachine&>(Machine()).Disk) {}
