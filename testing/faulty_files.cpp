/*
 * Counts the calls made to a host and makes the chosen ones fail. Each service that can fail asks
 * Strike first: with no fault the call goes on to the wrapped host, with one Answer builds the
 * failed answer, and a read or write with a short count goes on with fewer bytes. Answer also
 * leaves an extended error and a cause behind, which ExtendedError and FailureCause report until
 * the next call that goes through Strike. EveryReadAndWriteFailed stands apart and only builds
 * lists of faults for a test to try.
 */
#include "testing/faulty_files.h"

#include <algorithm>

// Counts the call and returns the fault that strikes it, if any.
const HostFault* FaultyFiles::Strike(HostService service) {
  // Raised before the faults are compared, so the first call is number 1, as HostFault::Call
  // counts.
  const int64_t own = ++Calls[static_cast<size_t>(service)];
  const int64_t all = ++AllCalls;
  // What the last fault left is dropped even if this call succeeds. ExtendedError and FailureCause
  // do not come through here, so both can be asked, and more than once, after the same fault.
  PendingExtendedError = -1;
  CausePending = false;
  for (const HostFault& fault : Faults) {
    const bool mine = fault.Service == HostService::Any || fault.Service == service;
    // After one FindFirst and one Open, the first Read has own = 1 and all = 3: a fault of Any
    // with Call 3 strikes it, a fault of Read with Call 3 waits for the third read.
    const int64_t count = fault.Service == HostService::Any ? all : own;
    if (mine && (count == fault.Call || (fault.Persistent && count > fault.Call))) {
      ++FaultsRaised;
      // The first match in the list wins. The pointer leads into Faults, so it is good only until
      // that vector is changed.
      return &fault;
    }
  }
  return nullptr;
}

HostAnswer FaultyFiles::Answer(const HostFault& fault) {
  HostAnswer answer;
  answer.FailureCode = fault.FailureCode;
  answer.DeviceError = fault.DeviceError;
  // A device error goes before the failure code: DeviceError 10 gives 29 whatever the code is,
  // while FailureCode 5 without a device error gives 5. An ExtendedError that was set, 0 included,
  // goes before both.
  PendingExtendedError = fault.ExtendedError >= 0 ? fault.ExtendedError
                         : fault.DeviceError >= 0 ? 19 + fault.DeviceError
                                                  : fault.FailureCode;
  CausePending = true;
  PendingCause = fault.Cause;
  return answer;
}

namespace {

// 0 counts as a short count too and passes the call on for no bytes.
bool Shortens(const HostFault* fault) { return fault != nullptr && fault->ShortCount >= 0; }

// Compared in 64 bits, so a large ShortCount is not cut off first: 1 against 512 gives 1, and 600
// against 512 gives 512.
uint32_t Shortened(const HostFault& fault, uint32_t count) {
  return static_cast<uint32_t>(std::min<int64_t>(fault.ShortCount, count));
}

}  // namespace

HostAnswer FaultyFiles::FindFirst(const std::string& name, uint16_t attributeMask) {
  if (const HostFault* fault = Strike(HostService::FindFirst)) return Answer(*fault);
  return Inner.FindFirst(name, attributeMask);
}

HostAnswer FaultyFiles::Open(const std::string& name, HostAccess access) {
  if (const HostFault* fault = Strike(HostService::Open)) return Answer(*fault);
  return Inner.Open(name, access);
}

HostAnswer FaultyFiles::Create(const std::string& name, uint16_t attributes, InPlace inPlace) {
  if (const HostFault* fault = Strike(HostService::Create)) return Answer(*fault);
  return Inner.Create(name, attributes, inPlace);
}

HostAnswer FaultyFiles::Close(int16_t handle) {
  if (const HostFault* fault = Strike(HostService::Close)) return Answer(*fault);
  return Inner.Close(handle);
}

HostAnswer FaultyFiles::Read(int16_t handle, char* target, uint32_t count) {
  const HostFault* fault = Strike(HostService::Read);
  // Tested before the plain fault, so a fault with both a short count and a failure code only
  // shortens. Answer is not called then, and no extended error is left pending.
  if (Shortens(fault)) {
    // A read cut short stands for the end, even of a stream.
    HostAnswer answer = Inner.Read(handle, target, Shortened(*fault, count));
    answer.Stream = false;
    return answer;
  }
  if (fault != nullptr) return Answer(*fault);
  return Inner.Read(handle, target, count);
}

