// What the tests of the passes on workers share: how a pass is spread, and the word lists they
// make up (every kind of line the rules know, and many usual lines) from a seeded generator, so
// that a failure repeats.
#pragma once

#include <cstddef>
#include <random>
#include <string>

// How a pass spreads its work: over Workers threads, in chunks of ChunkBytes.
struct Spread {
  size_t Workers = 1;
  size_t ChunkBytes = 256 * 1024;
  bool Shared = true;  // the workers share the host's window bytes, or get a copy
};

// A random list of every kind of line the rules know, about bytes long, its words mostly of
// length letters.
std::string MixedList(std::mt19937& random, size_t bytes, size_t length, bool byteOrderMark);

// Blocks of records are written every 64 KiB, so a list must give more than that for writes to
// fall between chunks: the usual lines, count of them, of length lower-case letters.
std::string ManyWords(std::mt19937& random, size_t count, size_t length);
