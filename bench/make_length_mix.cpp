// Writes a sorted list of distinct upper-case words of every length from SHORTEST to LONGEST,
// about as many of each length as fit in BYTES, for the benchmark of a set of word files:
//   make_length_mix BYTES SHORTEST LONGEST crlf|lf > list.txt
// The same bytes on every run. A length with fewer possible words than its share (26^2 = 676
// two-letter words) gives all it has, and the other lengths share its rest.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t NextRandom(uint64_t& state) {
  // splitmix64, as the other list generator uses.
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// 26^letters, or 0 when it does not fit in 64 bits.
uint64_t WordSpace(int letters) {
  uint64_t space = 1;
  for (int i = 0; i < letters; ++i) {
    if (space > UINT64_MAX / 26) return 0;
    space *= 26;
  }
  return space;
}

int Usage() {
  std::fputs("usage: make_length_mix BYTES SHORTEST LONGEST crlf|lf\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return Usage();
  const uint64_t bytes = std::strtoull(argv[1], nullptr, 10);
  const int shortest = std::atoi(argv[2]);
  const int longest = std::atoi(argv[3]);
  const bool crlf = std::strcmp(argv[4], "crlf") == 0;
  if ((!crlf && std::strcmp(argv[4], "lf") != 0) || shortest < 1 || longest < shortest || longest > 64) {
    return Usage();
  }
  const std::string lineEnd = crlf ? "\r\n" : "\n";

  // The shortest lengths first, so that what a small space cannot take
  // goes to the longer lengths after it.
  std::vector<std::string> words;
  uint64_t left = bytes;
  uint64_t state = 20261225;
  for (int length = shortest; length <= longest; ++length) {
    const uint64_t lineSize = static_cast<uint64_t>(length) + lineEnd.size();
    // As many words of this length as of each longer one: the bytes left over the lines of one
    // word of each.
    uint64_t oneOfEach = 0;
    for (int other = length; other <= longest; ++other) oneOfEach += static_cast<uint64_t>(other) + lineEnd.size();
    uint64_t count = left / oneOfEach;
    // Words past 12 letters are drawn on their first 12 (so distinct and in order) and end in
    // random letters.
    const int drawn = std::min(length, 12);
    const uint64_t space = WordSpace(drawn);
    count = std::min(count, space);
    if (count == 0) continue;
    const uint64_t span = space / count;
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t value = i * span + NextRandom(state) % span;
      std::string word(static_cast<size_t>(length), 'A');
      for (int p = drawn - 1; p >= 0; --p) {
        word[static_cast<size_t>(p)] = static_cast<char>('A' + value % 26);
        value /= 26;
      }
      for (int p = drawn; p < length; ++p)
        word[static_cast<size_t>(p)] = static_cast<char>('A' + NextRandom(state) % 26);
      words.push_back(std::move(word));
    }
    left -= std::min(left, count * lineSize);
  }
  std::sort(words.begin(), words.end());

  std::string block;
  block.reserve(1 << 20);
  for (const std::string& word : words) {
    block += word;
    block += lineEnd;
    if (block.size() >= (1 << 20) - 128) {
      if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) return 1;
      block.clear();
    }
  }
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size() || std::fflush(stdout) != 0) return 1;
  return 0;
}
