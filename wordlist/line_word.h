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

#include "host/host_options.h"
#include "textutil/byte_scan.h"
#include "textutil/compiler_attributes.h"
#include "textutil/letters.h"
#include "wordlist/line_counts.h"

struct LineEntry {
  std::string_view Word;  // code page 437, not yet upper-cased; empty when the line gives none
  bool HasScore = false;
  int32_t Score = 0;
  bool Utf8 = false;  // the line was read as UTF-8
  // The word is empty because a character of it has no place: one code page 437 lacks or,
  // with --letters, one that is neither a letter nor punctuation.
  bool Unusable = false;
};

// Room the rules reuse from line to line for a line decoded from UTF-8.
struct LineScratch {
  std::string Bytes;
  std::vector<size_t> Marks;
  std::string Letters;  // a word reduced to its letters
  std::string Spaced;   // --phrases: a UTF-8 line with its other spaces made blanks
  std::string Phrase;   // --phrases: an entry with its blanks dropped
};

// The entry of one line as the line reader returns it; firstLine for the first line of the
// file, which may begin with a byte-order mark. Word may point into line or into scratch.
// With phrases (--phrases) the entry is the whole text before the line's first ";" or tab, its
// blanks dropped (on a UTF-8 line the other spaces and the line and paragraph separators too),
// and a score follows only a ";" or a tab.
LineEntry ReadLineEntry(LineScratch& scratch, std::string_view line, bool firstLine, bool phrases = false);

// Whether an entry is kept: without a minimum every entry with a word is, with one only those
// whose score reaches it; an entry with no score has defaultScore, when one is given.
inline bool KeepsEntry(const LineEntry& entry, const int64_t* minScore, const int64_t* defaultScore = nullptr) {
  if (entry.Word.empty()) return false;
  if (minScore == nullptr) return true;
  if (entry.HasScore) return entry.Score >= *minScore;
  return defaultScore != nullptr && *defaultScore >= *minScore;
}

// The word of a kept entry reduced to the letters a grid holds (--letters): the word's
// characters as the line holds them, UTF-8 or code page 437, folded by FoldToLetters into
// scratch with the letters of language. The entry then has no word when a character is
// unusable or none is left.
void ReduceToLetters(LineEntry& entry, LineScratch& scratch, std::string_view line, bool firstLine, bool phrases,
                     GridLanguage language);

// How the options take a line's word: the lowest score kept and the score of an entry that
// has none, whether words are reduced to letters, and the line the next one is.
struct WordRules {
  const int64_t* MinScore = nullptr;  // when scores count
  const int64_t* DefaultScore = nullptr;
  bool Letters = false;
  GridLanguage Language = GridLanguage::None;  // --letters=LANG
  bool Phrases = false;
  bool FirstLine = true;  // the next line is the file's first
  // --report: every line's class counts, so the passes send each line that a class other than
  // its length may hold through the rules.
  bool Report = false;
  // --min-score without --default-score: until a line's score is read, every line goes through
  // the rules too, so that a list with no score at all is told from one whose scores of the
  // outputs' lengths were too low, on one thread as on the workers.
  bool UntilScored = false;
  LineCounts Counts;  // the lines the rules gave no word, by why
  LineScratch Scratch;
};

// Counts line (the lineNumber'th) in lines when it holds a byte of 80h or more and is not
// UTF-8, or a blank inside the text before its ";". The passes call it for the lines that may
// hold such a byte or a ";", which go one at a time.
void NoteLine(NotUtf8Lines& lines, std::string_view line, int64_t lineNumber);

// Rules for the options, which must outlive them.
WordRules RulesFor(const HostOptions& options);

// Whether a line's word can be taken as the bytes it stands in, by the inline tests below,
// when the rules would find none there: no score counts and no word is reduced.
inline bool TakesPlainWords(const WordRules& rules) {
  return rules.MinScore == nullptr && !rules.Letters && !rules.Phrases;
}

// The word the rules give a line (reduced to letters for --letters), when its entry is kept;
// "" otherwise, the line then counted in Counts. It may point into line or into the rules'
// scratch. With passed, an entry whose score fails gives its word too, counted as ever, and
// passed says whether the score test kept it.
std::string_view KeptWord(WordRules& rules, std::string_view line, bool* passed = nullptr);

// The word a line gives to the one-file run of whatever length the word has, or "": the word
// as the rules give it, unless that run takes the line's first run of bytes as it stands
// (the inline tests below), which then is the word or there is none. A line's word thus fits
// one length alone, and a set of word files and its one-file runs see it alike.
std::string_view AnyLengthWord(WordRules& rules, std::string_view line, bool* passed = nullptr);

// The top bit of each of the eight bytes (the first in the low bits) that is a ";" or of 80h
// or more: a byte that the rules may make more of than the byte itself. Exact: a zero byte of
// bytes ^ ';' sets its top bit, and the borrow it leaves marks only bytes above it.
inline uint64_t RuleBytesOf(uint64_t bytes) {
  constexpr uint64_t Ones = 0x0101010101010101u;
  const uint64_t semis = bytes ^ (Ones * ';');
  return (bytes | ((semis - Ones) & ~semis)) & 0x8080808080808080u;
}

inline bool IsRuleByte(char c) { return c == ';' || static_cast<unsigned char>(c) >= 0x80; }

// True when one of the first count bytes from run on (readable bytes can be read from there,
// at least count) is a rule byte. A first run of a line in which none of the first
// WordLength + 1 bytes is one gives the word it is, or none: a ";" further on cuts the word
// too long, and a shorter UTF-8 spelling needs a byte of 80h or more to begin before it.
LEXPAK_ALWAYS_INLINE bool HoldsRuleByte(const char* run, size_t count, size_t readable) {
  size_t i = 0;
  for (; i < count && readable - i >= 8; i += 8) {
    uint64_t bytes;
    std::memcpy(&bytes, run + i, sizeof bytes);
    // Bytes masked off are 0, which is neither.
    if (count - i < 8) bytes &= (uint64_t{1} << (8 * (count - i))) - 1;
    if (RuleBytesOf(bytes) != 0) return true;
  }
  for (; i < count; ++i) {
    if (IsRuleByte(run[i])) return true;
  }
  return false;
}

// Where the next rule bytes of a stretch of lines lie, so that the lines before them are known
// to hold none without a test of their own: the next ";" and the next byte of 80h or more,
// each looked for again only once a line has passed it.
struct RuleBytesAhead {
  const char* Semicolon = nullptr;  // nullptr: not looked for yet
  const char* High = nullptr;
};

inline const char* FindSemicolon(const char* from, const char* end) {
  if (from == end) return end;  // an empty view may have no bytes at all to point at
  const void* found = std::memchr(from, ';', static_cast<size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// The nearer rule byte in [past, end), or end, once the lines up to past have been taken.
inline const char* PassRuleBytes(RuleBytesAhead& ahead, const char* past, const char* end) {
  if (ahead.Semicolon == nullptr || ahead.Semicolon < past) ahead.Semicolon = FindSemicolon(past, end);
  if (ahead.High == nullptr || ahead.High < past) ahead.High = FindHighByte(past, end);
  return ahead.Semicolon < ahead.High ? ahead.Semicolon : ahead.High;
}
