/*
 * Checks the stem of a set, builds its members' names and their display form, and adds the members
 * to the typed words. MemberName and AddMemberWords append the same decimal digits, so the two
 * must stay in step.
 */
#include "converter/word_set.h"

#include "textutil/cp437_text.h"

std::string StemRefusal(std::string_view stem) {
  // Tested first, since back() below needs at least one character.
  if (stem.empty()) return "the stem of the set is empty";
  if (stem == "-") return "a set is files: its stem cannot be standard input or output";
  const char last = stem.back();
  if (last >= '0' && last <= '9') {
    return "the stem of a set cannot end in a digit (its digits would be read as part of every length)";
  }
  if (last == '\\' || last == '/') return "the stem of a set cannot be a folder (it ends in a separator)";
  return "";
}

std::string MemberName(std::string_view stem, int16_t length) { return std::string(stem) + std::to_string(length); }

std::string SetText(std::string_view stem, const std::vector<int16_t>& lengths) {
  std::string text = std::string(stem) + "{";
  for (size_t i = 0; i < lengths.size();) {
    // The comparison adds in int, so a length of 32767 cannot wrap.
    size_t last = i;
    while (last + 1 < lengths.size() && lengths[last + 1] == lengths[last] + 1) ++last;
    if (i != 0) text += ",";
    text += std::to_string(lengths[i]);
    if (last > i) text += "-" + std::to_string(lengths[last]);
    i = last + 1;
  }
  return text + "}";
}

void AddMemberWords(std::vector<TypedWord>& words, std::string_view stem, const std::vector<int16_t>& lengths) {
  // A copy is walked because push_back may move the storage of words.
  const std::vector<TypedWord> typed = words;
  for (const TypedWord& word : typed) {
    // Only the typed word is folded, so stem must already be in upper case.
    if (UpperIntl(word.Dos) != stem) continue;
    for (const int16_t length : lengths) {
      const std::string digits = std::to_string(length);
      words.push_back(TypedWord{word.Dos + digits, word.Host + digits});
    }
  }
}
