// The command tail as DOS would hand it, built from the separate arguments this host gives.
#pragma once

#include <string>
#include <vector>

#include "host/typed_word.h"

struct CommandLine {
  std::string Tail;              // code page 437, words joined by single blanks
  std::vector<TypedWord> Words;  // each word as typed, so files are found by their own spelling
};

// A DOS tail cannot hold a blank inside a name, nor an empty name: each argument here is one
// name, so the tail carries a blank of a name as NameBlank and an empty argument as a word of
// EmptyName alone. Typed, both bytes are characters code page 437 lacks.
constexpr char NameBlank = '\x01';
constexpr char EmptyName = '\x02';

// Arguments are UTF-8. A character code page 437 lacks becomes "?". An argument that is "/" and at
// most one more character is the option; in every other argument "/" separates folders and
// becomes "\", as DOS writes it. The host's own options are taken out before (host_options.h).
CommandLine BuildCommandTail(const std::vector<std::string>& arguments);

// A name as the parse took it from such a tail: its blanks back, and empty for EmptyName.
void RestoreTypedName(std::string& name);

// The word of a file name given beside the command line (--add, --exclude), as a name of the
// command tail is held; never an option.
TypedWord TypedNameWord(const std::string& argument);
