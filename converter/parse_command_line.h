// Turns the command tail into the conversion request: two names and an optional slash option.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wordlist/convert_direction.h"

// commandTail holds the bytes DOS hands the program after its name, usually ended by byte 13.
// ConvertMode and LetterFilter are set on every call; a name that is not found keeps its value.
void ParseCommandLine(const std::string& commandTail, std::string& InputName, std::string& OutputName,
                      ConvertDirection& ConvertMode, std::string& LetterFilter);

// The same, also giving the words it ignores (the third and beyond), in order, when ignored is set.
void ParseCommandLine(const std::string& commandTail, std::string& InputName, std::string& OutputName,
                      ConvertDirection& ConvertMode, std::string& LetterFilter, std::vector<std::string>* ignored);

// The words of the tail past the two names, which no conversion uses; none for the usage screen.
std::vector<std::string> IgnoredWords(const std::string& commandTail);
