#include "host/command_tail.h"

#include <cstdint>

#include "textutil/cp437.h"
#include "textutil/utf8.h"

namespace {

// The symbols that code page 437 shows for its control bytes are not taken back to those
// bytes: a carriage return or a zero in the tail would cut it short.
char ToCodePage437(char32_t code) {
  const int byte = UnicodeToCp437(code);
  if (byte == NameBlank || byte == EmptyName) return '?';
  return byte >= 32 || (byte >= 0 && static_cast<char32_t>(byte) == code) ? static_cast<char>(byte) : '?';
}

size_t CharacterCount(const std::string& argument) {
  size_t count = 0;
  for (size_t at = 0; at < argument.size(); ++count) NextUtf8(argument, at);
  return count;
}

bool IsOption(const std::string& argument) {
  return !argument.empty() && argument[0] == '/' && CharacterCount(argument) <= 2;
}

// The argument's characters in code page 437, with "\\" between folders unless it is an option.
std::string DosWord(const std::string& argument, bool option) {
  std::string dos;
  for (size_t at = 0; at < argument.size();) {
    char c = ToCodePage437(NextUtf8(argument, at));
    if (c == '/' && !option) c = '\\';
    dos += c;
  }
  return dos;
}

}  // namespace

TypedWord TypedNameWord(const std::string& argument) { return TypedWord{DosWord(argument, false), argument}; }

CommandLine BuildCommandTail(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (const std::string& argument : arguments) {
    const bool option = IsOption(argument);
    const std::string dos = DosWord(argument, option);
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
