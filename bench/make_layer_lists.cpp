// Makes the three scored lists of the benchmark of lists in layers (bench/run_layers): each of
// COUNT entries "word;score", the words of 3 to 21 lower-case letters, two thirds of each list's
// words shared by all three and a third its own, so that each pair of lists shares about two
// thirds of its words; each list in an order of its own, its scores its own. The same bytes on
// every run.
//
//   lexpak_make_layer_lists COUNT FIRST SECOND THIRD
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: lexpak_make_layer_lists COUNT FIRST SECOND THIRD\n");
    return 2;
  }
  const size_t count = std::strtoull(argv[1], nullptr, 10);
  const size_t shared = count * 2 / 3;
  std::mt19937_64 random(36);
  std::unordered_set<std::string> seen;
  std::vector<std::string> words;
  // The shared words, then each list's own.
  const size_t total = shared + 3 * (count - shared);
  while (words.size() < total) {
    std::string word(3 + random() % 19, 'a');
    for (char& c : word) c = static_cast<char>('a' + random() % 26);
    if (seen.insert(word).second) words.push_back(word);
  }
  for (int list = 0; list < 3; ++list) {
    std::vector<std::string> entries(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(shared));
    const auto own = words.begin() + static_cast<std::ptrdiff_t>(shared + list * (count - shared));
    entries.insert(entries.end(), own, own + static_cast<std::ptrdiff_t>(count - shared));
    std::shuffle(entries.begin(), entries.end(), random);
    std::FILE* out = std::fopen(argv[2 + list], "wb");
    if (out == nullptr) {
      std::perror(argv[2 + list]);
      return 1;
    }
    for (const std::string& entry : entries)
      std::fprintf(out, "%s;%d\n", entry.c_str(), static_cast<int>(random() % 100));
    if (std::fclose(out) != 0) {
      std::perror(argv[2 + list]);
      return 1;
    }
  }
  return 0;
}
