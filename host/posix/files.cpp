#include "host/posix/files.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "host/posix/names.h"

namespace {

// DOS's standard handles 0 to 4 are never handed out: a descriptor of the host's own starts at
// 5, so that nothing this host opens can be mistaken for them.
constexpr int FirstDescriptor = 5;

// A created file, written to a temporary file beside the output it is to replace.
struct PosixTemporary final : TemporaryFile {
  std::string Target;  // the file it replaces: the output's path with its links followed
  // The temporary name, where the interrupt step can reach it without allocating.
  std::array<char, PATH_MAX> Temporary{};
};

using Service = MachineStep;

HostAnswer Failure(uint16_t code) {
  HostAnswer answer;
  answer.FailureCode = code;
  return answer;
}

MachineAnswer Machine(HostAnswer answer, int64_t extendedError = -1, HostCause cause = HostCause::None) {
  return {answer, extendedError, cause};
}

bool IsFailure(const HostAnswer& answer) { return answer.FailureCode != 0 || answer.DeviceError >= 0; }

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
HostAnswer TranslateErrnoCode(int error, Service service, const std::string& path) {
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

// The plain words for what the system found; the same whatever DOS's answer is.
HostCause CauseOfErrno(int error) {
  switch (error) {
    case ENOENT:
      return HostCause::NoSuchFile;
    case ENOTDIR:
      return HostCause::NotAFolder;
    case ELOOP:
      return HostCause::TooManyLinks;
    case ENAMETOOLONG:
      return HostCause::NameTooLong;
    case EXDEV:
      return HostCause::CrossDevice;
    case EMFILE:
    case ENFILE:
      return HostCause::TooManyOpenFiles;
    case EACCES:
    case EPERM:
      return HostCause::PermissionDenied;
    case EISDIR:
      return HostCause::IsAFolder;
    case EEXIST:
      return HostCause::Exists;
    case EBUSY:
    case ETXTBSY:
      return HostCause::InUse;
    case EBADF:
      return HostCause::BadHandle;
    case ENOMEM:
      return HostCause::OutOfMemory;
    case ENOSPC:
      return HostCause::NoSpace;
    case EDQUOT:
      return HostCause::QuotaExceeded;
    case EFBIG:
      return HostCause::FileTooLarge;
    case EIO:
      return HostCause::InputOutput;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return HostCause::NoDevice;
    case EROFS:
      return HostCause::ReadOnlyFileSystem;
    default:
      return HostCause::None;
  }
}

MachineAnswer TranslateErrno(int error, Service service, const std::string& path = {}) {
  return Machine(TranslateErrnoCode(error, service, path), -1, CauseOfErrno(error));
}

// Reads up to count bytes at offset; got receives what arrived. Returns 0 or the errno.
int ReadFromFile(int fd, bool stream, char* target, size_t count, int64_t offset, size_t& got) {
  got = 0;
  while (got < count) {
    const ssize_t n = stream ? read(fd, target + got, count - got)
                             : pread(fd, target + got, count - got, offset + static_cast<int64_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
    if (stream) break;
  }
  return 0;
}

// Writes the first bytes and then the second at offset (a stream: where it stands), in one
// call for the two; stored receives what the file took. Returns 0 or the errno.
int WriteToFile(int fd, bool stream, const char* first, size_t firstCount, const char* second, size_t secondCount,
                int64_t offset, size_t& stored) {
  stored = 0;
  const size_t count = firstCount + secondCount;
  while (stored < count) {
    iovec parts[2];
    int used = 0;
    if (stored < firstCount) parts[used++] = {const_cast<char*>(first + stored), firstCount - stored};
    const size_t into = stored > firstCount ? stored - firstCount : 0;
    if (into < secondCount) parts[used++] = {const_cast<char*>(second + into), secondCount - into};
    const ssize_t n =
        stream ? writev(fd, parts, used) : pwritev(fd, parts, used, offset + static_cast<int64_t>(stored));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    stored += static_cast<size_t>(n);
  }
  return 0;
}

bool ReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

uint16_t AttributesOf(const std::string& path, const struct stat& info) {
  uint16_t attributes = S_ISDIR(info.st_mode) ? AttrDirectory : AttrArchive;
  if (ReadOnlyMode(info.st_mode) || access(path.c_str(), W_OK) != 0) attributes |= AttrReadOnly;
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  if (start < path.size() && path[start] == '.' && path != "." && path != "..") attributes |= AttrHidden;
  return attributes;
}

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

// A new file under a random temporary name in folder, made with exclusive creation so that no
// file or link already there is opened, and with the bits a new file gets. Returns the
// descriptor or -1 with errno set.
int MakeTemporaryFile(const std::string& folder, std::string& path) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The kernel's entropy pool in one call. A std::random_device draw per letter costs a
    // hardware seed instruction each, which a virtual machine may trap: half a millisecond a
    // name. Exclusive creation, not the name, keeps the file ours, so a name drawn from the
    // clock when the pool cannot answer still does.
    std::array<unsigned char, 12> drawn{};
    if (getentropy(drawn.data(), drawn.size()) != 0) {
      auto seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                  (static_cast<uint64_t>(getpid()) << 32) ^ static_cast<uint64_t>(attempt);
      for (unsigned char& byte : drawn) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        byte = static_cast<unsigned char>(seed >> 56);
      }
    }
    path = folder + ".lexpak-";
    for (const unsigned char byte : drawn) path += Letters[byte % (sizeof Letters - 1)];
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
void RemoveTemporaryFile(void* context) { unlink(static_cast<const char*>(context)); }

bool IsStandardOutputFile(const struct stat& info) {
  struct stat out;
  return fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == info.st_dev && out.st_ino == info.st_ino;
}

int Descriptor(MachineHandle handle) { return static_cast<int>(handle); }

}  // namespace

PosixMachine::PosixMachine() { NameLimit = PATH_MAX - 1; }

std::string PosixMachine::InputPath(const std::string& name) { return FindHostPath(name, TypedWords); }

std::string PosixMachine::OutputPath(const std::string& name) {
  const TypedWord* typed = MatchTypedWord(TypedWords, name);
  return typed != nullptr ? typed->Host : FindHostPath(name, TypedWords);
}

bool PosixMachine::SamePath(const std::string& a, const std::string& b) { return a == b; }

MachineAnswer PosixMachine::Search(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return TranslateErrno(errno, Service::Name, path);
  HostAnswer answer;
  answer.Value = AttributesOf(path, info);
  return Machine(answer);
}

MachineAnswer PosixMachine::Attributes(const std::string& path) { return Search(path); }

MachineEntry PosixMachine::Inspect(const std::string& path) {
  MachineEntry entry;
  struct stat old;
  if (stat(path.c_str(), &old) != 0) return entry;
  if (S_ISREG(old.st_mode)) {
    entry.Kind = EntryKind::File;
    // A file on a read-only file system is not read-only itself: the create says why it fails.
    entry.ReadOnly = ReadOnlyMode(old.st_mode) || (access(path.c_str(), W_OK) != 0 && errno != EROFS);
    entry.StandardOutput = IsStandardOutputFile(old);
  } else {
    entry.Kind = S_ISDIR(old.st_mode) ? EntryKind::Other : EntryKind::Device;
  }
  return entry;
}

bool PosixMachine::StandardStreamThere(StandardStream stream) {
  struct stat info;
  return fstat(stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, &info) == 0;
}

bool PosixMachine::IsTerminal(const std::string& path) {
  if (path.empty()) return isatty(STDOUT_FILENO) == 1;
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  // Only an open descriptor can be asked; the open neither blocks nor takes the terminal.
  const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = isatty(fd) == 1;
  close(fd);
  return terminal;
}

bool PosixMachine::IsStandardOutput(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && IsStandardOutputFile(info);
}

MachineAnswer PosixMachine::OpenStandard(StandardStream stream) {
  const int copy =
      fcntl(stream == StandardStream::Input ? STDIN_FILENO : STDOUT_FILENO, F_DUPFD_CLOEXEC, FirstDescriptor);
  if (copy < 0) return TranslateErrno(errno, Service::Name);
  HostAnswer answer;
  answer.Value = copy;
  return Machine(answer);
}

MachineAnswer PosixMachine::OpenPath(const std::string& path, int flags, bool writable, bool& stream) {
  struct stat info;
  // The read-only attribute is the lack of every write permission, and it bars writing even
  // to a user the system would let through.
  if (writable && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && ReadOnlyMode(info.st_mode)) {
    return Machine(Failure(AccessDeniedCode), -1, HostCause::PermissionDenied);
  }
  int fd;
  do {
    fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 && errno == ETXTBSY)
    return Machine(Failure(AccessDeniedCode), 32, HostCause::InUse);  // a running program: sharing violation
  if (fd < 0) {
    MachineAnswer failure = TranslateErrno(errno, writable ? Service::Write : Service::Name, path);
    // No room for a new entry: DOS denies the creation, as it does in a full directory.
    if (!IsFailure(failure.Answer)) failure.Answer = Failure(AccessDeniedCode);
    return failure;
  }
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(fd);
    return Machine(Failure(AccessDeniedCode), -1, HostCause::IsAFolder);
  }
  stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) || S_ISCHR(info.st_mode);
  HostAnswer answer;
  answer.Value = fd;
  return Machine(answer);
}

