// Turns the command tail into the conversion request: two names and an optional slash option.
#pragma once

#include <cstdint>
#include <string>

#include "wordlist/convert_direction.h"

// commandTail holds the bytes DOS hands the program after its name, usually ended by byte 13.
// ConvertMode and LetterFilter are set on every call; a name that is not found keeps its value.
void ParseCommandLine(const std::string& commandTail, std::string& InputName, std::string& OutputName,
                      ConvertDirection& ConvertMode, std::string& LetterFilter);
