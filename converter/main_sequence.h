// The program's main sequence: message table, command line, cursor, driver.
#pragma once

#include <string>

#include "wordlist/conversion.h"

// Runs one whole conversion for the command tail and returns the exit code: 0 after
// success or the usage screen, else the error number the result screen shows.
int MainSequence(Conversion& conversion, const std::string& commandTail);
