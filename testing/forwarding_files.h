// A host that passes every call, and the read-ahead window, on to another host: the base of
// the doubles that wrap the real host, so that none of them loses a capability of the host
// it wraps by forgetting to pass it on. A double overrides only the calls it changes.
#pragma once

#include <cstdint>
#include <string>

#include "host/host_files.h"

struct ForwardingFiles : HostFiles {
  explicit ForwardingFiles(HostFiles& inner) : Inner(inner) {
    Window = inner.Window;
    WaitHook = inner.WaitHook;
    NameLimit = inner.NameLimit;
  }

  HostFiles& Inner;

  // From now on the DOS services find no window and read every byte through the calls, as on
  // a host that offers none.
  void HideReadAhead() { Window = &ReadAhead; }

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
};
