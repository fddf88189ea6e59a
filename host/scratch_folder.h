// A fresh, empty folder under the system's temporary folder for a test or a fuzz run, removed
// with everything in it when the record goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// Makes the folder; throws std::runtime_error when it cannot. One file per host beside this.
std::filesystem::path MakeScratchFolder(std::string_view name);
// Removes the folder and everything in it, as far as it can.
void RemoveScratchFolder(const std::filesystem::path& path);

struct ScratchFolder {
  // The folder is named "lexpak-<name>-" and six random characters.
  explicit ScratchFolder(std::string_view name) : Path(MakeScratchFolder(name)) {}
  ~ScratchFolder() { RemoveScratchFolder(Path); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path Path;
};
