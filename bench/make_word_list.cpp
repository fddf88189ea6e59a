// Writes a sorted list of distinct upper-case words for the benchmarks, the same bytes on
// every run: make_word_list COUNT LENGTH crlf|lf [DENSITY] > list.txt
//
// The space of all LENGTH-letter words is cut into DENSITY equal spans in alphabetical order
// (COUNT when not given) and one word is drawn from each of the first COUNT spans, so the list
// comes out sorted and free of repeats without being sorted, and neighbours share prefixes the
// way a real sorted list does. Lists of different lengths made with one DENSITY have the same
// make-up, so the work per word is the same in each and only their length differs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

uint64_t NextRandom(uint64_t& state) {
  // splitmix64: small, fast and the same on every machine.
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

int Usage() {
  std::fputs("usage: make_word_list COUNT LENGTH crlf|lf [DENSITY]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    return Usage();
  }
  const uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const int length = std::atoi(argv[2]);
  const bool crlf = std::strcmp(argv[3], "crlf") == 0;
  if (!crlf && std::strcmp(argv[3], "lf") != 0) {
    return Usage();
  }
  const uint64_t density = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : count;
  if (length < 1 || length > 13) {  // 26^13 still fits in 64 bits
    return Usage();
  }
  uint64_t space = 1;
  for (int i = 0; i < length; ++i) {
    space *= 26;
  }
  if (count == 0 || density < count || density > space) {
    std::fputs("make_word_list: need 1 <= COUNT <= DENSITY <= 26^LENGTH\n", stderr);
    return 2;
  }
  const uint64_t span = space / density;
  uint64_t state = 20240601;

  const std::string lineEnd = crlf ? "\r\n" : "\n";
  const size_t lineSize = static_cast<size_t>(length) + lineEnd.size();
  std::vector<char> block;
  block.reserve(lineSize * 65536);
  char word[16];
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t value = i * span + NextRandom(state) % span;
    for (int p = length - 1; p >= 0; --p) {
      word[p] = static_cast<char>('A' + value % 26);
      value /= 26;
    }
    block.insert(block.end(), word, word + length);
    block.insert(block.end(), lineEnd.begin(), lineEnd.end());
    if (block.size() + lineSize > block.capacity()) {
      if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size()) {
        return 1;
      }
      block.clear();
    }
  }
  if (std::fwrite(block.data(), 1, block.size(), stdout) != block.size() || std::fflush(stdout) != 0) {
    return 1;
  }
  return 0;
}
