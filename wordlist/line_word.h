// The word and the score that one line of a word list gives. A list of the program's own time
// holds a word a line; today's lists are often UTF-8 and carry a score with each word
// ("aardvark;50", "word 50"). A line with no ";" and no byte of 80h or more is taken byte for
// byte, as always; the packing pass takes most such lines by the inline test below without
// calling the rules at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

struct LineEntry {
  std::string_view Word;  // code page 437, not yet upper-cased; empty when the line gives none
  bool HasScore = false;
  int32_t Score = 0;
};

// Room the rules reuse from line to line for a line decoded from UTF-8.
struct LineScratch {
  std::string Bytes;
  std::vector<size_t> Marks;
};

// The entry of one line as the line reader returns it; firstLine for the first line of the
// file, which may begin with a byte-order mark. Word may point into line or into scratch.
LineEntry ReadLineEntry(LineScratch& scratch, std::string_view line, bool firstLine);

// Whether an entry is kept: without a minimum every entry with a word is, with one only those
// whose score reaches it.
inline bool KeepsEntry(const LineEntry& entry, const int64_t* minScore) {
  if (entry.Word.empty()) return false;
  return minScore == nullptr || (entry.HasScore && entry.Score >= *minScore);
}

// True when one of the first count bytes from run on (readable bytes can be read from there)
// is a ";" or a byte of 80h or more: a byte that the rules may make more of than the byte
// itself. A first run of a line in which none of the first WordLength + 1 bytes is such a
// byte gives the word it is, or none: a ";" further on cuts the word too long, and a shorter
// UTF-8 spelling needs a byte of 80h or more to begin before it.
inline bool HoldsRuleByte(const char* run, size_t count, size_t readable) {
  constexpr uint64_t Ones = 0x0101010101010101u;
  constexpr uint64_t Highs = 0x8080808080808080u;
  size_t i = 0;
  for (; i + 8 <= count || (i < count && readable - i >= 8); i += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, run + i, sizeof bytes);
    if (count - i < 8) bytes &= (uint64_t{1} << (8 * (count - i))) - 1;
    // A zero byte of bytes ^ ';' sets its top bit here; a borrow marks only bytes above a
    // byte that is marked already, so the test is exact for the bytes it looks at.
    const uint64_t semis = bytes ^ (Ones * ';');
    // Bytes masked off are 0, which is neither.
    if (((bytes | ((semis - Ones) & ~semis)) & Highs) != 0) return true;
  }
  for (; i < count; ++i) {
    const auto byte = static_cast<unsigned char>(run[i]);
    if (byte == ';' || byte >= 0x80) return true;
  }
  return false;
}
