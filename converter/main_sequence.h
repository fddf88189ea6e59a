// The program's main sequence: message table, command line, cursor, driver.
#pragma once

#include <string>

#include "wordlist/convert_direction.h"

struct Conversion;  // wordlist/conversion.h

// What a command tail asks for, each name as it was typed (its blanks back, an empty name empty).
struct CommandRequest {
  ConvertDirection ConvertMode = ConvertDirection::Usage;
  std::string InputName;
  std::string OutputName;
  std::string LetterFilter;
};

// Parses the command tail once; the program hands the result to everything that needs it.
CommandRequest ReadCommandRequest(const std::string& commandTail);

// Runs one whole conversion for the request and returns the exit code: 0 after success or
// the usage screen, else the error number the result screen shows.
int MainSequence(Conversion& conversion, const CommandRequest& request);

// The same for a command tail not yet read, as the tests and fuzz targets start a conversion.
int MainSequence(Conversion& conversion, const std::string& commandTail);
