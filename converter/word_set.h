// A set of word files (--lengths): the files STEM3, STEM4, ... that one run packs from one read
// of a list, or unpacks into one list. The stem is the GRIDLEX name as given, without digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/typed_word.h"

// "" when stem can name a set, else why not: a stem that ends in a digit would have its digits
// read as part of every length, and an empty one, "-" or a folder names no file.
std::string StemRefusal(std::string_view stem);

// The file of the set for length: the stem with the length's decimal digits appended.
std::string MemberName(std::string_view stem, int16_t length);

// The set as the screens show it in place of one GRIDLEX name: the stem and, in braces, the
// lengths (ascending), a run of two or more consecutive ones as A-B: "WORDS{3,5,7-9}".
std::string SetText(std::string_view stem, const std::vector<int16_t>& lengths);

// Adds the words of the members to the words of a command line, so that each member is
// written under the spelling its stem was typed in, as a one-file output is.
void AddMemberWords(std::vector<TypedWord>& words, std::string_view stem, const std::vector<int16_t>& lengths);
