#include "host/glyphs.h"

#include <string_view>

#include "textutil/cp437.h"
#include "textutil/utf8.h"

namespace {

// Stand-ins for codes 0 to 31, and 128 to 255 in rows of sixteen: lines become + - | =,
// shades and blocks #, accented letters their plain letter.
constexpr std::string_view LowStandIns = " oo****oooo*****><|!PS_|^v><L-^v";
constexpr std::string_view HighStandIns =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFTOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(LowStandIns.size() == 32 && HighStandIns.size() == 128);

}  // namespace

char32_t Cp437Glyph(uint8_t code) {
  // Code 0 shows as an empty cell, as it does on the PC.
  return code == 0 ? U' ' : Cp437ToUnicode[code];
}

char Cp437AsciiStandIn(uint8_t code) {
  if (code < 32) {
    return LowStandIns[code];
  }
  if (code == 127) {
    return '^';
  }
  if (code < 128) {
    return static_cast<char>(code);
  }
  return HighStandIns[code - 128];
}

GlyphBytes EncodeGlyph(uint8_t code, bool utf8) {
  if (!utf8) {
    return GlyphBytes{{Cp437AsciiStandIn(code), 0, 0}, 1};
  }
  // Every glyph of the chart lies below U+10000: three bytes at most.
  char bytes[4] = {};
  const size_t length = EncodeUtf8(Cp437Glyph(code), bytes);
  return GlyphBytes{{bytes[0], bytes[1], bytes[2]}, static_cast<uint8_t>(length)};
}

void AppendGlyph(std::string& out, uint8_t code, bool utf8) {
  const GlyphBytes glyph = EncodeGlyph(code, utf8);
  out.append(glyph.Bytes, glyph.Length);
}
