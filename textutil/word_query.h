// The queries of a word file (--match, --anagram): which words of a GRIDLEX file fit a shell
// file-name pattern or are an anagram of given letters. Words and queries are code page 437
// bytes and compared as the packer upper-cases them, so a file another program wrote in lower
// case matches too.
//
// A query is tested a character at a time and remembers, for the word it tested last, the
// state after each of its characters: a word that shares its first K characters with that one
// is tested from the K-th on, and one that shares at least the characters after which that word
// could no longer fit fails untested, without its bytes being looked at. A GRIDLEX file's
// records say how many characters each word shares with the one before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct WordQuery {
  // --match: the pattern's elements, each a set of the (upper-cased) bytes it takes; a star
  // takes any run. NoPattern when none was given.
  std::vector<std::vector<uint64_t>> Takes;  // by byte: the elements (bits) that take it
  std::vector<uint64_t> Stars;               // the elements that are stars
  std::vector<uint64_t> Start;               // the state before any character
  size_t Elements = 0;                       // the accept bit is Elements
  size_t Chunks = 0;                         // 64-bit words of a state
  bool Pattern = false;
  size_t Fixed = 0;  // the characters a match has besides what its stars take
  bool Starred = false;
  // --anagram: how often each (upper-cased) byte may stand, and the blank tiles.
  bool Anagram = false;
  int32_t Letters[256] = {};
  int32_t Blanks = 0;
  size_t AnagramLength = 0;

  // The word tested last: its state after each character, and the first character count
  // after which it could no longer fit (past its end when it never failed).
  std::vector<uint64_t> States;  // (Length + 1) * Chunks
  std::vector<int32_t> Left;     // the anagram's letters left: a copy a position is cheap enough
  std::vector<uint8_t> UsedBlank;
  std::string Word;  // its bytes up to what was tested
  size_t Tested = 0;
  size_t DeadAfter = SIZE_MAX;
};

// Reads a --match pattern as the command line gave it (UTF-8 in normalization form C, or code
// page 437 bytes when it is no UTF-8). Returns "" and the query filled, or what is wrong and at
// which character.
std::string ReadMatchPattern(std::string_view text, WordQuery& query);

// Reads --anagram letters the same way; "?" is a blank tile.
std::string ReadAnagramLetters(std::string_view text, WordQuery& query);

// Whether a word of length characters can fit the query at all.
bool FitsLength(const WordQuery& query, size_t length);

// Readies the query for words of length characters, before the first is tested.
void StartWords(WordQuery& query, size_t length);

// Whether word (upper-cased, of the length StartWords was given) fits the query, given that it
// shares its first shared characters with the word tested before it.
bool FitsWord(WordQuery& query, const char* word, size_t size, size_t shared);

// Whether a word that shares its first shared characters with the word tested last fails
// whatever its other characters are.
inline bool FailsByItsStart(const WordQuery& query, size_t shared) { return shared >= query.DeadAfter; }

// The query's lengths as a warning names them: "5", "5 or more".
std::string QueryLengths(const WordQuery& query);
