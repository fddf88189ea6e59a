// The glyphs of the text screen: what each of the 256 character codes looks like on the
// PC's screen, as a Unicode character (the code page 437 chart of textutil/cp437.h) and as a
// readable ASCII stand-in for a terminal that cannot show UTF-8.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character the PC shows for code; codes below 32 and 127 are the screen's
// symbols (1 is a smiling face, 16 a right-pointing triangle), never control characters.
char32_t Cp437Glyph(uint8_t code);
// A printable ASCII character (32 to 126) that stands in for the glyph of code.
char Cp437AsciiStandIn(uint8_t code);

// The bytes that show one glyph: up to three in UTF-8, one for an ASCII stand-in.
struct GlyphBytes {
  char Bytes[3];
  uint8_t Length;
};
// The glyph of code in UTF-8, or its ASCII stand-in when utf8 is false. It allocates
// nothing and takes no lock, so a signal handler may use it.
GlyphBytes EncodeGlyph(uint8_t code, bool utf8);
// Appends the glyph of code in UTF-8, or its ASCII stand-in when utf8 is false.
void AppendGlyph(std::string& out, uint8_t code, bool utf8);
