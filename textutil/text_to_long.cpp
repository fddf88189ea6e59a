/*
 * Reads a number in one pass: leading blanks, at most one sign, then digits, with blanks among
 * them skipped, up to the first other character.
 */
#include "textutil/text_to_long.h"

#include <cstddef>

int32_t TextToLong(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') {
    ++i;
  }
  if (i == text.size()) {
    return 0;
  }
  bool negative = false;
  if (text[i] == '-' || text[i] == '+') {
    negative = text[i] == '-';
    ++i;
  }
  // Unsigned arithmetic wraps modulo 2^32 by definition, which is the wanted overflow.
  uint32_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ') {
      continue;
    }
    if (c < '0' || c > '9') {
      break;
    }
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  if (negative) {
    // For 2147483648 this gives 2147483648 again modulo 2^32, which reads as INT32_MIN.
    value = 0u - value;
  }
  return static_cast<int32_t>(value);
}
