// Runs another program and waits for it: for the tests that run the built program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct ProcessRun {
  int ExitCode = -1;   // 128 + the signal when a signal ended it; -1 when it could not start
  std::string Output;  // all it wrote on standard output
  std::string Errors;  // all it wrote on standard error
};

// Runs arguments[0], looked up on the search path, with the rest as its arguments, in dir.
ProcessRun RunProcess(const std::filesystem::path& dir, const std::vector<std::string>& arguments);
