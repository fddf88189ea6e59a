#include "host/posix_files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

#include "host/buffered_file.h"
#include "host/dos_names.h"
#include "host/interruption.h"

// DOS's standard handles 0 to 4 are never handed out, so that nothing this host opens can
// be mistaken for them.
constexpr int16_t FirstHandle = 5;
constexpr int16_t LastHandle = 32767;

// Stream: a pipe or a device.
struct OpenFile : BufferedFile {
  int Fd = -1;
};

// A created file written under a hidden name beside the one it is to take.
struct Replacement {
  std::string Name;    // the output's path as the services are given it
  std::string Target;  // the file it replaces: Name with its links followed
  // The hidden name, where the interrupt step can reach it without allocating.
  std::array<char, PATH_MAX> Temporary{};
  int InterruptSlot = -1;
};

namespace {

// The services a host failure can strike, for the translation below.
enum class Service : uint8_t { Name, Read, Write, Flush };

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

HostAnswer DeviceFailure(int16_t code) {
  HostAnswer answer;
  answer.DeviceError = code;
  return answer;
}

// How this host's reasons become DOS's answers. DOS's failure codes:
//   ENOENT                               2 file not found (3 when a folder on the way is missing)
//   ENOTDIR, ELOOP                       3 path not found
//   ENAMETOOLONG                         the library's own code 19 (a bad file name)
//   EXDEV                                17 not the same device
//   EMFILE, ENFILE                       4 no handle left
//   EACCES, EPERM, EISDIR, EEXIST,
//   EBUSY, ETXTBSY                       5 access denied (ETXTBSY: extended error 32, sharing)
//   EBADF                                6 invalid handle
//   ENOMEM                               8 insufficient memory
//   ENOSPC, EDQUOT, EFBIG                a write stores fewer bytes than given, as DOS does on
//                                        a full disk; when bytes waiting in the buffer cannot
//                                        be stored at a close, read or seek, the library's own
//                                        code 21 (a write stored fewer bytes than given)
//   anything else                        1 invalid function
// Device errors, handed to the critical-error handler:
//   EIO                                  11 read fault when reading, 10 write fault when
//                                        writing, 12 general failure otherwise
//   ENXIO, ENODEV, ENOMEDIUM             2 drive not ready
//   EROFS                                0 disk write-protected
HostAnswer Translate(int error, Service service, const std::string& path = {}) {
  switch (error) {
    case ENOENT: {
      const size_t slash = path.find_last_of('/');
      if (slash == std::string::npos || slash == 0) return Failure(FileNotFoundCode);
      struct stat folder;
      const std::string folderPath = path.substr(0, slash);
      const bool folderThere = stat(folderPath.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
      return Failure(folderThere ? FileNotFoundCode : PathNotFoundCode);
    }
    case ENOTDIR:
    case ELOOP:
      return Failure(PathNotFoundCode);
    case ENAMETOOLONG:
      return Failure(BadNameCode);
    case EXDEV:
      return Failure(NotSameDeviceCode);
    case EMFILE:
    case ENFILE:
      return Failure(NoHandleLeftCode);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
      return Failure(AccessDeniedCode);
    case EBADF:
      return Failure(InvalidHandleCode);
    case ENOMEM:
      return Failure(InsufficientMemoryCode);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return service == Service::Write ? HostAnswer{} : Failure(ShortWriteCode);
    case EIO:
      return DeviceFailure(service == Service::Read ? 11 : service == Service::Name ? 12 : 10);
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return DeviceFailure(2);
    case EROFS:
      return DeviceFailure(0);
    default:
      return Failure(InvalidFunctionCode);
  }
}

// Reads up to count bytes at offset; got receives what arrived. Returns 0 or the errno.
int ReadFromFile(const OpenFile& file, char* target, size_t count, int64_t offset, size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = file.Stream ? read(file.Fd, target + got, count - got)
                                  : pread(file.Fd, target + got, count - got, offset + static_cast<int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (file.Stream) break;
  }
  return 0;
}

// Writes the first bytes and then the second at offset (a stream: where it stands), in one
// call for the two; stored receives what the file took. Returns 0 or the errno.
int WriteToFile(const OpenFile& file, const char* first, size_t firstCount, const char* second, size_t secondCount,
                int64_t offset, size_t& stored) {
  stored = 0;
  const size_t count = firstCount + secondCount;
  while (stored < count) {
    iovec parts[2];
    int used = 0;
    if (stored < firstCount) parts[used++] = {const_cast<char*>(first + stored), firstCount - stored};
    const size_t into = stored > firstCount ? stored - firstCount : 0;
    if (into < secondCount) parts[used++] = {const_cast<char*>(second + into), secondCount - into};
    const ssize_t n = file.Stream ? writev(file.Fd, parts, used)
                                  : pwritev(file.Fd, parts, used, offset + static_cast<int64_t>(stored));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    stored += static_cast<size_t>(n);
  }
  return 0;
}

// The buffering's calls on one open file.
struct PosixFileCalls final : MachineFileCalls {
  explicit PosixFileCalls(const OpenFile& file) : File(file) {}
  MachineError ReadAt(char* target, size_t count, int64_t offset, size_t& got) override {
    return static_cast<MachineError>(ReadFromFile(File, target, count, offset, got));
  }
  MachineError WriteAt(const char* data, size_t count, int64_t offset, size_t& stored) override {
    return static_cast<MachineError>(WriteToFile(File, nullptr, 0, data, count, offset, stored));
  }
  MachineError WriteTwoAt(const char* first, size_t firstCount, const char* second, size_t secondCount, int64_t offset,
                          size_t& stored) override {
    return static_cast<MachineError>(WriteToFile(File, first, firstCount, second, secondCount, offset, stored));
  }
  const OpenFile& File;
};

int Flush(OpenFile& file, size_t& stored) {
  PosixFileCalls calls(file);
  return static_cast<int>(FlushBuffer(file, calls, stored));
}

bool ReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

uint16_t Attributes(const std::string& path, const struct stat& info) {
  uint16_t attributes = S_ISDIR(info.st_mode) ? AttrDirectory : AttrArchive;
  if (ReadOnlyMode(info.st_mode) || access(path.c_str(), W_OK) != 0) attributes |= AttrReadOnly;
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start < path.size() && path[start] == '.' && path != "." && path != "..") attributes |= AttrHidden;
  return attributes;
}

bool IsStandardName(const std::string& name) { return name == "-"; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a path names once its symbolic links are followed, so that replacing it keeps the
// links. A link that points nowhere gives the path it would create.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::array<char, PATH_MAX> link;
    const ssize_t size = readlink(path.c_str(), link.data(), link.size());
    if (size < 0 || static_cast<size_t>(size) >= link.size()) return path;
    const std::string to(link.data(), static_cast<size_t>(size));
    path = to[0] == '/' ? to : FolderOf(path) + to;
  }
  return path;
}

