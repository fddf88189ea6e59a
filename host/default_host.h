// The host the program runs on, chosen by the build (host/posix/default_host.cpp here): its
// files and where its screen is presented, so that the program's main names no platform.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/host_files.h"
#include "host/host_video.h"
#include "host/typed_word.h"

// The machine's files, finding each name by the word the user typed for it.
std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords);
// The same files as a test wants them: read and written bufferSize bytes at a time, and their
// read-ahead window shared with a reader that keeps it only when share.
std::unique_ptr<HostFiles> MakeHostFiles(const std::vector<TypedWord>& typedWords, size_t bufferSize, bool share);

// True when name, as the output of a conversion, is the host's standard output.
inline bool IsStandardOutputName(HostFiles& files, const std::string& name) {
  return files.IsStandardOutput(name).Value != 0;
}

enum class ScreenStream : uint8_t { StandardOutput, StandardError };

// Starts presenting the screen on the stream (host/terminal.h).
void BeginPresentingOn(HostVideo& video, ScreenStream stream);
