/*
 * Checks each row twice: the converted words against UTF-8 bytes written by hand, then the Tail
 * that BuildCommandTail makes from both lists.
 */
#include "host/win32/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_tail.h"

namespace {

TEST(Win32Arguments, WideArgumentsGiveTheTailTheSameUtf8ArgumentsGive) {
  struct Case {
    const char* what;
    std::vector<std::wstring> Wide;
    std::vector<std::string> Utf8;
  };
  // A \x escape takes every hex digit after it, so the next letter must not be a to f; the r in
  // w\x00F6rter ends it.
  const std::vector<Case> cases = {
      {"plain names and an option", {L"words.txt", L"words5", L"/b"}, {"words.txt", "words5", "/b"}},
      {"accented letters", {L"w\x00F6rter.txt", L"W\x00D6RTER6"}, {"w\xC3\xB6rter.txt", "W\xC3\x96RTER6"}},
      {"a name with a blank", {L"a b.txt", L"out5"}, {"a b.txt", "out5"}},
      {"drive and backslashes", {L"C:\\LISTS\\W5", L"-"}, {"C:\\LISTS\\W5", "-"}},
      {"a character code page 437 lacks", {L"\x20AC.txt", L"x5"}, {"\xE2\x82\xAC.txt", "x5"}},
      {"a lone surrogate", {L"a\xD800", L"x5"}, {"a\xEF\xBF\xBD", "x5"}},
      {"the usage screen", {L"/?"}, {"/?"}},
      {"no arguments", {}, {}},
  };
  for (const Case& c : cases) {
    // argv points into these strings, so the copy must be writable and stay unchanged until the
    // call returns.
    std::vector<std::wstring> storage = c.Wide;
    // WideArguments skips this slot; with no arguments argc is 1 and no words come back.
    std::vector<wchar_t*> argv{const_cast<wchar_t*>(L"lexpak.exe")};
    for (std::wstring& word : storage) argv.push_back(word.data());
    const std::vector<std::string> words = WideArguments(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(words, c.Utf8) << c.what;
    const CommandLine fromWide = BuildCommandTail(words);
    const CommandLine fromUtf8 = BuildCommandTail(c.Utf8);
    EXPECT_EQ(fromWide.Tail, fromUtf8.Tail) << c.what;
  }
}

}  // namespace
