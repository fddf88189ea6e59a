// What a GRIDLEX file's name says: the word length its digits carry.
#pragma once

#include <cstdint>
#include <string>

// The word length the run of digits at the end of name gives, as the DOS program read it (a
// 16-bit value: 0 or less, or past 32767, when the digits give none).
int16_t WordLengthFromName(const std::string& name);
