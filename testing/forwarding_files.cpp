/*
 * Hands each service call to the wrapped host with its arguments unchanged and returns the answer
 * as it came. Nothing is kept or counted here, so an override in a derived double may call Inner
 * itself or skip it without upsetting the other calls. Bytes taken from the read-ahead window do
 * not come through these functions, as the constructor shares the wrapped host's Window: a double
 * that must see every byte read has to call HideReadAhead first.
 */
#include "testing/forwarding_files.h"

HostAnswer ForwardingFiles::FindFirst(const std::string& name, uint16_t attributeMask) {
  return Inner.FindFirst(name, attributeMask);
}
HostAnswer ForwardingFiles::Open(const std::string& name, HostAccess access) { return Inner.Open(name, access); }
HostAnswer ForwardingFiles::Create(const std::string& name, uint16_t attributes, InPlace inPlace) {
  return Inner.Create(name, attributes, inPlace);
}
HostAnswer ForwardingFiles::Close(int16_t handle) { return Inner.Close(handle); }
HostAnswer ForwardingFiles::Read(int16_t handle, char* target, uint32_t count) {
  return Inner.Read(handle, target, count);
}
HostAnswer ForwardingFiles::Write(int16_t handle, const char* data, uint32_t count) {
  return Inner.Write(handle, data, count);
}
HostAnswer ForwardingFiles::Seek(int16_t handle, int64_t offset, uint8_t origin) {
  return Inner.Seek(handle, offset, origin);
}
HostAnswer ForwardingFiles::GetAttributes(const std::string& name) { return Inner.GetAttributes(name); }
HostAnswer ForwardingFiles::ExtendedError() { return Inner.ExtendedError(); }
HostAnswer ForwardingFiles::Version() { return Inner.Version(); }
HostAnswer ForwardingFiles::SameFile(int16_t handle, const std::string& name) { return Inner.SameFile(handle, name); }
HostAnswer ForwardingFiles::Commit(bool keep) { return Inner.Commit(keep); }
HostAnswer ForwardingFiles::WritesInPlace(const std::string& name) { return Inner.WritesInPlace(name); }
HostAnswer ForwardingFiles::IsStandardOutput(const std::string& name) { return Inner.IsStandardOutput(name); }
HostAnswer ForwardingFiles::IsTerminal(const std::string& name) { return Inner.IsTerminal(name); }
HostAnswer ForwardingFiles::FailureCause() { return Inner.FailureCause(); }
