#include "wordlist/word_decisions.h"

#include <cstring>
#include <new>

namespace {

// Word i's bytes, and its tag after them.
char* EntryAt(const WordDecisions& decisions, size_t i) { return const_cast<char*>(HeldWord(decisions.Entries, i)); }

uint64_t HashOf(const char* word, size_t length) {
  uint64_t hash = 0x9E3779B97F4A7C15u ^ length;
  size_t at = 0;
  for (; at + 8 <= length; at += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, word + at, sizeof chunk);
    hash = (hash ^ chunk) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  }
  uint64_t rest = 0;
  std::memcpy(&rest, word + at, length - at);
  hash = (hash ^ rest) * 0x94D049BB133111EBu;
  return hash ^ (hash >> 29);
}

// A slot holds 1 + the word's index in its low bits and a few more bits of the word's hash in
// its high ones, so that a probe passes over most other words without reading their bytes: a
// lookup costs one read of the words in memory, not one a slot it passes.
constexpr unsigned IndexBits = 27;
constexpr uint32_t IndexMask = (uint32_t{1} << IndexBits) - 1;

uint32_t PrintOf(uint64_t hash) { return static_cast<uint32_t>(hash >> (64 - (32 - IndexBits))) << IndexBits; }

// The slot that holds word (of hash), or the empty slot where it would go.
size_t SlotOf(const WordDecisions& decisions, const char* word, uint64_t hash) {
  const size_t mask = decisions.Slots.size() - 1;
  const uint32_t print = PrintOf(hash);
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = decisions.Slots[slot];
    if (held == 0) return slot;
    if ((held & ~IndexMask) == print &&
        std::memcmp(EntryAt(decisions, (held & IndexMask) - 1), word, decisions.Length) == 0)
      return slot;
  }
}

void Grow(WordDecisions& decisions) {
  std::vector<uint32_t> slots(decisions.Slots.empty() ? 1024 : 2 * decisions.Slots.size(), 0);
  std::swap(decisions.Slots, slots);
  for (size_t i = 0; i < decisions.Entries.Count; ++i) {
    const uint64_t hash = HashOf(EntryAt(decisions, i), decisions.Length);
    decisions.Slots[SlotOf(decisions, EntryAt(decisions, i), hash)] = static_cast<uint32_t>(i + 1) | PrintOf(hash);
  }
}

}  // namespace

void StartWordDecisions(WordDecisions& decisions, size_t length) {
  decisions = WordDecisions{};
  decisions.Length = length;
  StartHeldWords(decisions.Entries, length + 1);
}

uint8_t& DecideWord(WordDecisions& decisions, const char* word, uint8_t tag, bool& added) {
  const size_t count = decisions.Entries.Count;
  if (4 * (count + 1) > 3 * decisions.Slots.size()) {
    // An index must fit its bits: 134 million words of one length.
    if (count + 1 >= IndexMask) throw std::bad_alloc();
    Grow(decisions);
  }
  const uint64_t hash = HashOf(word, decisions.Length);
  const size_t slot = SlotOf(decisions, word, hash);
  added = decisions.Slots[slot] == 0;
  if (!added) {
    return reinterpret_cast<uint8_t&>(EntryAt(decisions, (decisions.Slots[slot] & IndexMask) - 1)[decisions.Length]);
  }
  char* const entry = AppendHeldRoom(decisions.Entries);
  std::memcpy(entry, word, decisions.Length);
  entry[decisions.Length] = static_cast<char>(tag);
  decisions.Slots[slot] = static_cast<uint32_t>(count + 1) | PrintOf(hash);
  return reinterpret_cast<uint8_t&>(entry[decisions.Length]);
}

const uint8_t* FindDecision(const WordDecisions& decisions, const char* word) {
  if (decisions.Entries.Count == 0) return nullptr;
  const uint32_t held = decisions.Slots[SlotOf(decisions, word, HashOf(word, decisions.Length))];
  if (held == 0) return nullptr;
  return reinterpret_cast<const uint8_t*>(EntryAt(decisions, (held & IndexMask) - 1) + decisions.Length);
}

void TakeKeptWords(WordDecisions& decisions, HeldWords& words) {
  // The slots first: the words then cost their bytes twice at most while they move.
  std::vector<uint32_t>().swap(decisions.Slots);
  HeldWords& entries = decisions.Entries;
  const size_t blockWords = size_t{1} << entries.BlockShift;
  for (size_t i = 0; i < entries.Count; ++i) {
    const char* entry = EntryAt(decisions, i);
    if ((static_cast<uint8_t>(entry[decisions.Length]) & KeptTag) != 0) AppendHeldWord(words, entry);
    // A block whose words have all moved goes at once.
    if (((i + 1) & (blockWords - 1)) == 0) entries.Blocks[i >> entries.BlockShift].reset();
  }
  decisions = WordDecisions{};
}
