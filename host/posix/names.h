// DOS names on this host: code page 437 bytes with "\" between folders become host paths,
// and, because DOS ignores case and this host does not, a name finds the file the user meant.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/typed_word.h"

// Upper-cases a-z and the eight accented small letters that have capitals in code page 437,
// the way the converter upper-cases its command line.
std::string UpperDosName(std::string_view name);

// The host spelling of a DOS name: "\" becomes "/", bytes above 127 become UTF-8. DOS reads a
// name up to its first zero byte, and so does this.
std::string DosNameToHostPath(std::string_view name);

// The typed word that the converter turned into name, or nullptr.
const TypedWord* MatchTypedWord(const std::vector<TypedWord>& words, std::string_view name);

// The host path for a DOS name. A typed word that upper-cases to the name gives its own
// spelling; when no file of exactly that spelling exists, each folder and the file name are
// looked up in their folder regardless of case (the first in byte order when several match).
// A path that finds nothing is returned as spelled, so that a new file gets that spelling.
std::string FindHostPath(std::string_view name, const std::vector<TypedWord>& words);
