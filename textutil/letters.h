// The letters a crossword grid holds: a word reduced to A to Z by Unicode canonical
// decomposition, with its accents dropped, a few letters spelled out (ß as SS, æ as AE) and its
// punctuation, spaces and format characters left out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The language of a grid's words, for the letters of its alphabet beyond A to Z.
enum class GridLanguage : uint8_t {
  None,     // A to Z alone
  German,   // ä ö ü spelled AE OE UE
  Spanish,  // ñ kept as the letter of its own, Ñ
  Swedish,  // å ä ö kept as letters of their own, Å Ä Ö; Finnish has the same
};

// The language a name stands for: "de" German, "es" Spanish, "sv" and "fi" Swedish. False, with
// language unchanged, for any other name.
bool ReadGridLanguage(std::string_view name, GridLanguage& language);

enum class LetterFold {
  Word,      // letters holds the word's letters, one or more
  NoWord,    // every character was dropped (or the word was empty)
  Unusable,  // a character has no place in a grid: a digit, a symbol, another script's letter
};

// Reduces word to upper-case ASCII letters. With utf8 the bytes are UTF-8 and each character is
// one code point; without it each byte is its code page 437 character (82h is é, E1h is ß).
// Each character is decomposed canonically and recursively, and its combining marks go:
// nonspacing, spacing and enclosing ones alike (Mn, Mc, Me); ß ẞ æ Æ œ Œ ø Ø ð Ð þ Þ ł Ł đ Đ ı ĳ Ĳ,
// which have no decomposition, become SS AE OE O D TH L D I IJ; A to Z and a to z stay,
// upper-cased; punctuation (P*), spaces, the line and paragraph separators among them (Zs, Zl,
// Zp), and format characters (Cf) go. Anything else, compatibility forms such as ﬁ and
// full-width Ａ, unassigned code points and a byte sequence that is not well-formed UTF-8
// included, is unusable. A combining mark with no letter before it goes like any other. letters
// is empty unless the result is Word.
LetterFold FoldToLetters(std::string_view word, bool utf8, std::string& letters);

// FoldToLetters for a grid of language: the word is taken in Unicode normalization form C (so
// that u and a combining diaeresis are ü, and the Ångström sign is Å), and the language's letters
// are then spelled (German ä ö ü Ä Ö Ü as AE OE UE) or kept, each as one byte of letters, the
// code page 437 byte of its capital (Spanish ñ Ñ as A5h; Swedish å ä ö Å Ä Ö as 8Fh 8Eh 99h).
// Every other character folds as above, a letter that form C keeps apart from the language's
// letters included (ǟ, ä with a macron, is A; ä with a dot below is ạ and a diaeresis, so A). Code
// page 437 bytes (without utf8) are their characters: 84h ä, 8Eh Ä, A4h ñ and so on. With
// GridLanguage::None this is the fold above.
LetterFold FoldToLetters(std::string_view word, bool utf8, std::string& letters, GridLanguage language);
