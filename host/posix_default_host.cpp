/*
 * Joins the host-neutral factory and terminal functions to their POSIX versions, so callers need
 * not name PosixFiles or a descriptor.
 */
#include <unistd.h>

#include "host/default_host.h"
#include "host/posix_files.h"
#include "host/terminal.h"

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords) {
  return MakeHostFiles(typedWords, DefaultFileBufferSize, true);
}

std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords, size_t bufferSize, bool lend) {
  auto files = std::make_unique<PosixFiles>(bufferSize);
  files->TypedWords = typedWords;
  files->LendsReadAhead = lend;
  return files;
}

bool IsStandardOutputName(HostFiles& files, const std::string& name) {
  // The cast is unchecked: files must be a PosixFiles, as MakeHostFiles returns.
  return static_cast<PosixFiles&>(files).IsStandardOutput(name);
}

void BeginPresentingOn(HostVideo& video, ScreenStream stream) {
  // Every stream value but StandardError goes to standard output.
  BeginPresenting(video, stream == ScreenStream::StandardError ? STDERR_FILENO : STDOUT_FILENO);
}
