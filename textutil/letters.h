// The letters a crossword grid holds: a word reduced to A to Z by Unicode canonical
// decomposition, with its accents dropped, a few letters spelled out (ß as SS, æ as AE) and its
// punctuation, spaces and format characters left out.
#pragma once

#include <string>
#include <string_view>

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
