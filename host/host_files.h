// The seam between the DOS services library and the machine's files.
//
// Each call answers one DOS file service the way DOS would: a value, a failure code
// (DOS's own codes 1 to 18, 0 for success) and, when the device failed during the
// service, the device-error code that DOS would hand to its critical-error handler.
// A host that holds written bytes back answers 21 (a write stored fewer bytes than given)
// from the close, read or seek that finds it cannot store them.
// The library never touches the machine but through this interface, so a test can put
// a double in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// DOS's own failure codes, the ones a host answers.
constexpr uint16_t InvalidFunctionCode = 1;
constexpr uint16_t FileNotFoundCode = 2;
constexpr uint16_t PathNotFoundCode = 3;
constexpr uint16_t NoHandleLeftCode = 4;
constexpr uint16_t AccessDeniedCode = 5;
constexpr uint16_t InvalidHandleCode = 6;
constexpr uint16_t MemoryBlocksDestroyedCode = 7;
constexpr uint16_t InsufficientMemoryCode = 8;
constexpr uint16_t InvalidBlockCode = 9;
constexpr uint16_t InvalidEnvironmentCode = 10;
constexpr uint16_t InvalidFormatCode = 11;
constexpr uint16_t InvalidAccessCode = 12;
constexpr uint16_t InvalidDataCode = 13;
constexpr uint16_t InvalidDriveCode = 15;
constexpr uint16_t CurrentFolderCode = 16;  // an attempt to remove the current directory
constexpr uint16_t NotSameDeviceCode = 17;
constexpr uint16_t NoMoreFilesCode = 18;
// The library's own conditions that a host answers too (the rest are in dos/dos_error.h).
constexpr uint16_t BadNameCode = 19;
constexpr uint16_t ShortWriteCode = 21;

// What the host found when a service failed, for a line a person reads; None when it found
// nothing more than the failure code says.
enum class HostCause : uint8_t {
  None,
  NoSuchFile,          // no such file or directory
  NotAFolder,          // a name on the way is not a folder
  PermissionDenied,    // permission denied
  IsAFolder,           // the name is a folder
  NoSpace,             // no space left on the device
  QuotaExceeded,       // the user's disk quota is used up
  FileTooLarge,        // the file would grow past what the file system holds
  ReadOnlyFileSystem,  // a read-only file system or a write-protected disk
  NameTooLong,         // a name or path longer than the file system takes
  BadName,             // a name the file system does not take
  TooManyOpenFiles,    // no file handle left
  OutOfMemory,         // no memory left
  InputOutput,         // the device reported an input/output error
  NoDevice,            // no such device, or no medium in it
  InUse,               // the file is in use by another program
  Locked,              // a part of the file is locked by another program
  TooManyLinks,        // too many levels of symbolic links
  CrossDevice,         // the two names are on different devices
  Exists,              // the name is taken
  BadHandle,           // the handle is not open
};

struct HostAnswer {
  int64_t Value = 0;         // handle, byte count, position, attributes or code, by service
  uint16_t FailureCode = 0;  // 0 when the service succeeded
  int16_t DeviceError = -1;  // -1 when no device error was raised during the service
  // Set by a read of a stream (a pipe, a terminal, a device): it hands over the bytes at hand,
  // up to the count, and waits only while there are none, so a short count is not its end;
  // only a read that brings nothing is.
  bool Stream = false;
};

enum class HostAccess : uint8_t { ReadOnly = 0, ReadWrite = 2 };

// Whether a create may write an old file where it is when the file's folder refuses new
// entries for good (no write permission on it): one output may, a member of a set never,
// since its old bytes must survive when another member fails.
enum class InPlace : uint8_t { Allowed, Refused };

// Attribute bits of a directory entry.
constexpr uint16_t AttrReadOnly = 0x01;
constexpr uint16_t AttrHidden = 0x02;
constexpr uint16_t AttrSystem = 0x04;
constexpr uint16_t AttrVolume = 0x08;
constexpr uint16_t AttrDirectory = 0x10;
constexpr uint16_t AttrArchive = 0x20;

// What a move to the end answers on a stream (a pipe, a terminal, standard input): it has no
// length, and the position stays where it was.
constexpr int64_t NoLength = -1;

// Origins of a move of the file position.
constexpr uint8_t SeekFromStart = 0;
constexpr uint8_t SeekFromCurrent = 1;
constexpr uint8_t SeekFromEnd = 2;

