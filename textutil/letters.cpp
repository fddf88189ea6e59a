#include "textutil/letters.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

namespace {

#include "textutil/composition_table.inc"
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

// A letter a grid language keeps or spells: the character, its code page 437 byte and the
// letters it gives.
struct LanguageLetter {
  char32_t Code;
  unsigned char Cp437;
  char Letters[3];
};

constexpr LanguageLetter GermanLetters[] = {
    {0xE4, 0x84, "AE"}, {0xC4, 0x8E, "AE"},  // ä Ä
    {0xF6, 0x94, "OE"}, {0xD6, 0x99, "OE"},  // ö Ö
    {0xFC, 0x81, "UE"}, {0xDC, 0x9A, "UE"},  // ü Ü
};
constexpr LanguageLetter SpanishLetters[] = {
    {0xF1, 0xA4, "\xA5"}, {0xD1, 0xA5, "\xA5"},  // ñ Ñ, as Ñ
};
constexpr LanguageLetter SwedishLetters[] = {
    {0xE5, 0x86, "\x8F"}, {0xC5, 0x8F, "\x8F"},  // å Å, as Å
    {0xE4, 0x84, "\x8E"}, {0xC4, 0x8E, "\x8E"},  // ä Ä, as Ä
    {0xF6, 0x94, "\x99"}, {0xD6, 0x99, "\x99"},  // ö Ö, as Ö
};

std::span<const LanguageLetter> LettersOf(GridLanguage language) {
  switch (language) {
    case GridLanguage::German:
      return GermanLetters;
    case GridLanguage::Spanish:
      return SpanishLetters;
    case GridLanguage::Swedish:
      return SwedishLetters;
    case GridLanguage::None:
      break;
  }
  return {};
}

const LanguageLetter* FindLetter(std::span<const LanguageLetter> kept, char32_t code) {
  for (const LanguageLetter& letter : kept) {
    if (letter.Code == code) return &letter;
  }
  return nullptr;
}

const LanguageLetter* FindCp437Letter(std::span<const LanguageLetter> kept, unsigned char byte) {
  for (const LanguageLetter& letter : kept) {
    if (letter.Cp437 == byte) return &letter;
  }
  return nullptr;
}

int CombiningClass(char32_t code) {
  const uint32_t key = (static_cast<uint32_t>(code) << 8) | 0xFF;
  const uint32_t* run = std::upper_bound(std::begin(CombiningClassRuns), std::end(CombiningClassRuns), key);
  return static_cast<int>(run[-1] & 0xFF);
}

// The row of Decompositions for code (the code, then its decomposition, 0 past its end), or
// nullptr when the table has none: code is then its own decomposition, or decomposes to a
// starter that no mark composes with into a language's letter.
const char32_t* DecompositionOf(char32_t code) {
  const auto* row = std::lower_bound(std::begin(Decompositions), std::end(Decompositions), code,
                                     [](const char32_t(&entry)[4], char32_t key) { return entry[0] < key; });
  return row != std::end(Decompositions) && (*row)[0] == code ? *row : nullptr;
}

bool BeginsComposition(char32_t first) {
  const auto* row = std::lower_bound(std::begin(Compositions), std::end(Compositions), first,
                                     [](const char32_t(&entry)[3], char32_t key) { return entry[0] < key; });
  return row != std::end(Compositions) && (*row)[0] == first;
}

// The canonical composite of first and second, or 0 when they have none.
char32_t Compose(char32_t first, char32_t second) {
  const auto* row = std::lower_bound(std::begin(Compositions), std::end(Compositions), first,
                                     [second](const char32_t(&entry)[3], char32_t key) {
                                       return entry[0] < key || (entry[0] == key && entry[1] < second);
                                     });
  return row != std::end(Compositions) && (*row)[0] == first && (*row)[1] == second ? (*row)[2] : 0;
}

constexpr char32_t NoMarks[2] = {0, 0};

// The combining marks of one starter: those of its own decomposition, then those of each
// character after it, from begin to end, in the order the word has them.
struct MarkRun {
  const char32_t* Own;  // two, 0 past the last
  const unsigned char* Begin;
  const unsigned char* End;

  // Calls visit with each mark in turn while it returns true.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const char32_t* mark = Own; mark < Own + 2 && *mark; ++mark) {
      if (!visit(*mark)) return;
    }
    for (const unsigned char* at = Begin; at < End;) {
      const char32_t code = NextCode(at, End);
      const char32_t* row = DecompositionOf(code);
      if (!row) {
        if (!visit(code)) return;
        continue;
      }
      for (int i = 1; i < 4 && row[i]; ++i) {
        if (!visit(row[i])) return;
      }
    }
  }
};

