#include "converter/main_sequence.h"

#include "converter/convert_files.h"
#include "converter/parse_command_line.h"
#include "dos/video.h"
#include "host/command_tail.h"
#include "host/host_video.h"

int MainSequence(Conversion& conversion, const std::string& commandTail) {
  conversion.ErrorMessages[BadFileSpec] = "Input/output file specifications missing or invalid...";
  ParseCommandLine(commandTail, conversion.InputName, conversion.OutputName, conversion.ConvertMode,
                   conversion.LetterFilter);
  RestoreTypedName(conversion.InputName);
  RestoreTypedName(conversion.OutputName);
  HostVideo& screen = *conversion.Video->Host;
  HideCursor(screen);
  ConvertFiles(conversion);
  MoveCursor(screen, 24, 1);
  ShowCursor(screen);
  // ErrorNumber is set only for a result screen, so it is 0 exactly after success and usage.
  return conversion.ErrorNumber;
}
