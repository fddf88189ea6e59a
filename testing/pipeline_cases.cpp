/*
 * Makes up word lists from draws on the caller's generator. Both functions move it on, so an added
 * or reordered draw changes all text made after it. One adds lines of weighted random kinds until
 * the text is long enough, the other a set count of plain words.
 */
#include "testing/pipeline_cases.h"

#include <vector>

std::string MixedList(std::mt19937& random, size_t bytes, size_t length, bool byteOrderMark) {
  const std::vector<std::string> endings = {"\r\n", "\n", "\r", "\x1A\r\n", "\n\r", "\r\n"};
  std::string text = byteOrderMark ? "\xEF\xBB\xBF" : "";
  // Gives a repeat something to copy when it is drawn before the first word.
  std::string last = std::string(length, 'q');
  auto word = [&](size_t size) {
    std::string w;
    for (size_t i = 0; i < size; ++i) w += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 4);
    return w;
  };
  while (text.size() < bytes) {
    const int kind = static_cast<int>(random() % 100);
    std::string line;
    if (kind < 30) {
      line = last = word(length);
    } else if (kind < 45) {
      line = last;  // a repeat, in another case now and then
      if (random() % 3 == 0 && !line.empty()) line[0] = static_cast<char>(line[0] ^ 0x20);
    } else if (kind < 50) {
      // A run of repeats long enough to fill a whole chunk of a few dozen bytes.
      for (int i = 0; i < 12; ++i) text += last + "\r\n";
      // The thirteenth copy; unlike the twelve above, it gets a random line end.
      line = last;
    } else if (kind < 56) {
      line = word(length + 1 + random() % 3);  // too long
    } else if (kind < 60) {
      line = word(length > 1 ? length - 1 : 2);  // too short
    } else if (kind < 64) {
      line = "";
    } else if (kind < 67) {
      line = "   \t ";
    } else if (kind < 72) {
      line = "  " + word(length) + "\tand more";
    } else if (kind < 77) {
      // The number runs from -20 to 79; the cast comes before the subtraction, which would wrap
      // round in the generator's unsigned type.
      line = word(length) + ";" + std::to_string(static_cast<int>(random() % 100) - 20);
    } else if (kind < 81) {
      line = word(length) + " " + std::to_string(random() % 100);
    } else if (kind < 85) {
      // For length 4 this is two letters, the two-byte letter and x: four characters in five
      // bytes.
      line = word(length > 2 ? length - 2 : 1) + "\xC3\xA9" + (length > 1 ? "x" : "");  // UTF-8
    } else if (kind < 88) {
      line = word(length > 1 ? length - 1 : 1) + "\x82";  // code page 437
    } else if (kind < 90) {
      line = std::string(2000 + random() % 47, 'x');  // near the line buffer's limit
    } else if (kind < 92) {
      line = word(length) + ";";
    } else {
      line = last = word(length);
    }
    text += line + endings[random() % endings.size()];
  }
  return text;
}

std::string ManyWords(std::mt19937& random, size_t count, size_t length) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    for (size_t j = 0; j < length; ++j) text += static_cast<char>('a' + random() % 26);
    text += i % 7 == 0 ? "\n" : "\r\n";
  }
  return text;
}
