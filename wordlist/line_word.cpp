#include "wordlist/line_word.h"

#include "textutil/cp437.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsWordByte(unsigned char byte) { return byte > 32; }

bool HoldsMark(const std::vector<size_t>& marks, size_t from, size_t to) {
  for (const size_t at : marks) {
    if (at >= from && at < to) return true;
  }
  return false;
}

bool HoldsHighByte(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// An optional sign and one to nine decimal digits, nothing else.
bool ReadScore(std::string_view text, int32_t& score) {
  size_t at = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
  const size_t digits = text.size() - at;
  if (digits < 1 || digits > 9) return false;
  int32_t value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  score = text[0] == '-' ? -value : value;
  return true;
}

}  // namespace

LineEntry ReadLineEntry(LineScratch& scratch, std::string_view line, bool firstLine) {
  if (firstLine && line.substr(0, ByteOrderMark.size()) == ByteOrderMark) line.remove_prefix(ByteOrderMark.size());
  std::string_view text = line;
  const std::vector<size_t>* marks = nullptr;
  if (HoldsHighByte(line) && Utf8ToCp437Marked(line, scratch.Bytes, scratch.Marks)) {
    text = scratch.Bytes;
    marks = &scratch.Marks;
  }
  const auto at = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t size = text.size();
  size_t start = 0;
  while (start < size && !IsWordByte(at(start))) ++start;
  size_t end = start;
  while (end < size && IsWordByte(at(end))) ++end;

  size_t wordEnd = text.find(';', start);
  size_t scoreStart = 0;
  size_t scoreEnd = 0;
  if (wordEnd < end) {
    scoreStart = wordEnd + 1;
    scoreEnd = end;
  } else {
    wordEnd = end;
    scoreStart = end;
    while (scoreStart < size && !IsWordByte(at(scoreStart))) ++scoreStart;
    scoreEnd = scoreStart;
    while (scoreEnd < size && IsWordByte(at(scoreEnd))) ++scoreEnd;
  }

  LineEntry entry;
  const bool markedWord = marks != nullptr && HoldsMark(*marks, start, wordEnd);
  if (!markedWord) entry.Word = text.substr(start, wordEnd - start);
  const bool markedScore = marks != nullptr && HoldsMark(*marks, scoreStart, scoreEnd);
  entry.HasScore = !markedScore && ReadScore(text.substr(scoreStart, scoreEnd - scoreStart), entry.Score);
  return entry;
}
