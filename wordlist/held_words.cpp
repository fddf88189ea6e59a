#include "wordlist/held_words.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <string>

namespace {

// About this many bytes a block: small beside the memory each output has anyway, large enough
// that the pointers to the blocks cost nothing.
constexpr size_t BlockBytes = 32 * 1024;

char* WordAt(HeldWords& words, size_t i) { return const_cast<char*>(HeldWord(words, i)); }

size_t BlockWords(const HeldWords& words) { return size_t{1} << words.BlockShift; }

// Gives back the blocks past the ones the words held need.
void DropEmptyBlocks(HeldWords& words) {
  const size_t needed = (words.Count + BlockWords(words) - 1) >> words.BlockShift;
  words.Blocks.resize(std::min(words.Blocks.size(), needed));
}

}  // namespace

void StartHeldWords(HeldWords& words, size_t length) {
  ReleaseHeldWords(words);
  words.Length = length;
  words.BlockShift = 0;
  while ((size_t{2} << words.BlockShift) * length <= BlockBytes) ++words.BlockShift;
  words.SortAt = BlockWords(words);
}

void HoldWord(HeldWords& words, const char* word) {
  if (words.Count == words.SortAt) {
    SortHeldWords(words);
    // Sorted again once the words held have doubled: repeats never take more than the words
    // kept, and a list of distinct words is sorted a number of times that grows with the log
    // of its size, each time twice as many words.
    words.SortAt = std::max(2 * words.Distinct, BlockWords(words));
  }
  AppendHeldWord(words, word);
}

void AppendHeldWord(HeldWords& words, const char* word) { std::memcpy(AppendHeldRoom(words), word, words.Length); }

char* AppendHeldRoom(HeldWords& words) {
  if ((words.Count >> words.BlockShift) == words.Blocks.size()) {
    words.Blocks.push_back(std::make_unique<char[]>(BlockWords(words) * words.Length));
  }
  return WordAt(words, words.Count++);
}

void SortHeldWords(HeldWords& words) {
  if (words.Count == words.Distinct) return;
  if (words.Count > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  const size_t length = words.Length;
  // The order is found over 4-byte indices and then carried out in place, a word moved once,
  // so that no second copy of the words is ever needed.
  std::vector<uint32_t> order(words.Count);
  std::iota(order.begin(), order.end(), uint32_t{0});
  std::sort(order.begin(), order.end(), [&words, length](uint32_t a, uint32_t b) {
    return std::memcmp(HeldWord(words, a), HeldWord(words, b), length) < 0;
  });
  std::string spare(length, '\0');
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    // Each cycle of the order: the word at i goes aside, and every place takes the word it
    // wants until the place that wants the word put aside.
    std::memcpy(spare.data(), WordAt(words, i), length);
    size_t place = i;
    for (;;) {
      const size_t from = order[place];
      order[place] = static_cast<uint32_t>(place);
      if (from == i) {
        std::memcpy(WordAt(words, place), spare.data(), length);
        break;
      }
      std::memcpy(WordAt(words, place), WordAt(words, from), length);
      place = from;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < words.Count; ++i) {
    if (kept > 0 && std::memcmp(WordAt(words, i), WordAt(words, kept - 1), length) == 0) continue;
    if (kept != i) std::memcpy(WordAt(words, kept), WordAt(words, i), length);
    ++kept;
  }
  words.Count = words.Distinct = kept;
  DropEmptyBlocks(words);
}

void ReleaseHeldWords(HeldWords& words) {
  words.Blocks.clear();
  words.Blocks.shrink_to_fit();
  words.Count = words.Distinct = 0;
  words.SortAt = BlockWords(words);
}
