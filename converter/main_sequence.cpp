/*
 * Reads a command tail into a request, then runs that request on one conversion record, whose
 * error number becomes the exit code.
 */
#include "converter/main_sequence.h"

#include "converter/convert_files.h"
#include "converter/parse_command_line.h"
#include "converter/screens.h"
#include "host/command_tail.h"
#include "wordlist/conversion.h"

CommandRequest ReadCommandRequest(const std::string& commandTail) {
  CommandRequest request;
  // A name missing from the tail keeps the request's empty default, because the parser leaves it
  // untouched.
  ParseCommandLine(commandTail, request.InputName, request.OutputName, request.ConvertMode, request.LetterFilter);
  RestoreTypedName(request.InputName);
  RestoreTypedName(request.OutputName);
  return request;
}

int MainSequence(Conversion& conversion, const CommandRequest& request) {
  conversion.ErrorMessages[BadFileSpec] = "Input/output file specifications missing or invalid...";
  // The three steps below are handed only the record, so the whole request must be in it before
  // the first one runs.
  conversion.ConvertMode = request.ConvertMode;
  conversion.InputName = request.InputName;
  conversion.OutputName = request.OutputName;
  conversion.LetterFilter = request.LetterFilter;
  StartScreen(conversion);
  ConvertFiles(conversion);
  FinishScreen(conversion);
  // ErrorNumber is set only for a result screen, so it is 0 exactly after success and usage.
  return conversion.ErrorNumber;
}

int MainSequence(Conversion& conversion, const std::string& commandTail) {
  return MainSequence(conversion, ReadCommandRequest(commandTail));
}
