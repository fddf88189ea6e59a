// A fresh, empty folder under the system's temporary folder for a test or a fuzz run, removed
// with everything in it when the record goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

struct ScratchFolder {
  // The folder is named "lexpak-<name>-" and six random characters.
  explicit ScratchFolder(std::string_view name) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("lexpak-" + std::string(name) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
    Path = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  std::filesystem::path Path;
};
