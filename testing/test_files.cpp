/*
 * Reads and writes whole files in binary mode, so that line ends pass unchanged on every platform,
 * and lists folders.
 */
#include "testing/test_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<std::string> ReadIfFile(const std::filesystem::path& path) {
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return ReadBytes(path);
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so a read that follows finds the
  // bytes written.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // The iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}
