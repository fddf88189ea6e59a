/*
 * Ties the general host entry points to Windows: file hosts are built as Win32Files, and the
 * screen stream becomes the presenter's number.
 */
#include "host/default_host.h"
#include "host/terminal.h"
#include "host/win32_files.h"

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords) {
  // The short form lends read-ahead.
  return MakeHostFiles(typedWords, Win32FileBufferSize, true);
}

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords, size_t bufferSize, bool lend) {
  auto files = std::make_unique<Win32Files>(bufferSize);
  files->TypedWords = typedWords;
  files->LendsReadAhead = lend;
  return files;
}

bool IsStandardOutputName(HostFiles& files, const std::string& name) {
  // The cast is unchecked: files must be a Win32Files, as MakeHostFiles builds it.
  return static_cast<Win32Files&>(files).IsStandardOutput(name);
}

void BeginPresentingOn(HostVideo& video, ScreenStream stream) {
  // The console presenter takes 1 and 2 for the standard handles, as on POSIX.
  BeginPresenting(video, stream == ScreenStream::StandardError ? 2 : 1);
}
