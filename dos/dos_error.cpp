#include "dos/dos_error.h"

int16_t DosFailed(const DosLibrary& dos) { return dos.LastErrorNumber != 0 ? DosTrue : 0; }

int16_t DosErrorNumber(const DosLibrary& dos) { return dos.LastErrorNumber; }

HostCause DosFailureCause(const DosLibrary& dos) { return dos.LastCause; }

void DosSetError(DosLibrary& dos, int16_t number) { dos.LastErrorNumber = number; }

void TakeHostCause(DosLibrary& dos) { dos.LastCause = static_cast<HostCause>(dos.Host->FailureCause().Value); }

void DosEnter(DosLibrary& dos, DosOperation operation) {
  dos.Running = operation;
  // Asked at every start, as DOS is asked; the host answers it without a system call.
  dos.DosMajorVersion = static_cast<uint8_t>(dos.Host->Version().Value);
  dos.LastErrorNumber = 0;
  dos.LastCause = HostCause::None;
  dos.CriticalErrorFlag = 0;
}

// The handler is consulted only by DosCall inside an operation, so there is no handler
// to put back when the operation ends.
void DosLeave(DosLibrary&) {}

void CriticalErrorHandler(DosLibrary& dos, int16_t deviceError) {
  bool recorded = false;
  if (dos.DosMajorVersion >= 3) {
    const ExtendedFailure extended = ExtendedFailureCode(dos);
    if (extended.SharingOrLock) {
      RecordFailureCode(dos, extended.Code);
      recorded = true;
    }
  }
  if (!recorded) RecordDeviceError(dos, static_cast<uint16_t>(deviceError) & 0xFF);
  dos.CriticalErrorFlag |= 1;
}

void RecordFailureCode(DosLibrary& dos, uint16_t code) {
  dos.LastErrorNumber = FailureCodeTable[code < 33 ? code : 33];
}

void RecordDeviceError(DosLibrary& dos, uint16_t code) {
  dos.LastErrorNumber = DeviceErrorTable[code < 13 ? code : 13];
}

ExtendedFailure ExtendedFailureCode(DosLibrary& dos) {
  const int64_t extended = dos.Host->ExtendedError().Value;
  if (extended == 32) return {SharingViolationCode, true};
  if (extended == 33) return {LockViolationCode, true};
  return {static_cast<uint16_t>(extended), false};
}

uint16_t RefineOpenDenial(DosLibrary& dos, uint16_t code) {
  if (code != 5 || dos.DosMajorVersion < 3) return code;
  const ExtendedFailure extended = ExtendedFailureCode(dos);
  return extended.SharingOrLock ? extended.Code : code;
}

uint16_t RefineCreateDenial(DosLibrary& dos, uint16_t code, const std::string& name) {
  if (code != 5) return code;
  // Asked directly, not through DosCall: a device error here only means the query failed.
  const HostAnswer attributes = dos.Host->GetAttributes(name);
  if (attributes.FailureCode != 0 || attributes.DeviceError >= 0) return NoEntryCode;
  if ((attributes.Value & AttrReadOnly) != 0) return ReadOnlyCode;
  return code;
}

uint16_t MakeDosName(DosLibrary& dos, const std::string& name) {
  // The host's longest path, where DOS stopped at 64.
  if (name.empty() || name.size() > dos.Host->NameLimit) return BadNameCode;
  dos.NameBuffer = name;
  return 0;
}
