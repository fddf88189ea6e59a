#include "host/scratch_folder.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

// Under LEXPAK_SCRATCH_ROOT when the test's environment names one, else under the system's
// temporary folder. Under Wine that folder lies inside the prefix's own C: drive, which no
// test may write, and Wine sets TEMP from the prefix whatever the caller gave: the Windows
// tests name a folder of the machine instead, which Wine reaches through its Z: drive. A short
// one (the windows preset's is under /tmp, as on POSIX), since the screens cut long paths.
std::filesystem::path MakeScratchFolder(std::string_view name) {
  static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const char* root = std::getenv("LEXPAK_SCRATCH_ROOT");
  std::error_code error;
  const std::filesystem::path base =
      root != nullptr && *root != '\0' ? std::filesystem::path(root) : std::filesystem::temp_directory_path(error);
  std::filesystem::create_directories(base, error);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string leaf = "lexpak-" + std::string(name) + "-";
    for (int i = 0; i < 6; ++i) leaf += Letters[random() % (sizeof Letters - 1)];
    if (std::filesystem::create_directory(base / leaf, error)) return base / leaf;
    if (error) break;
  }
  throw std::runtime_error("cannot make a folder like " +
                           (base / ("lexpak-" + std::string(name) + "-XXXXXX")).string());
}

// Windows deletes no file that has the read-only attribute, which several tests give their
// files: the attribute goes first. Links are not followed, so nothing outside is touched.
void RemoveScratchFolder(const std::filesystem::path& path) {
  std::error_code error;
  for (auto entry = std::filesystem::recursive_directory_iterator(path, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    std::error_code ignored;
    if (entry->is_symlink(ignored)) continue;
    std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                 ignored);
  }
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
