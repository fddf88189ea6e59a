// The error record of the DOS services library and the capture of device errors.
//
// Every file operation clears the record when it starts and leaves 0 or one program
// error number in it; callers test it right after each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/host_files.h"

struct HostFiles;

// The library's state for one run. Tests make a fresh one for each case.
// The library's file operations, for a host double that wants to know which made a call.
enum class DosOperation : uint8_t {
  None,
  FileExists,
  Open,
  Create,
  Close,
  AtEnd,
  ReadBytes,
  ReadLine,
  Length,
  Seek,
  Write,
  SameFile,
  Commit,
  WritesInPlace
};

struct DosLibrary {
  HostFiles* Host = nullptr;
  DosOperation Running = DosOperation::None;  // the operation begun last
  int16_t LastErrorNumber = 0;
  // What the host found for the last failure it answered in the running operation; None when
  // the failure is the library's own finding.
  HostCause LastCause = HostCause::None;
  uint8_t CriticalErrorFlag = 0;
  uint8_t DosMajorVersion = 0;
  std::string NameBuffer;  // the current operation's name, zero-terminated
};

int16_t DosFailed(const DosLibrary& dos);          // -1 when the last operation failed, else 0
int16_t DosErrorNumber(const DosLibrary& dos);     // the last operation's program error number
HostCause DosFailureCause(const DosLibrary& dos);  // what the host found for it, when it said
void DosSetError(DosLibrary& dos, int16_t number);

// ---- Inside the library: the steps every file operation is made of. ----

// Program error numbers by device-error code (13 and above share the last entry) and by
// failure code (33 and above share the last entry). Codes 0 to 18 are DOS's own, 19 to 32
// the library's own conditions, named below.
extern const uint8_t DeviceErrorTable[14];
extern const uint8_t FailureCodeTable[34];

constexpr uint16_t NameExistsCode = 20;
constexpr uint16_t NoEntryCode = 22;
constexpr uint16_t ShortReadCode = 23;
constexpr uint16_t BadLengthCode = 27;
constexpr uint16_t NotAvailableCode = 29;
constexpr uint16_t LockViolationCode = 30;
constexpr uint16_t SharingViolationCode = 31;
constexpr uint16_t ReadOnlyCode = 32;

// The program error number of a file that is not there (failure codes 2 and 18).
constexpr int16_t FileNotFoundNumber = 53;

// The answer of DosFileExists, DosAtEnd, DosSameFile and DosFailed that means yes.
constexpr int16_t DosTrue = -1;

// Keeps what the host found for the failure it has just answered.
void TakeHostCause(DosLibrary& dos);

// Thrown by DosCall when a device error abandons the running operation; every operation
// catches it at its own boundary, and nothing else throws.
struct DosAbandoned {};

// Begins an operation: asks the host for the DOS version and clears the error record.
void DosEnter(DosLibrary& dos, DosOperation operation);
// Ends an operation, on every path.
void DosLeave(DosLibrary& dos);

// Entered when a service reports a device error; records its number and sets the flag.
void CriticalErrorHandler(DosLibrary& dos, int16_t deviceError);

// Performs one host service for the running operation: service(HostFiles&) -> HostAnswer.
// The answer comes back unchanged unless a device error struck, which abandons the operation.
template <typename Service>
HostAnswer DosCall(DosLibrary& dos, Service&& service) {
  const HostAnswer answer = service(*dos.Host);
  if (answer.FailureCode != 0 || answer.DeviceError >= 0) TakeHostCause(dos);
  if (answer.DeviceError >= 0) CriticalErrorHandler(dos, answer.DeviceError);
  if ((dos.CriticalErrorFlag & 1) == 0) return answer;
  dos.CriticalErrorFlag = 0;
  throw DosAbandoned{};
}

void RecordFailureCode(DosLibrary& dos, uint16_t code);
void RecordDeviceError(DosLibrary& dos, uint16_t code);

struct ExtendedFailure {
  uint16_t Code = 0;  // 31 for a sharing violation, 30 for a lock violation, else DOS's code
  bool SharingOrLock = false;
};
// Asks the host for the extended error of the last failure.
ExtendedFailure ExtendedFailureCode(DosLibrary& dos);

// An access denial made precise: a sharing or lock violation (DOS 3 and later) for an open;
// no directory entry or a read-only file for a create. Other codes pass unchanged.
uint16_t RefineOpenDenial(DosLibrary& dos, uint16_t code);
uint16_t RefineCreateDenial(DosLibrary& dos, uint16_t code, const std::string& name);

// Puts the name into NameBuffer. Returns 0, or BadNameCode for an empty or too long name.
uint16_t MakeDosName(DosLibrary& dos, const std::string& name);