// A new file under a random hidden name in folder, made with exclusive creation so that no
// file or link already there is opened, and with the bits a new file gets. Returns the
// descriptor or -1 with errno set.
int MakeHiddenFile(const std::string& folder, std::string& path) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder + ".lexpak-";
    for (int i = 0; i < 12; ++i) path += Letters[random() % (sizeof Letters - 1)];
    int fd;
    do {
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Runs inside the signal handler: a name in a fixed buffer, one async-signal-safe call.
void RemoveHiddenFile(void* context) { unlink(static_cast<const char*>(context)); }

bool SameAsStandardOutput(const struct stat& info) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino;
}

}  // namespace

PosixFiles::PosixFiles(size_t bufferSize) : BufferSize(bufferSize) { NameLimit = PATH_MAX - 1; }

PosixFiles::~PosixFiles() {
  for (size_t slot = 0; slot < Files.size(); ++slot) {
    if (Files[slot]) Close(static_cast<int16_t>(slot + FirstHandle));
  }
  // A run that never committed has not succeeded.
  Commit(false);
}

OpenFile* PosixFiles::Find(int16_t handle) {
  if (handle < FirstHandle) return nullptr;
  const auto slot = static_cast<size_t>(handle - FirstHandle);
  return slot < Files.size() ? Files[slot].get() : nullptr;
}

