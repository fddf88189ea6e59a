/*
 * Walks back over a name's trailing digits and turns them into a word length.
 */
#include "converter/gridlex_name.h"

#include "textutil/text_to_long.h"

int16_t WordLengthFromName(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  // Only the low 16 bits are kept, so 65540 becomes 4 and 40000 becomes -25536.
  return static_cast<int16_t>(static_cast<uint16_t>(TextToLong(name.substr(start))));
}
