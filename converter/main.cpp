// lexpak: converts a plain word list into a GRIDLEX word file and back.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/conversion_machine.h"
#include "converter/main_sequence.h"
#include "converter/parse_command_line.h"
#include "host/command_tail.h"
#include "host/posix_files.h"
#include "host/terminal.h"

namespace {

// Where the screen goes: standard output, unless the converted bytes go there; then standard
// error, so that standard output holds those bytes and nothing else.
int ScreenFd(PosixFiles& files, const std::string& tail) {
  std::string input;
  std::string output;
  int16_t mode = 0;
  std::string filter;
  ParseCommandLine(tail, input, output, mode, filter);
  RestoreTypedName(output);
  return mode != 0 && !output.empty() && files.IsStandardOutput(output) ? STDERR_FILENO : STDOUT_FILENO;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = BuildCommandTail(std::vector<std::string>(argv + 1, argv + argc));

  PosixFiles files;
  files.TypedWords = line.Words;
  ConversionMachine machine(files);
  BeginPresenting(machine.Screen, ScreenFd(files, line.Tail));
  const int exitCode = MainSequence(machine.Record, line.Tail);
  EndPresenting(machine.Screen);
  return exitCode;
}