// Keeps what the extended-error service reports for the failure being answered.
HostAnswer PosixFiles::Failed(HostAnswer answer, int64_t extendedError) {
  if (extendedError >= 0) {
    LastExtendedError = extendedError;
  } else if (answer.DeviceError >= 0) {
    LastExtendedError = 19 + answer.DeviceError;  // DOS numbers its device errors from 19
  } else if (answer.FailureCode != 0) {
    LastExtendedError = answer.FailureCode;
  }
  return answer;
}

HostAnswer PosixFiles::FindFirst(const std::string& name, uint16_t attributeMask) {
  struct stat info;
  if (IsStandardName(name)) {
    if (fstat(STDIN_FILENO, &info) != 0) return Failed(Failure(FileNotFoundCode));
    HostAnswer answer;
    answer.Value = AttrArchive;
    return answer;
  }
  const std::string path = FindHostPath(name, TypedWords);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  if (stat(path.c_str(), &info) != 0) return Failed(Translate(errno, Service::Name, path));
  // Names are literal here: "?" and "*" are characters like any other.
  const uint16_t attributes = Attributes(path, info);
  const uint16_t searchable = attributeMask | AttrReadOnly | AttrArchive;
  if ((attributes & ~searchable) != 0) return Failed(Failure(FileNotFoundCode));
  HostAnswer answer;
  answer.Value = attributes;
  return answer;
}

HostAnswer PosixFiles::OpenPath(const std::string& path, int flags, bool writable) {
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  struct stat info;
  // The read-only attribute is the lack of every write permission, and it bars writing even
  // to a user the system would let through.
  if (writable && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ReadOnlyMode(info.st_mode)) {
    return Failed(Failure(AccessDeniedCode));
  }
  size_t used = 0;
  while (used < Files.size() && Files[used]) ++used;
  if (used + FirstHandle > static_cast<size_t>(LastHandle)) return Failed(Failure(NoHandleLeftCode));
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ETXTBSY) return Failed(Failure(AccessDeniedCode), 32);  // a running program: sharing violation
  if (fd < 0) {
    const HostAnswer failure = Translate(errno, writable ? Service::Write : Service::Name, path);
    // No room for a new entry: DOS denies the creation, as it does in a full directory.
    if (failure.FailureCode == 0 && failure.DeviceError < 0) return Failed(Failure(AccessDeniedCode));
    return Failed(failure);
  }
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return Failed(Failure(AccessDeniedCode));
  }
  return AddFile(fd, writable, S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode));
}

HostAnswer PosixFiles::AddFile(int fd, bool writable, bool stream) {
  size_t slot = 0;
  while (slot < Files.size() && Files[slot]) ++slot;
  if (slot + FirstHandle > static_cast<size_t>(LastHandle)) {
    close(fd);
    return Failed(Failure(NoHandleLeftCode));
  }
  auto file = std::make_unique<OpenFile>();
  file->Fd = fd;
  file->Writable = writable;
  file->Stream = stream;
  if (slot == Files.size()) Files.emplace_back();
  Files[slot] = std::move(file);
  HostAnswer answer;
  answer.Value = static_cast<int64_t>(slot) + FirstHandle;
  return answer;
}

// Standard input and output are read and written in order, whatever they are: a file the
// shell opened may stand anywhere or be open for appending.
HostAnswer PosixFiles::OpenStandard(int fd, bool writable) {
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, FirstHandle);
  if (copy < 0) return Failed(Translate(errno, Service::Name));
  return AddFile(copy, writable, true);
}

std::string PosixFiles::OutputPath(const std::string& name) {
  const TypedWord* typed = MatchTypedWord(TypedWords, name);
  return typed != nullptr ? typed->Host : FindHostPath(name, TypedWords);
}

