#include "host/win32/errors.h"

#include <windows.h>

namespace {

Win32Failure Failure(uint16_t code, int64_t extended = -1) {
  Win32Failure failure;
  failure.Answer.FailureCode = code;
  failure.ExtendedError = extended;
  return failure;
}

Win32Failure DeviceFailure(int16_t code, int64_t extended = -1) {
  Win32Failure failure;
  failure.Answer.DeviceError = code;
  failure.ExtendedError = extended;
  return failure;
}

}  // namespace

// How Windows' reasons become DOS's answers. DOS's failure codes:
//   2, 3, 4, 5, 6, 8, 15, 17, 18             the same number: Windows kept DOS's codes
//   ERROR_OUTOFMEMORY (14)                   8 insufficient memory
//   ERROR_FILE_EXISTS, ERROR_ALREADY_EXISTS  5 access denied, as DOS denies a creation
//   ERROR_SHARING_VIOLATION (32),
//   ERROR_LOCK_VIOLATION (33)                naming a file: 5 access denied with extended
//                                            error 32 or 33, as DOS answers an open; reading
//                                            or writing: a device error (12) with that
//                                            extended error, as DOS raises it through the
//                                            critical-error handler
//   ERROR_INVALID_NAME (123),
//   ERROR_FILENAME_EXCED_RANGE (206)         the library's own code 19 (a bad file name)
//   ERROR_BAD_PATHNAME, ERROR_BAD_NETPATH,
//   ERROR_BAD_NET_NAME, ERROR_DIRECTORY      3 path not found
//   ERROR_DISK_FULL (112),
//   ERROR_HANDLE_DISK_FULL (39)              writing: a write stores fewer bytes than given, as
//                                            DOS does on a full disk; bytes waiting in the
//                                            buffer that cannot be stored at a close, read or
//                                            seek: the library's own code 21; making a name: 5,
//                                            as DOS denies a creation in a full directory
//   anything else                            1 invalid function
// Device errors, handed to the critical-error handler: Windows numbers them as DOS's extended
// errors do, 19 above the device-error code.
//   ERROR_WRITE_PROTECT (19) to ERROR_GEN_FAILURE (31)   0 to 12; a general failure (12) is
//                                                        a read fault (11) when reading and a
//                                                        write fault (10) when writing
//   ERROR_IO_DEVICE (1117)                               12, the same way
namespace {

Win32Failure TranslateToDos(unsigned long error, Win32Step step) {
  const bool reading = step == Win32Step::Read;
  const bool writing = step == Win32Step::Write || step == Win32Step::Flush;
  const auto device = [&](int16_t code) {
    if (code == 12 && reading) return DeviceFailure(11);
    if (code == 12 && writing) return DeviceFailure(10);
    return DeviceFailure(code);
  };
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_SAME_DEVICE:
    case ERROR_NO_MORE_FILES:
      return Failure(static_cast<uint16_t>(error));
    case ERROR_OUTOFMEMORY:
      return Failure(InsufficientMemoryCode);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Failure(AccessDeniedCode);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return step == Win32Step::Name ? Failure(AccessDeniedCode, error) : DeviceFailure(12, error);
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return Failure(BadNameCode);
    case ERROR_BAD_PATHNAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:
      return Failure(PathNotFoundCode);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return step == Win32Step::Write  ? Win32Failure{}
             : step == Win32Step::Name ? Failure(AccessDeniedCode)
                                       : Failure(ShortWriteCode);
    case ERROR_IO_DEVICE:
      return device(12);
    default:
      if (error >= ERROR_WRITE_PROTECT && error <= ERROR_GEN_FAILURE) return device(static_cast<int16_t>(error - 19));
      return Failure(InvalidFunctionCode);
  }
}

// The plain words for what Windows found; the same whatever DOS's answer is.
HostCause CauseOfWin32Error(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return HostCause::NoSuchFile;
    case ERROR_DIRECTORY:
      return HostCause::NotAFolder;
    case ERROR_TOO_MANY_OPEN_FILES:
      return HostCause::TooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
      return HostCause::PermissionDenied;
    case ERROR_INVALID_HANDLE:
      return HostCause::BadHandle;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return HostCause::OutOfMemory;
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_UNIT:
      return HostCause::NoDevice;
    case ERROR_NOT_SAME_DEVICE:
      return HostCause::CrossDevice;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return HostCause::Exists;
    case ERROR_SHARING_VIOLATION:
      return HostCause::InUse;
    case ERROR_LOCK_VIOLATION:
      return HostCause::Locked;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return HostCause::BadName;
    case ERROR_FILENAME_EXCED_RANGE:
      return HostCause::NameTooLong;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return HostCause::NoSpace;
    case ERROR_WRITE_PROTECT:
      return HostCause::ReadOnlyFileSystem;
    case ERROR_IO_DEVICE:
    case ERROR_CRC:
    case ERROR_SEEK:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_GEN_FAILURE:
      return HostCause::InputOutput;
    default:
      return HostCause::None;
  }
}

}  // namespace

Win32Failure TranslateWin32Error(unsigned long error, Win32Step step) {
  Win32Failure failure = TranslateToDos(error, step);
  failure.Cause = CauseOfWin32Error(error);
  return failure;
}
