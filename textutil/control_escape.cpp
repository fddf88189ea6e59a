/*
 * One pass over the text copies each byte or appends its escape to a new string.
 */
#include "textutil/control_escape.h"

std::string EscapeControls(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, C3h would be negative and pass for a control byte.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      escaped += c;
    } else if (c == '\n') {
      escaped += "\\n";
    } else if (c == '\t') {
      escaped += "\\t";
    } else if (c == '\r') {
      escaped += "\\r";
    } else {
      escaped += "\\x";
      escaped += Hex[byte >> 4];
      escaped += Hex[byte & 15];
    }
  }
  return escaped;
}