HostAnswer PosixFiles::Open(const std::string& name, HostAccess access) {
  const bool writable = access == HostAccess::ReadWrite;
  if (IsStandardName(name)) return OpenStandard(writable ? STDOUT_FILENO : STDIN_FILENO, writable);
  if (!writable) return OpenPath(FindHostPath(name, TypedWords), O_RDONLY, false);
  const std::string path = OutputPath(name);
  for (const auto& replacement : Replacements) {
    if (replacement->Name == path) return OpenPath(replacement->Temporary.data(), O_RDWR, true);
  }
  return OpenPath(path, O_RDWR, true);
}

HostAnswer PosixFiles::Create(const std::string& name, uint16_t attributes) {
  if (IsStandardName(name)) return OpenStandard(STDOUT_FILENO, true);
  const std::string path = OutputPath(name);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  struct stat old;
  const bool exists = stat(path.c_str(), &old) == 0;
  if (!exists || (S_ISREG(old.st_mode) && !SameAsStandardOutput(old))) {
    // An old file that may not be written is refused as writing it in place would be.
    if (exists && (ReadOnlyMode(old.st_mode) || access(path.c_str(), W_OK) != 0))
      return Failed(Failure(AccessDeniedCode));
    HostAnswer answer = CreateReplacement(path, FollowLinks(path), exists ? &old : nullptr);
    if (answer.FailureCode == 0 && answer.DeviceError < 0 && (attributes & AttrReadOnly) != 0) {
      fchmod(Find(static_cast<int16_t>(answer.Value))->Fd, 0444);
    }
    // A folder that cannot take a new file may still let the old one be written.
    if (!exists || answer.FailureCode == 0) return answer;
  }
  HostAnswer answer = OpenPath(path, O_RDWR | O_CREAT | O_TRUNC, true);
  if (answer.FailureCode == 0 && answer.DeviceError < 0 && (attributes & AttrReadOnly) != 0) {
    // The handle still writes; only later opens see the file as read-only.
    fchmod(Find(static_cast<int16_t>(answer.Value))->Fd, 0444);
  }
  return answer;
}

HostAnswer PosixFiles::CreateReplacement(const std::string& path, const std::string& target, const struct stat* old) {
  for (auto it = Replacements.begin(); it != Replacements.end(); ++it) {
    if ((*it)->Name == path) {
      Discard(**it);
      Replacements.erase(it);
      break;
    }
  }
  // The file is made under another name, so the system would find a name too long for it
  // only at the commit.
  const std::string folder = FolderOf(target);
  const long nameLimit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (nameLimit > 0 && target.size() - folder.size() > static_cast<size_t>(nameLimit))
    return Failed(Failure(BadNameCode));
  std::string hidden;
  const int fd = MakeHiddenFile(folder, hidden);
  if (fd < 0) {
    const int error = errno;
    const HostAnswer failure = Translate(error, Service::Write, target);
    // No room for a new entry: DOS denies the creation, as it does in a full directory.
    if (failure.FailureCode == 0 && failure.DeviceError < 0) return Failed(Failure(AccessDeniedCode));
    return Failed(failure);
  }
  if (hidden.size() >= PATH_MAX) {
    close(fd);
    unlink(hidden.c_str());
    return Failed(Failure(BadNameCode));
  }
  if (old != nullptr) {
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    // A file system without owners (a FAT stick) refuses the change; the words matter more than
    // who owns them, so the run goes on with root as the owner.
    if (geteuid() == 0 && fchown(fd, old->st_uid, old->st_gid) != 0) {
    }
    fchmod(fd, old->st_mode & 07777);
  }
  auto replacement = std::make_unique<Replacement>();
  replacement->Name = path;
  replacement->Target = target;
  hidden.copy(replacement->Temporary.data(), hidden.size());
  replacement->InterruptSlot = AddInterruptStep(RemoveHiddenFile, replacement->Temporary.data());
  Replacements.push_back(std::move(replacement));
  const HostAnswer answer = AddFile(fd, true, false);
  if (answer.FailureCode != 0) {
    Discard(*Replacements.back());
    Replacements.pop_back();
  }
  return answer;
}

