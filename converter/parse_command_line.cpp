#include "converter/parse_command_line.h"

#include <cstddef>
#include <vector>

#include "textutil/cp437_text.h"

namespace {

void TrimLeadingBlanks(std::string& text) { text.erase(0, text.find_first_not_of(' ')); }

// Takes the word before the first blank into name and drops it with the blanks after it.
// The work text always ends in a blank, so only an empty work text has no word left.
void TakeWord(std::string& work, std::string& name) {
  const std::size_t blank = work.find(' ');
  if (blank == std::string::npos) {
    return;
  }
  name = work.substr(0, blank);
  work.erase(0, blank);
  TrimLeadingBlanks(work);
}

// The tail as DOS hands it: leading blanks skipped, cut at the first byte 0 or 13, a-z made
// A-Z and nothing else changed (tabs and trailing blanks stay).
std::string ReadCommandTail(const std::string& commandTail) {
  std::string tail;
  std::size_t i = commandTail.find_first_not_of(' ');
  for (; i < commandTail.size(); ++i) {
    const char c = commandTail[i];
    if (c == '\0' || c == '\r') {
      break;
    }
    tail += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  return tail;
}

}  // namespace

void ParseCommandLine(const std::string& commandTail, std::string& InputName, std::string& OutputName,
                      ConvertDirection& ConvertMode, std::string& LetterFilter) {
  ParseCommandLine(commandTail, InputName, OutputName, ConvertMode, LetterFilter, nullptr);
}

std::vector<std::string> IgnoredWords(const std::string& commandTail) {
  std::string input, output, filter;
  ConvertDirection mode = ConvertDirection::Usage;
  std::vector<std::string> ignored;
  ParseCommandLine(commandTail, input, output, mode, filter, &ignored);
  return ignored;
}

void ParseCommandLine(const std::string& commandTail, std::string& InputName, std::string& OutputName,
                      ConvertDirection& ConvertMode, std::string& LetterFilter, std::vector<std::string>* ignored) {
  // The added blank ends the last word and gives the slash a following character.
  std::string work = UpperIntl(ReadCommandTail(commandTail)) + ' ';

  if (work.find("/?") != std::string::npos) {
    ConvertMode = ConvertDirection::Usage;
    LetterFilter.clear();
    InputName.clear();
    OutputName.clear();
    return;
  }

  // Only the first slash is the option; a later one is part of a word.
  const std::size_t slash = work.find('/');
  if (slash != std::string::npos) {
    ConvertMode = ConvertDirection::Unpack;
    LetterFilter = work[slash + 1] == ' ' ? std::string() : work.substr(slash + 1, 1);
    work[slash] = ' ';
    work[slash + 1] = ' ';
    if (LetterFilter == "*") {
      LetterFilter.clear();
    }
  } else {
    ConvertMode = ConvertDirection::Pack;
    LetterFilter.clear();
  }

  TrimLeadingBlanks(work);
  TakeWord(work, InputName);
  TakeWord(work, OutputName);
  while (ignored != nullptr && !work.empty()) {
    std::string word;
    TakeWord(work, word);
    ignored->push_back(word);
  }
}
