// The words of one output held in memory until the list has been read (--sort), so that they
// can be written in ascending order, each once. Words of one length lie end to end in blocks
// of a fixed size, with no pointer or length of their own. The repeats a list brings (the same
// word scored in two places, two lists merged) are sorted out whenever the words held have
// doubled since the last time, so that a word held costs at most twice its bytes however often
// the list repeats it, and sorting them takes 4 bytes a word while it runs.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct HeldWords {
  size_t Length = 0;      // the bytes of each word
  size_t BlockShift = 0;  // a block holds 1 << BlockShift words
  std::vector<std::unique_ptr<char[]>> Blocks;
  size_t Count = 0;     // words held
  size_t Distinct = 0;  // the first words, sorted and each once, as the last sort left them
  size_t SortAt = 0;    // the count at which the words are sorted again
};

// Empty, for words of length bytes (at least 1).
void StartHeldWords(HeldWords& words, size_t length);

// Holds a copy of word (Length bytes). Throws std::bad_alloc when memory runs out.
void HoldWord(HeldWords& words, const char* word);

// Holds a copy of word, which no word held equals: it never sorts the words out. Throws
// std::bad_alloc when memory runs out.
void AppendHeldWord(HeldWords& words, const char* word);

// Room for one more word after the others (Length bytes, to be filled), for a store of
// entries that are not sorted. Throws std::bad_alloc when memory runs out.
char* AppendHeldRoom(HeldWords& words);

// Sorts the words held in ascending order of their bytes and keeps each once: Count is then
// Distinct. Throws std::bad_alloc when memory runs out; the words held are then as they were.
void SortHeldWords(HeldWords& words);

// The i-th word held.
inline const char* HeldWord(const HeldWords& words, size_t i) {
  const size_t mask = (size_t{1} << words.BlockShift) - 1;
  return words.Blocks[i >> words.BlockShift].get() + (i & mask) * words.Length;
}

// Gives back the memory of the words held; the words are gone.
void ReleaseHeldWords(HeldWords& words);
