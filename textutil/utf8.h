// UTF-8, the encoding of this host's names and of today's word lists, one character at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// What NextUtf8 gives for a byte that does not begin a well-formed character: no character
// has this code.
inline constexpr char32_t NotUtf8 = 0x110000;

// The character that begins at text[at], and moves at past it. Only the well-formed forms
// count: no overlong form, no surrogate, nothing past U+10FFFF. Any other byte, a sequence cut
// short included, gives NotUtf8 and moves at by that one byte, so each such byte stands alone.
char32_t NextUtf8(std::string_view text, size_t& at);

// True when text is well-formed UTF-8 from end to end.
bool IsUtf8(std::string_view text);

// Writes the UTF-8 of code (at most U+10FFFF) at out, which has room for four bytes, and
// returns how many it wrote. It allocates nothing, so a signal handler may use it.
size_t EncodeUtf8(char32_t code, char* out);
// Appends the UTF-8 of code (at most U+10FFFF).
void AppendUtf8(std::string& text, char32_t code);