// Bytes one handle has read ahead, starting at its position. A reader may take them without
// a call by moving Next forward; Next is then the handle's position, which the host picks up
// at its next call on that handle. Handle 0 means there is no window. The line reader and the
// end-of-file probe, once per line of a list, find their bytes here.
struct HostReadAhead {
  int16_t Handle = 0;
  const char* Next = nullptr;
  const char* End = nullptr;
  // The bytes come from a pipe or a device, where a read waits for bytes not yet written: a
  // reader that holds lines back for later work would hold back what the user sees.
  bool Stream = false;
  // Holds the bytes as they are once the host has moved on past them, for a reader that works
  // on them later: a host that offers it never writes into bytes still held. Empty when the
  // host cannot share them; they must then be copied before the next call on the handle.
  std::shared_ptr<const char[]> Keep;
};

// What a host calls before a read of a stream that may wait for its bytes: whoever shows the
// work brings the screen up to date first, so that a pause in the input shows the count so far.
struct StreamWaitHook {
  void (*Call)(void* context) = nullptr;
  void* Context = nullptr;
};

struct HostFiles {
  virtual ~HostFiles() = default;
  HostReadAhead ReadAhead;  // left empty by a host that offers no window
  // The window the DOS services read: this host's own, or the one of the host a wrapper
  // passes its calls on to.
  HostReadAhead* Window = &ReadAhead;
  StreamWaitHook BeforeStreamWait;  // called by a host that reads streams itself
  // The hook the reads call: this host's own, or the one of the host a wrapper passes its calls on to.
  StreamWaitHook* WaitHook = &BeforeStreamWait;
  // The longest name a file operation takes, without its zero byte: the host's longest path.
  size_t NameLimit = 0;

  // Names are DOS names: code page 437 bytes with "\" between folders.
  virtual HostAnswer FindFirst(const std::string& name, uint16_t attributeMask) = 0;
  virtual HostAnswer Open(const std::string& name, HostAccess access) = 0;  // Value: handle
  // Value: handle. A regular file is written to a temporary file, renamed over the output at
  // the commit. Only when the temporary file's create is refused for want of permission on the
  // folder, and inPlace allows it, is an old file emptied and written in place; any other
  // failure of that create (a full disk, no inode, an I/O error, no handle left) fails the
  // create with its own cause and leaves the old file as it is.
  virtual HostAnswer Create(const std::string& name, uint16_t attributes, InPlace inPlace) = 0;
  virtual HostAnswer Close(int16_t handle) = 0;
  // Value: bytes read; fewer than count at the end of a file, and from a stream whenever it has
  // no more at hand (the answer's Stream).
  virtual HostAnswer Read(int16_t handle, char* target, uint32_t count) = 0;
  virtual HostAnswer Write(int16_t handle, const char* data, uint32_t count) = 0;  // Value: bytes stored
  virtual HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) = 0;     // Value: new position
  virtual HostAnswer GetAttributes(const std::string& name) = 0;                   // Value: attribute bits
  virtual HostAnswer ExtendedError() = 0;  // Value: extended error code of the last failure
  // Value: the HostCause of the last failure, kept beside its extended error; asked only
  // right after a failure, so it changes nothing and cannot fail.
  virtual HostAnswer FailureCause() = 0;
  virtual HostAnswer Version() = 0;  // Value: major version number
  // Value 1 when name is the very file open as handle (same device and file), else 0.
  virtual HostAnswer SameFile(int16_t handle, const std::string& name) = 0;
  // Ends the run's changes to the files. A host may write a created file to a temporary file
  // until then: with keep, each temporary file is now renamed over the name it was created as,
  // in one step; without, each is removed and the names keep what they held. A host that writes
  // in place answers success and does nothing.
  // On a failed rename, Value is the number of files renamed into place before it, in the
  // order they were created.
  virtual HostAnswer Commit(bool keep) = 0;
  // Value 1 when name is a device, a pipe, a terminal, standard output or a folder: what a
  // Create would write where it is (or refuse), so that a failed run could not keep what it
  // held. 0 for a regular file or no file, which a Create writes to a temporary file; whether
  // its folder takes one is for that create to find. Opens and makes nothing.
  virtual HostAnswer WritesInPlace(const std::string& name) = 0;
  // Value 1 when name, as an output, is standard output: "-", or a name of the file standard
  // output writes; else 0.
  virtual HostAnswer IsStandardOutput(const std::string& name) = 0;
  // Value 1 when name, as an output, is a terminal ("-" or /dev/stdout on one, /dev/tty, a
  // console), else 0. Opens nothing it keeps and changes nothing.
  virtual HostAnswer IsTerminal(const std::string& name) = 0;
};
