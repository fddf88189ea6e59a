// One word of the command line, as the host's files need it to find the file the user meant.
#pragma once

#include <string>

// Dos: the word in code page 437 with "\" between folders, before the converter upper-cases
// it. Host: the argument's own bytes, as the user typed them.
struct TypedWord {
  std::string Dos;
  std::string Host;
};
