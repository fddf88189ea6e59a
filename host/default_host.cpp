// The one place that picks the machine of the platform: the rest of the program reaches it
// through the seam.
#include "host/default_host.h"

#include "host/handle_files.h"
#include "host/terminal.h"
#ifdef _WIN32
#include "host/win32/files.h"
using PlatformMachine = Win32Machine;
#else
#include "host/posix/files.h"
using PlatformMachine = PosixMachine;
#endif

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords) {
  return MakeHostFiles(typedWords, DefaultFileBufferSize, true);
}

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords, size_t bufferSize, bool share) {
  auto files = std::make_unique<HandleFiles>(std::make_unique<PlatformMachine>(), bufferSize);
  files->TypedWords = typedWords;
  files->SharesReadAhead = share;
  return files;
}

void BeginPresentingOn(HostVideo& video, ScreenStream stream) {
  // Every presenter takes 1 for standard output and 2 for standard error.
  BeginPresenting(video, stream == ScreenStream::StandardError ? 2 : 1);
}