MachineAnswer PosixMachine::OpenExisting(const std::string& path, bool writable, bool& stream) {
  return OpenPath(path, writable ? O_RDWR : O_RDONLY, writable, stream);
}

MachineAnswer PosixMachine::OpenInPlace(const std::string& path, const MachineEntry&, uint16_t attributes,
                                        bool& stream) {
  const MachineAnswer opened = OpenPath(path, O_RDWR | O_CREAT | O_TRUNC, true, stream);
  if (opened.Answer.FailureCode == 0 && opened.Answer.DeviceError < 0 && (attributes & AttrReadOnly) != 0) {
    // The handle still writes; only later opens see the file as read-only.
    fchmod(Descriptor(opened.Answer.Value), 0444);
  }
  return opened;
}

MachineAnswer PosixMachine::CreateTemporary(const std::string& path, uint16_t attributes, bool overOld,
                                            std::unique_ptr<TemporaryFile>& made) {
  const std::string target = FollowLinks(path);
  // The file is made under another name, so the system would find a name too long for it
  // only at the commit.
  const std::string folder = FolderOf(target);
  const long nameLimit = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (nameLimit > 0 && target.size() - folder.size() > static_cast<size_t>(nameLimit)) {
    return Machine(Failure(BadNameCode), -1, HostCause::NameTooLong);
  }
  std::string hidden;
  const int fd = MakeTemporaryFile(folder, hidden);
  if (fd < 0) {
    MachineAnswer failure = TranslateErrno(errno, Service::Write, target);
    // No room for a new entry: DOS denies the creation, as it does in a full directory.
    if (!IsFailure(failure.Answer)) failure.Answer = Failure(AccessDeniedCode);
    return failure;
  }
  if (hidden.size() >= PATH_MAX) {
    close(fd);
    unlink(hidden.c_str());
    return Machine(Failure(BadNameCode), -1, HostCause::NameTooLong);
  }
  struct stat old;
  if (overOld && stat(path.c_str(), &old) == 0) {
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    // A file system without owners (a FAT stick) refuses the change; the words matter more than
    // who owns them, so the run goes on with root as the owner.
    if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
    fchmod(fd, old.st_mode & 07777);
  }
  // The handle still writes; only later opens see the file as read-only.
  if ((attributes & AttrReadOnly) != 0) fchmod(fd, 0444);
  auto file = std::make_unique<PosixTemporary>();
  file->Target = target;
  file->Path = hidden;
  hidden.copy(file->Temporary.data(), hidden.size());
  file->Remove = RemoveTemporaryFile;
  file->RemoveContext = file->Temporary.data();
  made = std::move(file);
  HostAnswer answer;
  answer.Value = fd;
  return Machine(answer);
}

