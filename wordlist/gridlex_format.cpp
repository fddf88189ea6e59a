/*
 * Codes a word as the part that differs from the one before it, and builds it back from that part.
 * Both functions hold no state: the caller passes the previous word and replaces it after a call.
 */
#include "wordlist/gridlex_format.h"

#include <algorithm>
#include <cstddef>

std::string EncodeWord(const std::string& word, const std::string& PrevWord, int16_t WordLength) {
  const std::size_t length = WordLength > 0 ? static_cast<std::size_t>(WordLength) : 0;
  // Bounded by both texts as well, so that a word of the wrong length cannot read past either.
  const std::size_t limit = std::min({length, word.size(), PrevWord.size()});
  std::size_t shared = 0;
  while (shared < limit && word[shared] == PrevWord[shared]) {
    ++shared;
  }
  if (shared == length) {
    return {};
  }
  std::string record;
  record.reserve(1 + word.size() - shared);
  record += shared == 0 ? WholeWordMarker : SuffixMarker;
  record.append(word, shared, std::string::npos);
  return record;
}

std::string RebuildWord(const std::string& data, const std::string& PrevDecoded, int16_t WordLength) {
  const std::size_t length = WordLength > 0 ? static_cast<std::size_t>(WordLength) : 0;
  // N on BARK with length 4 keeps min(4 - 1, 4) = 3 bytes, giving BARN; the size test keeps the
  // unsigned subtraction from wrapping.
  const std::size_t kept = data.size() < length ? std::min(length - data.size(), PrevDecoded.size()) : 0;
  std::string word;
  word.reserve(kept + data.size());
  word.append(PrevDecoded, 0, kept);
  word += data;
  return word;
}
