// The words of one output length that a run with several lists (--add) or an exclusion list
// (--exclude) has met, each held once with what was decided about it: the list that gave it
// first, or that an exclusion list gave it, and whether a line of that first list kept it. A
// word an earlier list decided against is held too, so that it blocks the word in later lists.
//
// Each word costs its bytes and a tag byte in blocks of a fixed size, and 4 bytes a slot in a
// table of open addressing at most three quarters full: at most 16 bytes of slots a word, even
// while the table is doubled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "wordlist/held_words.h"

// A tag: the list that decides the word (0 the first list, k the k-th --add), or ExcludedTag;
// with KeptTag once a line of that list kept it.
constexpr uint8_t ExcludedTag = 0x1F;
constexpr uint8_t ListOfTag = 0x1F;
constexpr uint8_t KeptTag = 0x20;

struct WordDecisions {
  size_t Length = 0;            // the bytes of each word
  HeldWords Entries;            // each word's bytes and its tag after them, in the order met
  std::vector<uint32_t> Slots;  // 1 + a word's index, or 0 for none
};

// Empty, for words of length bytes (at least 1).
void StartWordDecisions(WordDecisions& decisions, size_t length);

// The tag of word (Length bytes), which is added with tag when it is new: added says which.
// Throws std::bad_alloc when memory runs out; the decisions are then as they were.
uint8_t& DecideWord(WordDecisions& decisions, const char* word, uint8_t tag, bool& added);

// The tag of word, or nullptr when it was never met.
const uint8_t* FindDecision(const WordDecisions& decisions, const char* word);

// Moves the words tagged kept into words (empty, of the same length), in no order, and gives
// back the memory of the decisions. Throws std::bad_alloc when memory runs out.
void TakeKeptWords(WordDecisions& decisions, HeldWords& words);
