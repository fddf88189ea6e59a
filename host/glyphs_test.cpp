#include "host/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Decodes one UTF-8 character of at most three bytes; -1 when the bytes are not one.
int32_t DecodeOne(const std::string& bytes) {
  // Plain char may be signed: 0xE2 would then read as -30 and pass for a value below 0x80.
  const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() == 1 && b(0) < 0x80) {
    return b(0);
  }
  if (bytes.size() == 2 && (b(0) & 0xE0) == 0xC0 && (b(1) & 0xC0) == 0x80) {
    const int32_t value = ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    return value >= 0x80 ? value : -1;
  }
  if (bytes.size() == 3 && (b(0) & 0xF0) == 0xE0 && (b(1) & 0xC0) == 0x80 && (b(2) & 0xC0) == 0x80) {
    // For code 205 the bytes E2 95 90 give 0x2000 + 0x540 + 0x10 = 0x2550. A result below 0x800
    // would have fitted in fewer bytes, which UTF-8 forbids.
    const int32_t value = ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return value >= 0x800 ? value : -1;
  }
  return -1;
}

TEST(GlyphTable, KnownCodesShowAsThePcShowsThem) {
  struct GlyphCase {
    uint8_t code;
    const char* utf8;
    char standIn;
  };
  const std::vector<GlyphCase> cases = {
      {205, "\u2550", '='}, {218, "\u250C", '+'}, {196, "\u2500", '-'}, {192, "\u2514", '+'}, {16, "\u25BA", '>'},
      {179, "\u2502", '|'}, {186, "\u2551", '|'}, {1, "\u263A", 'o'},   {3, "\u2665", '*'},   {13, "\u266A", '*'},
      {10, "\u25D9", 'o'},  {31, "\u25BC", 'v'},  {127, "\u2302", '^'}, {128, "\u00C7", 'C'}, {129, "\u00FC", 'u'},
      {130, "\u00E9", 'e'}, {144, "\u00C9", 'E'}, {154, "\u00DC", 'U'}, {165, "\u00D1", 'N'}, {176, "\u2591", '#'},
      {219, "\u2588", '#'}, {225, "\u00DF", 'B'}, {227, "\u03C0", 'p'}, {248, "\u00B0", 'o'}, {254, "\u25A0", '#'},
      {255, "\u00A0", ' '}, {0, " ", ' '},        {'A', "A", 'A'},      {'~', "~", '~'},      {' ', " ", ' '},
  };
  for (const GlyphCase& c : cases) {
    std::string utf8;
    AppendGlyph(utf8, c.code, true);
    EXPECT_EQ(utf8, c.utf8) << int{c.code};
    // The x already there shows that the call appends and does not overwrite.
    std::string ascii = "x";
    AppendGlyph(ascii, c.code, false);
    EXPECT_EQ(ascii, std::string("x") + c.standIn) << int{c.code};
  }
}

TEST(GlyphTable, EveryCodeIsOneDistinctPrintableCharacter) {
  std::set<int32_t> seen;
  // Code 0 is left out because it shows as a space, the glyph of code 32, and would count as a
  // repeat.
  for (int code = 1; code < 256; ++code) {
    std::string utf8;
    AppendGlyph(utf8, static_cast<uint8_t>(code), true);
    const int32_t glyph = DecodeOne(utf8);
    ASSERT_EQ(glyph, static_cast<int32_t>(Cp437Glyph(static_cast<uint8_t>(code)))) << code;
    // No code reaches the terminal as a control character.
    EXPECT_GE(glyph, 0x20) << code;
    // DEL and the control characters 0x80 to 0x9F are ruled out; code 255, U+00A0, lies just past
    // them.
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";

    const char standIn = Cp437AsciiStandIn(static_cast<uint8_t>(code));
    EXPECT_GE(standIn, 0x20) << code;
    EXPECT_LE(standIn, 0x7E) << code;
  }
}

TEST(GlyphTable, PlainAsciiIsItself) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(Cp437Glyph(static_cast<uint8_t>(code)), static_cast<char32_t>(code));
    EXPECT_EQ(Cp437AsciiStandIn(static_cast<uint8_t>(code)), static_cast<char>(code));
  }
}

}  // namespace
