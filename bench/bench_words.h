// Sorted eight-letter words for the micro-benchmarks, drawn the same way on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> BenchWords(std::size_t count) {
  // One word from each of count equal spans of the alphabetical order: sorted, no repeats.
  uint64_t space = 1;
  for (int i = 0; i < 8; ++i) {
    space *= 26;
  }
  const uint64_t span = space / count;
  uint64_t state = 12345;
  std::vector<std::string> words;
  words.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    uint64_t value = i * span + (state >> 17) % span;
    std::string word(8, 'A');
    for (int p = 7; p >= 0; --p) {
      word[static_cast<std::size_t>(p)] = static_cast<char>('A' + value % 26);
      value /= 26;
    }
    words.push_back(word);
  }
  return words;
}
