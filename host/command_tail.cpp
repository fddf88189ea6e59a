#include "host/command_tail.h"

#include <cstdint>

#include "host/cp437.h"

namespace {

// Decodes one UTF-8 character at text[at]; an invalid or cut sequence is one character of its
// own that code page 437 lacks. Returns the code point and advances at.
char32_t NextCharacter(const std::string& text, size_t& at) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + length > text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  at += length;
  return code;
}

// The symbols that code page 437 shows for its control bytes are not taken back to those
// bytes: a carriage return or a zero in the tail would cut it short.
char ToCodePage437(char32_t code) {
  const int byte = UnicodeToCp437(code);
  if (byte == NameBlank || byte == EmptyName) return '?';
  return byte >= 32 || (byte >= 0 && static_cast<char32_t>(byte) == code) ? static_cast<char>(byte) : '?';
}

size_t CharacterCount(const std::string& argument) {
  size_t count = 0;
  for (size_t at = 0; at < argument.size(); ++count) NextCharacter(argument, at);
  return count;
}

bool IsOption(const std::string& argument) {
  return !argument.empty() && argument[0] == '/' && CharacterCount(argument) <= 2;
}

}  // namespace

CommandLine BuildCommandTail(const std::vector<std::string>& arguments) {
  CommandLine line;
  if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
    line.Tail = "/?";
    return line;
  }
  for (const std::string& argument : arguments) {
    std::string dos;
    const bool option = IsOption(argument);
    for (size_t at = 0; at < argument.size();) {
      char c = ToCodePage437(NextCharacter(argument, at));
      if (c == '/' && !option) c = '\\';
      dos += c;
    }
    if (!line.Tail.empty()) line.Tail += ' ';
    if (option) {
      line.Tail += dos;
      continue;
    }
    std::string word = dos.empty() ? std::string(1, EmptyName) : dos;
    for (char& c : word) {
      if (c == ' ') c = NameBlank;
    }
    line.Tail += word;
    line.Words.push_back(TypedWord{dos, argument});
  }
  return line;
}

void RestoreTypedName(std::string& name) {
  if (name.size() == 1 && name[0] == EmptyName) {
    name.clear();
    return;
  }
  for (char& c : name) {
    if (c == NameBlank) c = ' ';
  }
}
