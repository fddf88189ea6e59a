#include "textutil/letters.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

#include "textutil/letter_table.inc"

constexpr int kFoldBits = 11;
constexpr uint32_t kFoldMask = (1u << kFoldBits) - 1;
constexpr uint16_t kUnusable = 0;
constexpr uint16_t kLetterMask = 0x1F;
constexpr char32_t kNotUtf8 = 0x110000;

uint16_t CodeFold(char32_t code) {
  if (code >= kNotUtf8) return kUnusable;
  // The last run that starts at or before code.
  const uint32_t key = (static_cast<uint32_t>(code) << kFoldBits) | kFoldMask;
  const uint32_t* run = std::upper_bound(std::begin(LetterRuns), std::end(LetterRuns), key);
  return static_cast<uint16_t>(run[-1] & kFoldMask);
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The character that begins at *at (a byte of 80h or more), moving at past it; kNotUtf8, with
// at moved by one byte, when no well-formed character begins there.
char32_t NextCode(const unsigned char*& at, const unsigned char* end) {
  const unsigned char lead = *at;
  size_t length = 0;
  char32_t code = 0;
  // The second byte's range shuts out overlong forms, surrogates and codes past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || static_cast<size_t>(end - at) < length || at[1] < low || at[1] > high) {
    ++at;
    return kNotUtf8;
  }
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(at[i])) {
      ++at;
      return kNotUtf8;
    }
    code = (code << 6) | (at[i] & 0x3F);
  }
  at += length;
  return code;
}

}  // namespace

LetterFold FoldToLetters(std::string_view word, bool utf8, std::string& letters) {
  // No character gives more letters than its bytes in UTF-8 (ASCII gives at most one, and no
  // fold more than two); a code page 437 byte gives at most two.
  letters.resize(utf8 ? word.size() : 2 * word.size());
  char* out = letters.data();
  const auto* at = reinterpret_cast<const unsigned char*>(word.data());
  const auto* end = at + word.size();
  while (at < end) {
    const unsigned char byte = *at;
    // Plain letters are nearly all of a list; they skip the tables.
    if (static_cast<unsigned>(byte - 'a') < 26) {
      *out++ = static_cast<char>(byte - 'a' + 'A');
      ++at;
      continue;
    }
    if (static_cast<unsigned>(byte - 'A') < 26) {
      *out++ = static_cast<char>(byte);
      ++at;
      continue;
    }
    uint16_t fold;
    if (byte < 0x80 || !utf8) {
      // Code page 437 is ASCII below 80h, so these folds serve a UTF-8 word's ASCII as well.
      fold = Cp437LetterFolds[byte];
      ++at;
    } else {
      fold = CodeFold(NextCode(at, end));
    }
    if (fold == kUnusable) {
      letters.clear();
      return LetterFold::Unusable;
    }
    if (const int first = fold & kLetterMask) *out++ = static_cast<char>('A' - 1 + first);
    if (const int second = (fold >> 5) & kLetterMask) *out++ = static_cast<char>('A' - 1 + second);
  }
  letters.resize(static_cast<size_t>(out - letters.data()));
  return letters.empty() ? LetterFold::NoWord : LetterFold::Word;
}
