/*
 * Both answers rest on a shell command's exit status, where zero means success.
 */
#include "testing/python_model.h"

#include <cstdlib>

#include "testing/test_files.h"

bool HavePython() { return std::system("python3 -c 'import unicodedata' >/dev/null 2>&1") == 0; }

std::optional<std::string> ModelOutput(const std::filesystem::path& dir, const std::string& command) {
  const std::filesystem::path out = dir / "model.txt";
  const int status = std::system((command + " > '" + out.string() + "'").c_str());
  std::string printed = ReadBytes(out);
  // Comes before the status check, so a failed model leaves no file either.
  std::filesystem::remove(out);
  if (status != 0) return std::nullopt;
  return printed;
}