MachineAnswer PosixMachine::RenameTemporary(TemporaryFile& file) {
  auto& hidden = static_cast<PosixTemporary&>(file);
  if (rename(hidden.Temporary.data(), hidden.Target.c_str()) == 0) return {};
  return TranslateErrno(errno, Service::Name, hidden.Target);
}

void PosixMachine::RemoveTemporary(TemporaryFile& file) { unlink(static_cast<PosixTemporary&>(file).Temporary.data()); }

MachineError PosixMachine::ReadAt(MachineHandle handle, bool stream, char* target, size_t count, int64_t offset,
                                  size_t& got) {
  return static_cast<MachineError>(ReadFromFile(Descriptor(handle), stream, target, count, offset, got));
}

MachineError PosixMachine::WriteAt(MachineHandle handle, bool stream, const char* first, size_t firstCount,
                                   const char* second, size_t secondCount, int64_t offset, size_t& stored) {
  const int error = WriteToFile(Descriptor(handle), stream, first, firstCount, second, secondCount, offset, stored);
  if (!stream && stored != 0) WriteBack.Wrote(Descriptor(handle), offset, stored);
  return static_cast<MachineError>(error);
}

bool PosixMachine::StreamMayWait(MachineHandle handle) {
  pollfd ready{Descriptor(handle), POLLIN, 0};
  return poll(&ready, 1, 0) == 0;
}

MachineError PosixMachine::Size(MachineHandle handle, int64_t& size) {
  struct stat info;
  if (fstat(Descriptor(handle), &info) != 0) return static_cast<MachineError>(errno);
  size = info.st_size;
  return 0;
}

MachineError PosixMachine::Close(MachineHandle handle) {
  WriteBack.Forget(Descriptor(handle));
  return close(Descriptor(handle)) == 0 || errno == EINTR ? 0 : static_cast<MachineError>(errno);
}

bool PosixMachine::SameFile(MachineHandle handle, const std::string& path) {
  struct stat open;
  struct stat named;
  return fstat(Descriptor(handle), &open) == 0 && stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

bool PosixMachine::SameAsStandardOutput(MachineHandle handle) {
  struct stat open;
  return fstat(Descriptor(handle), &open) == 0 && IsStandardOutputFile(open);
}

MachineAnswer PosixMachine::Translate(MachineError error, MachineStep step) {
  return TranslateErrno(static_cast<int>(error), step);
}

PosixFiles::PosixFiles(size_t bufferSize) : HandleFiles(std::make_unique<PosixMachine>(), bufferSize) {}
