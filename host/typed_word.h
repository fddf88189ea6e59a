// What every host keeps of the command line's words, and the buffer size of its files.
#pragma once

#include <cstddef>
#include <string>

// One word of the command line. Dos: the word in code page 437 with "\" between folders,
// before the converter upper-cases it. Host: the argument's own text, as the user typed it
// (UTF-8 on every host).
struct TypedWord {
  std::string Dos;
  std::string Host;
};

constexpr size_t DefaultFileBufferSize = 64 * 1024;
