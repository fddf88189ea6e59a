/*
 * Makes uniquely named temporary folders and removes them with their contents; a failed removal
 * goes unreported.
 */
#include "host/scratch_folder.h"

#include <stdlib.h>

#include <stdexcept>

std::filesystem::path MakeScratchFolder(std::string_view name) {
  std::string pattern = (std::filesystem::temp_directory_path() / ("lexpak-" + std::string(name) + "-XXXXXX")).string();
  // mkdtemp puts the final name into pattern itself.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
  return pattern;
}

void RemoveScratchFolder(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