HostAnswer FaultyFiles::Write(int16_t handle, const char* data, uint32_t count) {
  const HostFault* fault = Strike(HostService::Write);
  if (Shortens(fault)) return Inner.Write(handle, data, Shortened(*fault, count));
  if (fault != nullptr) return Answer(*fault);
  return Inner.Write(handle, data, count);
}

HostAnswer FaultyFiles::Seek(int16_t handle, int64_t offset, uint8_t origin) {
  if (const HostFault* fault = Strike(HostService::Seek)) return Answer(*fault);
  return Inner.Seek(handle, offset, origin);
}

HostAnswer FaultyFiles::GetAttributes(const std::string& name) {
  if (const HostFault* fault = Strike(HostService::GetAttributes)) return Answer(*fault);
  return Inner.GetAttributes(name);
}

HostAnswer FaultyFiles::SameFile(int16_t handle, const std::string& name) {
  if (const HostFault* fault = Strike(HostService::SameFile)) return Answer(*fault);
  return Inner.SameFile(handle, name);
}

HostAnswer FaultyFiles::Commit(bool keep) {
  if (const HostFault* fault = Strike(HostService::Commit)) return Answer(*fault);
  // A struck commit has returned by now, so the wrapped host has then neither kept nor dropped its
  // files.
  return Inner.Commit(keep || KeepWritten);
}

HostAnswer FaultyFiles::ExtendedError() {
  ++Calls[static_cast<size_t>(HostService::ExtendedError)];
  // A pending 0 is answered here as well; only -1 asks the wrapped host.
  if (PendingExtendedError >= 0) {
    HostAnswer answer;
    answer.Value = PendingExtendedError;
    return answer;
  }
  return Inner.ExtendedError();
}

HostAnswer FaultyFiles::FailureCause() {
  ++Calls[static_cast<size_t>(HostService::FailureCause)];
  // A flag of its own, because a fault whose cause is None must still hide whatever cause the
  // wrapped host would report.
  if (CausePending) {
    HostAnswer answer;
    answer.Value = static_cast<int64_t>(PendingCause);
    return answer;
  }
  return Inner.FailureCause();
}

HostAnswer FaultyFiles::Version() {
  ++Calls[static_cast<size_t>(HostService::Version)];
  if (MajorVersion >= 0) {
    HostAnswer answer;
    answer.Value = MajorVersion;
    return answer;
  }
  return Inner.Version();
}

HostAnswer FaultyFiles::WritesInPlace(const std::string& name) {
  ++Calls[static_cast<size_t>(HostService::WritesInPlace)];
  return Inner.WritesInPlace(name);
}

HostAnswer FaultyFiles::IsStandardOutput(const std::string& name) {
  ++Calls[static_cast<size_t>(HostService::IsStandardOutput)];
  return Inner.IsStandardOutput(name);
}

HostAnswer FaultyFiles::IsTerminal(const std::string& name) {
  ++Calls[static_cast<size_t>(HostService::IsTerminal)];
  return Inner.IsTerminal(name);
}

// One read and two writes give six faults, in this order: "read 1", "read 1 and later", the same
// two for write 1, all by device error 10, then the two for write 2 with a short count of 1.
// Counts of 0 give an empty list.
std::vector<SweptFault> EveryReadAndWriteFailed(int64_t reads, int64_t writes) {
  std::vector<SweptFault> faults;
  for (const HostService service : {HostService::Read, HostService::Write}) {
    const int64_t calls = service == HostService::Read ? reads : writes;
    for (int64_t call = 1; call <= calls; ++call) {
      for (const bool persistent : {false, true}) {
        // The reference holds only until the next emplace_back, which may move the elements.
        SweptFault& swept = faults.emplace_back();
        swept.Fault.Service = service;
        swept.Fault.Call = call;
        swept.Fault.Persistent = persistent;
        if (service == HostService::Write && call % 2 == 0) {
          swept.Fault.ShortCount = 1;
        } else {
          swept.Fault.DeviceError = 10;
        }
        swept.What = std::string(service == HostService::Read ? "read " : "write ") + std::to_string(call) +
                     (persistent ? " and later" : "");
      }
    }
  }
  return faults;
}
