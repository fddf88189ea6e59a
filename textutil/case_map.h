// A byte-for-byte map equal to the table case rules, so that a whole text is converted
// with one lookup per byte instead of a table search per byte.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

using CaseMap = std::array<unsigned char, 256>;

// toUpper: search first members, map to the second, a-z to A-Z otherwise.
// Otherwise the mirror: search second members, map to the first, A-Z to a-z.
constexpr CaseMap BuildCaseMap(std::string_view table, bool toUpper) {
  CaseMap map{};
  for (std::size_t b = 0; b < map.size(); ++b) {
    map[b] = static_cast<unsigned char>(b);
  }
  const unsigned char asciiFrom = toUpper ? 'a' : 'A';
  for (unsigned char b = asciiFrom; b < asciiFrom + 26; ++b) {
    map[b] = static_cast<unsigned char>(toUpper ? b - 32 : b + 32);
  }
  // Walking the pairs forward and overwriting lets the pair nearest the end win; an odd
  // last byte is not a whole pair and is ignored.
  for (std::size_t k = 0; k + 1 < table.size(); k += 2) {
    const auto small = static_cast<unsigned char>(table[k]);
    const auto capital = static_cast<unsigned char>(table[k + 1]);
    if (toUpper) {
      map[small] = capital;
    } else {
      map[capital] = small;
    }
  }
  return map;
}

inline void ApplyCaseMap(std::string& text, const CaseMap& map) {
  for (char& c : text) {
    c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  }
}
