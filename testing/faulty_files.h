// A test double for the host file layer: it passes every call and the read-ahead window on
// to another HostFiles and makes chosen calls fail the way DOS would, so that each failure
// path can be reached. A struck call does not reach the wrapped host and leaves its window as
// it was: the bytes in it were read before the fault, and the wrapped host picks up the
// position at the next call that reaches it, as after any call it answers itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/forwarding_files.h"

enum class HostService : uint8_t {
  FindFirst,
  Open,
  Create,
  Close,
  Read,
  Write,
  Seek,
  GetAttributes,
  SameFile,
  Commit,
  ExtendedError,
  Version,
  WritesInPlace,
  IsStandardOutput,
  FailureCause,
  IsTerminal,
  Any  // in a fault: the k-th call of any service that can fail, counted over all of them
};
constexpr size_t HostServiceCount = static_cast<size_t>(HostService::Any);

// One injected fault. The faulted call does not reach the wrapped host. With a failure code
// the call answers that code; with a device error (0 or more) it raises that device error;
// with a short count (0 or more) a read or write is passed on for at most that many bytes.
struct HostFault {
  HostService Service = HostService::Any;
  int64_t Call = 1;  // which call, counting from 1
  uint16_t FailureCode = 0;
  int16_t DeviceError = -1;
  int64_t ShortCount = -1;
  int64_t ExtendedError = -1;         // what the extended-error service reports after this fault;
                                      // -1: the failure code, or 19 + the device error, as DOS does
  bool Persistent = false;            // strikes the chosen call and every later one of its service
  HostCause Cause = HostCause::None;  // what the host found, as the failure-cause service reports it
};

// A fault of a sweep over the calls of a run, and what it is in words, for the trace.
struct SweptFault {
  HostFault Fault;
  std::string What;
};

// Every read and every write of a run that made reads and writes of them, failed in turn, for
// that call alone and for it and every later one of its service: a write every second time by
// a short count (a full disk), any other call by a device error.
std::vector<SweptFault> EveryReadAndWriteFailed(int64_t reads, int64_t writes);

struct FaultyFiles : ForwardingFiles {
  explicit FaultyFiles(HostFiles& inner) : ForwardingFiles(inner) {}

  std::vector<HostFault> Faults;
  int16_t MajorVersion = -1;  // 0 or more: the version service answers this DOS major version
  // A commit keeps the files whatever the run asks, so that a test can see what a failed run
  // wrote before it failed.
  bool KeepWritten = false;

  // Calls made so far, per service and in all. The extended-error, failure-cause and version
  // services cannot fail, and the questions about an output's name change nothing, so they
  // are counted per service but not in AllCalls, and no fault strikes them.
  std::array<int64_t, HostServiceCount> Calls{};
  int64_t AllCalls = 0;
  int64_t FaultsRaised = 0;

  int64_t CallsOf(HostService service) const { return Calls[static_cast<size_t>(service)]; }

  HostAnswer FindFirst(const std::string& name, uint16_t attributeMask) override;
  HostAnswer Open(const std::string& name, HostAccess access) override;
  HostAnswer Create(const std::string& name, uint16_t attributes, InPlace inPlace) override;
  HostAnswer Close(int16_t handle) override;
  HostAnswer Read(int16_t handle, char* target, uint32_t count) override;
  HostAnswer Write(int16_t handle, const char* data, uint32_t count) override;
  HostAnswer Seek(int16_t handle, int64_t offset, uint8_t origin) override;
  HostAnswer GetAttributes(const std::string& name) override;
  HostAnswer ExtendedError() override;
  HostAnswer FailureCause() override;
  HostAnswer Version() override;
  HostAnswer SameFile(int16_t handle, const std::string& name) override;
  HostAnswer Commit(bool keep) override;
  HostAnswer WritesInPlace(const std::string& name) override;
  HostAnswer IsStandardOutput(const std::string& name) override;
  HostAnswer IsTerminal(const std::string& name) override;

 private:
  const HostFault* Strike(HostService service);
  HostAnswer Answer(const HostFault& fault);

  int64_t PendingExtendedError = -1;  // set by the last fault, until the next call that can fail
  bool CausePending = false;          // the same for the fault's cause
  HostCause PendingCause = HostCause::None;
};
