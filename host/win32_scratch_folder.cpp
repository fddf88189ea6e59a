#include <random>
#include <stdexcept>
#include <system_error>

#include "host/scratch_folder.h"

// Made under the folder the test runs in, not the system's temporary folder: under Wine that
// lies inside the prefix's own C: drive, which no test may write, while the build tree where
// ctest runs each test is a folder of the machine.
std::filesystem::path MakeScratchFolder(std::string_view name) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::filesystem::path base = std::filesystem::current_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = "lexpak-" + std::string(name) + "-";
    for (int i = 0; i < 6; ++i) leaf += Letters[random() % (sizeof Letters - 1)];
    std::error_code error;
    if (std::filesystem::create_directory(base / leaf, error)) return base / leaf;
    if (error) break;
  }
  throw std::runtime_error("cannot make a folder like " + (base / ("lexpak-" + std::string(name) + "-XXXXXX")).string());
}
