// For the end-to-end tests: what a word list should unpack to after packing, worked out apart
// from the program's own line rules. glibc's iconv reads a UTF-8 line into code page 437 a
// character at a time, and a character it cannot convert counts as a mark that no word holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The words, each upper-cased and followed by CR LF, that packing list with word length n
// keeps (and with minScore only the entries scored at least that), in the order unpacking
// gives them back.
std::string ModelWords(const std::string& list, int n, std::optional<int64_t> minScore);

// Code page 437 text as UTF-8, by iconv.
std::string ModelCp437ToUtf8(const std::string& text);