void PosixFiles::Discard(Replacement& replacement) {
  unlink(replacement.Temporary.data());
  RemoveInterruptStep(replacement.InterruptSlot);
  replacement.InterruptSlot = -1;
}

HostAnswer PosixFiles::Commit(bool keep) {
  HostAnswer answer;
  int64_t renamed = 0;
  // From the first rename on the run has succeeded: a signal then is held until the last
  // rename is done, and dropped, so that no file of several is left behind its others.
  const HeldSignals held(keep && Replacements.size() > 1);
  for (const auto& replacement : Replacements) {
    if (keep && answer.FailureCode == 0 && answer.DeviceError < 0) {
      if (rename(replacement->Temporary.data(), replacement->Target.c_str()) == 0) {
        RemoveInterruptStep(replacement->InterruptSlot);
        ++renamed;
        continue;
      }
      answer = Translate(errno, Service::Name, replacement->Target);
      answer.Value = renamed;
    }
    Discard(*replacement);
  }
  Replacements.clear();
  return Failed(answer);
}

HostAnswer PosixFiles::WritesInPlace(const std::string& name) {
  HostAnswer answer;
  if (IsStandardName(name)) {
    answer.Value = 1;
    return answer;
  }
  const std::string path = OutputPath(name);
  struct stat old;
  if (path.empty() || stat(path.c_str(), &old) != 0) return answer;
  if (!S_ISREG(old.st_mode)) {
    // A folder is refused by the create itself.
    answer.Value = S_ISDIR(old.st_mode) ? 0 : 1;
    return answer;
  }
  // A read-only old file is refused by the create too; one whose folder takes no new file is
  // written in place.
  const std::string folder = FolderOf(FollowLinks(path));
  const bool folderTakesFile = access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
  const bool writable = !ReadOnlyMode(old.st_mode) && access(path.c_str(), W_OK) == 0;
  answer.Value = SameAsStandardOutput(old) || (writable && !folderTakesFile) ? 1 : 0;
  return answer;
}

bool PosixFiles::IsStandardOutput(const std::string& name) {
  if (IsStandardName(name)) return true;
  const std::string path = OutputPath(name);
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && SameAsStandardOutput(info);
}

HostAnswer PosixFiles::Close(int16_t handle) {
  TakeBackReadAhead(handle);
  OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  size_t stored = 0;
  const int flushError = Flush(*file, stored);
  const int closeError = close(file->Fd) == 0 || errno == EINTR ? 0 : errno;
  Files[static_cast<size_t>(handle - FirstHandle)].reset();
  while (!Files.empty() && !Files.back()) Files.pop_back();
  if (flushError != 0) return Failed(Translate(flushError, Service::Flush));
  if (closeError != 0) return Failed(Translate(closeError, Service::Flush));
  return {};
}

void PosixFiles::OfferReadAhead(int16_t handle) {
  ReadAhead = {};
  if (const OpenFile* file = Find(handle); file != nullptr) ReadAhead = ReadAheadOf(*file, handle, LendsReadAhead);
}

void PosixFiles::TakeBackReadAhead(int16_t handle) {
  if (ReadAhead.Handle == 0 || ReadAhead.Handle != handle) return;
  if (OpenFile* file = Find(handle); file != nullptr) ::TakeBackReadAhead(*file, ReadAhead);
  ReadAhead = {};
}

HostAnswer PosixFiles::Read(int16_t handle, char* target, uint32_t count) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = ReadBuffered(handle, target, count);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer PosixFiles::Seek(int16_t handle, int64_t offset, uint8_t origin) {
  TakeBackReadAhead(handle);
  const HostAnswer answer = MovePosition(handle, offset, origin);
  OfferReadAhead(handle);
  return answer;
}

