#include "wordlist/line_word.h"

#include <algorithm>

#include "textutil/cp437.h"
#include "textutil/letters.h"
#include "textutil/utf8.h"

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

// The line with each space character other than ASCII's (Zs), and the line and paragraph
// separators (Zl, Zp), made a blank; the line itself when it is no UTF-8 or holds none.
std::string_view SpacedUtf8(std::string_view line, std::string& spaced) {
  if (!IsUtf8(line)) return line;
  spaced.clear();
  bool changed = false;
  for (size_t at = 0; at < line.size();) {
    const size_t from = at;
    const char32_t code = NextUtf8(line, at);
    const bool space = code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) || code == 0x2028 ||
                       code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
    if (space) {
      spaced += ' ';
      changed = true;
    } else {
      spaced.append(line, from, at - from);
    }
  }
  return changed ? std::string_view(spaced) : line;
}

// The entry of a line with --phrases, from its code page 437 text (marks: where a character
// code page 437 lacks stands, for a UTF-8 line).
LineEntry PhraseEntry(LineScratch& scratch, std::string_view text, const std::vector<size_t>* marks) {
  LineEntry entry;
  entry.Utf8 = marks != nullptr;
  const auto at = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t size = text.size();
  size_t entryEnd = 0;
  while (entryEnd < size && text[entryEnd] != ';' && text[entryEnd] != '\t') ++entryEnd;
  scratch.Phrase.clear();
  for (size_t i = 0; i < entryEnd; ++i) {
    if (IsWordByte(at(i))) scratch.Phrase += text[i];
  }
  const bool markedWord = marks != nullptr && HoldsMark(*marks, 0, entryEnd);
  if (!markedWord) entry.Word = scratch.Phrase;
  entry.Unusable = markedWord;
  if (entryEnd == size) return entry;
  // The score: the first run after the separator, up to a blank, a ";" or a tab.
  size_t scoreStart = entryEnd + 1;
  while (scoreStart < size && !IsWordByte(at(scoreStart))) ++scoreStart;
  size_t scoreEnd = scoreStart;
  while (scoreEnd < size && IsWordByte(at(scoreEnd)) && text[scoreEnd] != ';') ++scoreEnd;
  const bool markedScore = marks != nullptr && HoldsMark(*marks, scoreStart, scoreEnd);
  entry.HasScore = !markedScore && ReadScore(text.substr(scoreStart, scoreEnd - scoreStart), entry.Score);
  return entry;
}

}  // namespace

LineEntry ReadLineEntry(LineScratch& scratch, std::string_view line, bool firstLine, bool phrases) {
  if (firstLine && line.substr(0, ByteOrderMark.size()) == ByteOrderMark) line.remove_prefix(ByteOrderMark.size());
  std::string_view text = line;
  const std::vector<size_t>* marks = nullptr;
  const bool high = HoldsHighByte(line);
  // A no-break space decodes to FFh, a byte like any other: the spaces go before decoding.
  const std::string_view decoded = phrases && high ? SpacedUtf8(line, scratch.Spaced) : line;
  if (high && Utf8ToCp437Marked(decoded, scratch.Bytes, scratch.Marks)) {
    text = scratch.Bytes;
    marks = &scratch.Marks;
  }
  if (phrases) return PhraseEntry(scratch, text, marks);
  LineEntry entry;
  entry.Utf8 = marks != nullptr;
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

  const bool markedWord = marks != nullptr && HoldsMark(*marks, start, wordEnd);
  if (!markedWord) entry.Word = text.substr(start, wordEnd - start);
  entry.Unusable = markedWord;
  const bool markedScore = marks != nullptr && HoldsMark(*marks, scoreStart, scoreEnd);
  entry.HasScore = !markedScore && ReadScore(text.substr(scoreStart, scoreEnd - scoreStart), entry.Score);
  return entry;
}

namespace {

// The Greek question mark, which normalization makes a ";".
constexpr std::string_view GreekQuestionMark = "\xCD\xBE";

// The word of a line read as UTF-8, in the line's own bytes: the first run of bytes above 32
// cut at its first ";". Decoding maps no character but ASCII's own to a byte of 32 or less, and
// only ";" and the Greek question mark to a ";", so the word holds the very characters the
// decoded word was made from.
std::string_view Utf8Word(std::string_view line, bool firstLine, bool phrases) {
  if (firstLine && line.substr(0, ByteOrderMark.size()) == ByteOrderMark) line.remove_prefix(ByteOrderMark.size());
  if (phrases) {
    // The whole entry: the letters' fold drops its blanks and spaces.
    const size_t end = std::min({line.find(';'), line.find('\t'), line.find(GreekQuestionMark)});
    return line.substr(0, end);
  }
  const auto at = [&line](size_t i) { return static_cast<unsigned char>(line[i]); };
  size_t start = 0;
  while (start < line.size() && !IsWordByte(at(start))) ++start;
  size_t end = start;
  while (end < line.size() && IsWordByte(at(end))) ++end;
  const std::string_view run = line.substr(start, end - start);
  return run.substr(0, std::min(run.find(';'), run.find(GreekQuestionMark)));
}

}  // namespace

