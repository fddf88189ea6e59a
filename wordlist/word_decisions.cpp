#include "wordlist/word_decisions.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

// About this many bytes a block, as the held words' blocks.
constexpr size_t BlockBytes = 32 * 1024;

size_t BlockWords(const WordDecisions& decisions) { return size_t{1} << decisions.BlockShift; }

// Word i's bytes, and its tag after them.
char* EntryAt(const WordDecisions& decisions, size_t i) {
  const size_t mask = BlockWords(decisions) - 1;
  return decisions.Blocks[i >> decisions.BlockShift].get() + (i & mask) * (decisions.Length + 1);
}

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

// The slot that holds word, or the empty slot where it would go.
size_t SlotOf(const WordDecisions& decisions, const char* word) {
  const size_t mask = decisions.Slots.size() - 1;
  for (size_t slot = HashOf(word, decisions.Length) & mask;; slot = (slot + 1) & mask) {
    const uint32_t held = decisions.Slots[slot];
    if (held == 0 || std::memcmp(EntryAt(decisions, held - 1), word, decisions.Length) == 0) return slot;
  }
}

void Grow(WordDecisions& decisions) {
  std::vector<uint32_t> slots(decisions.Slots.empty() ? 1024 : 2 * decisions.Slots.size(), 0);
  std::swap(decisions.Slots, slots);
  for (size_t i = 0; i < decisions.Count; ++i) decisions.Slots[SlotOf(decisions, EntryAt(decisions, i))] = i + 1;
}

}  // namespace

void StartWordDecisions(WordDecisions& decisions, size_t length) {
  decisions = WordDecisions{};
  decisions.Length = length;
  while ((size_t{2} << decisions.BlockShift) * (length + 1) <= BlockBytes) ++decisions.BlockShift;
}

uint8_t& DecideWord(WordDecisions& decisions, const char* word, uint8_t tag, bool& added) {
  if (4 * (decisions.Count + 1) > 3 * decisions.Slots.size()) {
    if (decisions.Count >= std::numeric_limits<uint32_t>::max() / 2) throw std::bad_alloc();
    Grow(decisions);
  }
  const size_t slot = SlotOf(decisions, word);
  added = decisions.Slots[slot] == 0;
  if (!added) return reinterpret_cast<uint8_t&>(EntryAt(decisions, decisions.Slots[slot] - 1)[decisions.Length]);
  if ((decisions.Count >> decisions.BlockShift) == decisions.Blocks.size()) {
    decisions.Blocks.push_back(std::make_unique<char[]>(BlockWords(decisions) * (decisions.Length + 1)));
  }
  char* const entry = EntryAt(decisions, decisions.Count);
  std::memcpy(entry, word, decisions.Length);
  entry[decisions.Length] = static_cast<char>(tag);
  decisions.Slots[slot] = static_cast<uint32_t>(++decisions.Count);
  return reinterpret_cast<uint8_t&>(entry[decisions.Length]);
}

const uint8_t* FindDecision(const WordDecisions& decisions, const char* word) {
  if (decisions.Count == 0) return nullptr;
  const uint32_t held = decisions.Slots[SlotOf(decisions, word)];
  if (held == 0) return nullptr;
  return reinterpret_cast<const uint8_t*>(EntryAt(decisions, held - 1) + decisions.Length);
}

void TakeKeptWords(WordDecisions& decisions, HeldWords& words) {
  // The slots first: the words then cost their bytes twice at most while they move.
  std::vector<uint32_t>().swap(decisions.Slots);
  for (size_t i = 0; i < decisions.Count; ++i) {
    const char* entry = EntryAt(decisions, i);
    if ((static_cast<uint8_t>(entry[decisions.Length]) & KeptTag) != 0) AppendHeldWord(words, entry);
    // A block whose words have all moved goes at once.
    if (((i + 1) & (BlockWords(decisions) - 1)) == 0) decisions.Blocks[i >> decisions.BlockShift].reset();
  }
  decisions = WordDecisions{};
}