HostAnswer PosixFiles::ReadBuffered(int16_t handle, char* target, uint32_t count) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  PosixFileCalls calls(*file);
  const BufferedResult result = ReadThroughBuffer(*file, calls, BufferSize, target, count);
  if (result.Error != 0) {
    return Failed(Translate(static_cast<int>(result.Error), result.Flushing ? Service::Flush : Service::Read));
  }
  HostAnswer answer;
  answer.Value = result.Value;
  return answer;
}

HostAnswer PosixFiles::Write(int16_t handle, const char* data, uint32_t count) {
  TakeBackReadAhead(handle);
  OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  if (!file->Writable) return Failed(Failure(AccessDeniedCode));
  PosixFileCalls calls(*file);
  const BufferedResult result = WriteThroughBuffer(*file, calls, BufferSize, data, count);
  if (result.Error != 0) {
    // A full disk is a short write, which the caller finds in the count.
    HostAnswer failure = Translate(static_cast<int>(result.Error), Service::Write);
    if (failure.FailureCode != 0 || failure.DeviceError >= 0) return Failed(failure);
  }
  HostAnswer answer;
  answer.Value = result.Value;
  return answer;
}

HostAnswer PosixFiles::MovePosition(int16_t handle, int64_t offset, uint8_t origin) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  OpenFile& f = *file;
  int64_t base = 0;
  if (origin == SeekFromCurrent) {
    base = f.Position;
  } else if (origin == SeekFromEnd && f.Stream) {
    HostAnswer answer;
    answer.Value = NoLength;
    return answer;
  } else if (origin == SeekFromEnd) {
    struct stat info;
    if (fstat(f.Fd, &info) != 0) return Failed(Translate(errno, Service::Name));
    base = info.st_size;
    if (f.Mode == BufferMode::Writing) base = std::max(base, f.BufferStart + static_cast<int64_t>(f.BufferLength));
  } else if (origin != SeekFromStart) {
    return Failed(Failure(InvalidFunctionCode));
  }
  // The position moves without a system call; the next read or write goes there.
  if (offset < 0 ? base + offset < 0 : base > INT64_MAX - offset) return Failed(Failure(InvalidFunctionCode));
  f.Position = base + offset;
  HostAnswer answer;
  answer.Value = f.Position;
  return answer;
}

HostAnswer PosixFiles::GetAttributes(const std::string& name) {
  struct stat info;
  if (IsStandardName(name)) {
    if (fstat(STDOUT_FILENO, &info) != 0) return Failed(Failure(FileNotFoundCode));
    HostAnswer answer;
    answer.Value = AttrArchive;
    return answer;
  }
  // Asked about the output whose creation was denied: the name as the user typed it.
  const std::string path = OutputPath(name);
  if (path.empty()) return Failed(Failure(FileNotFoundCode));
  if (stat(path.c_str(), &info) != 0) return Failed(Translate(errno, Service::Name, path));
  HostAnswer answer;
  answer.Value = Attributes(path, info);
  return answer;
}

HostAnswer PosixFiles::ExtendedError() {
  HostAnswer answer;
  answer.Value = LastExtendedError;
  return answer;
}

HostAnswer PosixFiles::Version() {
  // Answers like DOS 5, which has the extended-error service.
  HostAnswer answer;
  answer.Value = 5;
  return answer;
}

HostAnswer PosixFiles::SameFile(int16_t handle, const std::string& name) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return Failed(Failure(InvalidHandleCode));
  struct stat open;
  struct stat named;
  HostAnswer answer;
  const bool found = IsStandardName(name) ? fstat(STDOUT_FILENO, &named) == 0 : [&] {
    const std::string path = OutputPath(name);
    return !path.empty() && stat(path.c_str(), &named) == 0;
  }();
  if (fstat(file->Fd, &open) == 0 && found) {
    answer.Value = open.st_dev == named.st_dev && open.st_ino == named.st_ino ? 1 : 0;
  }
  return answer;
}
