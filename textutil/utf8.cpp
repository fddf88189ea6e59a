/*
 * Turns UTF-8 bytes into character codes and back, keeping no state between calls. Reading goes
 * through NextUtf8, which looks up the lead byte in RuleFor, checks the bytes after it and builds
 * the code; IsUtf8 repeats that until a byte is refused or the text ends. Writing goes through
 * EncodeUtf8, which AppendUtf8 calls with a small buffer before appending.
 */
#include "textutil/utf8.h"

namespace {

// The range the second byte of a sequence must lie in, by its lead byte; the later bytes are
// always 80h to BFh. The narrow ranges rule out overlong forms (E0, F0), surrogates (ED) and
// characters past U+10FFFF (F4).
struct LeadRule {
  size_t Length;
  unsigned char Low;
  unsigned char High;
};

LeadRule RuleFor(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  // From NextUtf8 this line gets 80h to C1h and F5h to FFh, which begin no well-formed character.
  return {0, 0, 0};
}

}  // namespace

char32_t NextUtf8(std::string_view text, size_t& at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  // at must be below text.size() here, as the loop in IsUtf8 makes sure.
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const LeadRule rule = RuleFor(lead);
  // The length is tested before byte(at + 1) is read, so a lead at the very end reads nothing past
  // the text.
  if (rule.Length == 0 || text.size() - at < rule.Length || byte(at + 1) < rule.Low || byte(at + 1) > rule.High) {
    ++at;
    return NotUtf8;
  }
  // Keeps the lead's own bits: five, four or three for lengths 2, 3 and 4. E2 82 AC gives 2, then
  // 82h, then 20ACh.
  char32_t code = lead & (0x7F >> rule.Length);
  for (size_t i = 1; i < rule.Length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0) != 0x80) {
      ++at;
      return NotUtf8;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += rule.Length;
  return code;
}

bool IsUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    if (NextUtf8(text, at) == NotUtf8) return false;
  }
  return true;
}

size_t EncodeUtf8(char32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

void AppendUtf8(std::string& text, char32_t code) {
  char bytes[4];
  text.append(bytes, EncodeUtf8(code, bytes));
}
