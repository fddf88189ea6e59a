// DOS names on Windows: code page 437 bytes with "\" between folders become UTF-16 paths.
// The file system ignores case itself, so a name needs no lookup; a typed word gives its own
// spelling, so that a new file is named as the user typed it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/typed_word.h"

// Text of this host's arguments, UTF-16 as Windows hands them, as UTF-8 and back. A lone
// surrogate becomes U+FFFD, which code page 437 lacks.
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

// The UTF-16 spelling of a DOS name, up to its first zero byte, as DOS reads it.
std::wstring DosNameToWidePath(std::string_view name);

// The path for a DOS name: the typed word that the converter upper-cased into name, in the
// user's spelling, else the name itself. Empty for an empty name.
std::wstring WidePathFor(std::string_view name, const std::vector<TypedWord>& words);