// The character that normalization form C makes of starter and its run of marks. Form C
// reorders the marks by combining class, keeping the order of those of one class, and then
// composes each mark with the starter, as it has become, unless a mark before it that stays has
// a class as high: so within one class the marks compose in turn until one does not, and that
// one blocks the rest. A class that no composition of these letters has changes nothing.
char32_t ComposeRun(char32_t starter, const MarkRun& run) {
  for (const uint8_t composing : ComposingClasses) {
    run.ForEach([&](char32_t mark) {
      if (CombiningClass(mark) != composing) return true;
      const char32_t composite = Compose(starter, mark);
      if (composite == 0) return false;
      starter = composite;
      return true;
    });
  }
  return starter;
}

// The end of the run of combining marks from at: each character there whose decomposition
// begins with a mark, a class above 0; any other one starts afresh.
const unsigned char* MarksEnd(const unsigned char* at, const unsigned char* end) {
  while (at < end && *at >= 0x80) {
    const unsigned char* next = at;
    const char32_t code = NextCode(next, end);
    if (code == kNotUtf8) break;
    const char32_t* row = DecompositionOf(code);
    if (CombiningClass(row ? row[1] : code) == 0) break;
    at = next;
  }
  return at;
}

// Writes fold's letters at out; false when fold is unusable.
bool PutFold(uint16_t fold, char*& out) {
  if (fold == kUnusable) return false;
  if (const int first = fold & kLetterMask) *out++ = static_cast<char>('A' - 1 + first);
  if (const int second = (fold >> 5) & kLetterMask) *out++ = static_cast<char>('A' - 1 + second);
  return true;
}

void PutLetter(const LanguageLetter& letter, char*& out) {
  for (const char* at = letter.Letters; *at; ++at) *out++ = *at;
}

}  // namespace

bool ReadGridLanguage(std::string_view name, GridLanguage& language) {
  if (name == "de") {
    language = GridLanguage::German;
  } else if (name == "es") {
    language = GridLanguage::Spanish;
  } else if (name == "sv" || name == "fi") {
    language = GridLanguage::Swedish;
  } else {
    return false;
  }
  return true;
}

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

LetterFold FoldToLetters(std::string_view word, bool utf8, std::string& letters, GridLanguage language) {
  if (language == GridLanguage::None) return FoldToLetters(word, utf8, letters);
  const std::span<const LanguageLetter> kept = LettersOf(language);
  // As above; a language's letter is never more letters than the bytes it came from either.
  letters.resize(utf8 ? word.size() : 2 * word.size());
  char* out = letters.data();
  const auto* at = reinterpret_cast<const unsigned char*>(word.data());
  const auto* end = at + word.size();
  bool usable = true;
  while (usable && at < end) {
    const unsigned char byte = *at;
    if (!utf8) {
      // Code page 437 has no combining marks: each byte is its character in form C already.
      ++at;
      if (const LanguageLetter* letter = FindCp437Letter(kept, byte)) {
        PutLetter(*letter, out);
      } else {
        usable = PutFold(Cp437LetterFolds[byte], out);
      }
      continue;
    }
    // ASCII followed by ASCII takes no mark; the plain letters skip the tables, as above.
    if (byte < 0x80 && (at + 1 == end || at[1] < 0x80)) {
      ++at;
      if (static_cast<unsigned>(byte - 'a') < 26) {
        *out++ = static_cast<char>(byte - 'a' + 'A');
      } else if (static_cast<unsigned>(byte - 'A') < 26) {
        *out++ = static_cast<char>(byte);
      } else {
        usable = PutFold(Cp437LetterFolds[byte], out);
      }
      continue;
    }
    char32_t code = byte;
    if (byte < 0x80) {
      ++at;
    } else {
      code = NextCode(at, end);
    }
    const char32_t* row = code < 0x80 ? nullptr : DecompositionOf(code);
    const char32_t starter = row ? row[1] : code;
    if (BeginsComposition(starter)) {
      const MarkRun run{row ? row + 2 : NoMarks, at, MarksEnd(at, end)};
      if (const LanguageLetter* letter = FindLetter(kept, ComposeRun(starter, run))) {
        PutLetter(*letter, out);
        // The marks that stay are dropped, as every mark is.
        at = run.End;
        continue;
      }
    }
    usable = PutFold(code < 0x80 ? Cp437LetterFolds[code] : CodeFold(code), out);
  }
  if (!usable) {
    letters.clear();
    return LetterFold::Unusable;
  }
  letters.resize(static_cast<size_t>(out - letters.data()));
  return letters.empty() ? LetterFold::NoWord : LetterFold::Word;
}
