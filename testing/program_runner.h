// For the end-to-end tests: runs the built lexpak in a folder with its standard output on a
// pipe, so that it prints its final screen as text, and gives back that screen, the exit code
// and standard error.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProgramRun {
  int ExitCode = -1;              // 128 + the signal when a signal ended it
  std::vector<std::string> Rows;  // Rows[0] is screen row 1
  std::string Errors;             // what it wrote on standard error
  std::string Row(size_t row) const { return row >= 1 && row <= Rows.size() ? Rows[row - 1] : std::string(); }
};

// prefix (such as setpriv and its options) comes before the program.
ProgramRun RunLexpak(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& prefix = {});
