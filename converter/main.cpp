// lexpak: converts a plain word list into a GRIDLEX word file and back.
#include <unistd.h>

#include <string>
#include <vector>

#include "converter/conversion.h"
#include "converter/main_sequence.h"
#include "dos/dos_error.h"
#include "dos/video.h"
#include "host/command_tail.h"
#include "host/host_video.h"
#include "host/posix_files.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  const CommandLine line = BuildCommandTail(std::vector<std::string>(argv + 1, argv + argc));

  PosixFiles files;
  files.TypedWords = line.Words;
  DosLibrary dos;
  dos.Host = &files;

  HostVideo screen;
  VideoState video;
  video.Host = &screen;
  BeginPresenting(screen, STDOUT_FILENO);

  Conversion conversion;
  conversion.Dos = &dos;
  conversion.Video = &video;
  const int exitCode = MainSequence(conversion, line.Tail);

  EndPresenting(screen);
  return exitCode;
}
