#include "converter/main_sequence.h"

#include "converter/convert_files.h"
#include "converter/parse_command_line.h"
#include "converter/screens.h"
#include "host/command_tail.h"

int MainSequence(Conversion& conversion, const std::string& commandTail) {
  conversion.ErrorMessages[BadFileSpec] = "Input/output file specifications missing or invalid...";
  ParseCommandLine(commandTail, conversion.InputName, conversion.OutputName, conversion.ConvertMode,
                   conversion.LetterFilter);
  RestoreTypedName(conversion.InputName);
  RestoreTypedName(conversion.OutputName);
  StartScreen(conversion);
  ConvertFiles(conversion);
  FinishScreen(conversion);
  // ErrorNumber is set only for a result screen, so it is 0 exactly after success and usage.
  return conversion.ErrorNumber;
}
