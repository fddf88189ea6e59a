// Code page 437, the character set of the PC's text screen and of DOS file names, against
// Unicode, so that names and screen text can travel between the program and this host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The glyph each byte shows on the screen. Bytes 1 to 31 and 127 are the chart's symbols
// (smiling faces, card suits, arrows, the house); byte 0 shows nothing and is U+0000.
extern const char32_t Cp437ToUnicode[256];

// The byte for a character, or -1 when code page 437 lacks it. Characters below 128 are
// their own bytes; the symbols of bytes 1 to 31 and 127 map back to those bytes as well.
int UnicodeToCp437(char32_t code);
// The byte of 80h to FFh for a character, or -1: the part of the chart above ASCII.
int UnicodeToCp437High(char32_t code);

// Text for this host: bytes below 128 stay as they are, the others become UTF-8.
std::string Cp437ToUtf8(std::string_view text);

// Decodes UTF-8 into code page 437. False when the text is not UTF-8 or holds a character
// that code page 437 lacks; target is then unchanged.
bool Utf8ToCp437(std::string_view text, std::string& target);

// The byte that stands in Utf8ToCp437Marked's output for a character code page 437 lacks. It
// is an ordinary byte above 32 (so it stays inside a word), and only the list of marks tells
// it from a real one.
inline constexpr char Cp437Mark = '?';

// Decodes a well-formed UTF-8 text into code page 437 as its Unicode normalization form C
// would give it: U+0000 to U+007F as themselves, the others by the chart's bytes 80h to FFh,
// and each character the chart lacks as Cp437Mark, its position added to marks (ascending).
// False when text is not well-formed UTF-8; bytes and marks then hold nothing of use.
bool Utf8ToCp437Marked(std::string_view text, std::string& bytes, std::vector<size_t>& marks);
