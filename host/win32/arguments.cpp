/*
 * Converts the words after the program's name in order; a null pointer still yields a word.
 */
#include "host/win32/arguments.h"

#include <string_view>

#include "host/win32/names.h"

std::vector<std::string> WideArguments(int argc, wchar_t** argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    words.push_back(WideToUtf8(argv[i] != nullptr ? std::wstring_view(argv[i]) : std::wstring_view()));
  }
  return words;
}
