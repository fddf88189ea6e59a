/*
 * Runs the built program through RunProcess and splits its captured output into rows.
 */
#include "testing/program_runner.h"

#include <sstream>

#include "host/process_runner.h"

ProgramRun RunLexpak(const std::filesystem::path& dir, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& prefix) {
  std::vector<std::string> all = prefix;
  all.push_back(LEXPAK_PROGRAM);
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ProcessRun process = RunProcess(dir, all);
  ProgramRun run;
  run.ExitCode = process.ExitCode;
  run.Errors = process.Errors;
  std::istringstream lines(process.Output);
  // A final line feed adds no empty row, but an empty line between others stays one, which keeps
  // row numbers right.
  for (std::string line; std::getline(lines, line);) run.Rows.push_back(line);
  return run;
}