void ReduceToLetters(LineEntry& entry, LineScratch& scratch, std::string_view line, bool firstLine, bool phrases,
                     GridLanguage language) {
  const std::string_view word = entry.Utf8 ? Utf8Word(line, firstLine, phrases) : entry.Word;
  const LetterFold fold = FoldToLetters(word, entry.Utf8, scratch.Letters, language);
  entry.Word = fold == LetterFold::Word ? std::string_view(scratch.Letters) : std::string_view();
  entry.Unusable = fold == LetterFold::Unusable;
}

void NoteLine(NotUtf8Lines& lines, std::string_view line, int64_t lineNumber) {
  // A blank between two runs of bytes before the first ";": an entry of several words.
  if (const size_t semicolon = line.find(';'); semicolon != std::string_view::npos) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    size_t at = 0;
    while (at < semicolon && bytes[at] <= 32) ++at;
    while (at < semicolon && bytes[at] > 32) ++at;
    while (at < semicolon && bytes[at] <= 32) ++at;
    if (at < semicolon && lines.Phrases++ == 0) lines.FirstPhrase = lineNumber;
  }
  if (FindHighByte(line.data(), line.data() + line.size()) == line.data() + line.size() || IsUtf8(line)) return;
  if (lines.Count++ == 0) lines.First = lineNumber;
}

WordRules RulesFor(const HostOptions& options) {
  WordRules rules;
  if (options.MinScore) rules.MinScore = &*options.MinScore;
  if (options.DefaultScore) rules.DefaultScore = &*options.DefaultScore;
  rules.Letters = options.Letters;
  if (!options.LettersLanguage.empty()) ReadGridLanguage(options.LettersLanguage, rules.Language);
  rules.Phrases = options.Phrases;
  rules.Report = options.Report;
  rules.UntilScored = options.MinScore && !options.DefaultScore;
  return rules;
}

std::string_view KeptWord(WordRules& rules, std::string_view line, bool* passed) {
  LineEntry entry = ReadLineEntry(rules.Scratch, line, rules.FirstLine, rules.Phrases);
  if (rules.Letters) ReduceToLetters(entry, rules.Scratch, line, rules.FirstLine, rules.Phrases, rules.Language);
  rules.FirstLine = false;
  if (entry.Word.empty()) {
    ++(entry.Unusable ? rules.Counts.Unusable : rules.Counts.NoWord);
    return {};
  }
  if (entry.HasScore) ++rules.Counts.Scored;
  if (passed != nullptr) *passed = true;
  if (KeepsEntry(entry, rules.MinScore, rules.DefaultScore)) return entry.Word;
  // A default score stands for the one the entry lacks.
  ++(entry.HasScore || rules.DefaultScore != nullptr ? rules.Counts.BelowMinimum : rules.Counts.NoScore);
  if (passed == nullptr) return {};
  *passed = false;
  return entry.Word;
}

// The one-file run of length n takes the line's first run of bytes above 32 as it stands when
// none of its first n + 1 bytes is a rule byte and it takes plain words: the word then is that
// run, or there is none. Otherwise it asks the rules, whose word has at least as many bytes
// before a rule byte as the run has.
std::string_view AnyLengthWord(WordRules& rules, std::string_view line, bool* passed) {
  if (passed != nullptr) *passed = true;
  if (rules.FirstLine || rules.Letters || rules.Phrases) return KeptWord(rules, line, passed);
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  size_t start = 0;
  while (start < line.size() && bytes[start] <= 32) ++start;
  const char* const run = line.data() + start;
  const size_t size = static_cast<size_t>(FindByteBelow(run, line.data() + line.size(), 33) - run);
  const size_t readable = line.size() - start;
  if (TakesPlainWords(rules) && !HoldsRuleByte(run, size, readable)) {
    if (size == 0) ++rules.Counts.NoWord;
    return std::string_view(run, size);
  }
  const std::string_view word = KeptWord(rules, line, passed);
  const size_t length = word.size();
  // The run of that length would have found the run plain and too long, and looked no further.
  if (size < length || (size > length && !HoldsRuleByte(run, length + 1, readable))) return {};
  return word;
}
