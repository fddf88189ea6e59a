// lexpak: converts a plain word list into a GRIDLEX word file and back.
#include <unistd.h>

#include <string>
#include <vector>

#include "converter/conversion_machine.h"
#include "converter/main_sequence.h"
#include "host/command_tail.h"
#include "host/posix_files.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  const CommandLine line = BuildCommandTail(std::vector<std::string>(argv + 1, argv + argc));

  PosixFiles files;
  files.TypedWords = line.Words;
  ConversionMachine machine(files);
  BeginPresenting(machine.Screen, STDOUT_FILENO);
  const int exitCode = MainSequence(machine.Record, line.Tail);
  EndPresenting(machine.Screen);
  return exitCode;
}
