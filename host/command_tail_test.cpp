#include "host/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TailCase {
  std::vector<std::string> arguments;
  std::string tail;
};

TEST(BuildCommandTail, JoinsArgumentsIntoTheTailDosWouldHandOver) {
  const std::vector<TailCase> cases = {
      {{}, ""},
      {{"words.txt", "words5"}, "words.txt words5"},
      {{"words5", "out.txt", "/b"}, "words5 out.txt /b"},
      {{"words5", "out.txt", "/"}, "words5 out.txt /"},
      {{"words5", "out.txt", "/*"}, "words5 out.txt /*"},
      {{"x", "/?", "y"}, "x /? y"},
      // Folders: "/" separates them here, "\" on DOS.
      {{"/usr/share/dict/words", "words5"}, "\\usr\\share\\dict\\words words5"},
      {{"lists/w5", "out/x.txt"}, "lists\\w5 out\\x.txt"},
      // Glued to a name, a slash names a folder, not the option.
      {{"words5/b", "out.txt"}, "words5\\b out.txt"},
      {{"/bc"}, "\\bc"},
      {{"//"}, "//"},
      // UTF-8 into code page 437, character by character.
      {{"w\xC3\xB6rter5"}, "w\x94rter5"},
      {{"a", "b", "/\xC3\xA4"}, "a b /\x84"},
      {{"caf\xC3\xA9", "\xC3\x86on"}, "caf\x82 \x92on"},
      {{"a\xE2\x82\xAC"
        "b"},
       "a?b"},                     // the euro sign is not in code page 437
      {{"x\xFFy"}, "x?y"},         // a byte that is no UTF-8 at all
      {{"\xE2\x94\x8C"}, "\xDA"},  // box drawing is in code page 437
      // One argument is one name: its blanks are carried apart from the blanks between words,
      // and an empty argument is a word of its own.
      {{"word list.txt", "My Puzzles/w5"}, "word\x01list.txt My\x01Puzzles\\w5"},
      {{"", "", "w5"}, "\x02 \x02 w5"},
      {{" "}, "\x01"},
      {{"/ "}, "/ "},  // the option keeps its blank, which makes the filter empty
      {{"a\x01"
        "b\x02"},
       "a?b?"},  // typed, the two bytes are characters code page 437 lacks
  };
  for (const TailCase& c : cases) {
    EXPECT_EQ(BuildCommandTail(c.arguments).Tail, c.tail)
        << c.arguments.size() << " arguments, first " << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

TEST(BuildCommandTail, KeepsEachNameAsTypedBesideItsDosSpelling) {
  const CommandLine line = BuildCommandTail({"Lists/w\xC3\xB6rter.txt", "/b", "Out5"});
  ASSERT_EQ(line.Words.size(), 2u);
  EXPECT_EQ(line.Words[0].Dos, "Lists\\w\x94rter.txt");
  EXPECT_EQ(line.Words[0].Host, "Lists/w\xC3\xB6rter.txt");
  EXPECT_EQ(line.Words[1].Dos, "Out5");
  EXPECT_EQ(line.Words[1].Host, "Out5");
}

TEST(BuildCommandTail, NamesComeBackFromTheParseAsTyped) {
  struct Case {
    const char* what;
    std::string parsed;
    std::string name;
  };
  const std::vector<Case> cases = {
      {"blanks inside a name", "WORD\x01LIST.TXT", "WORD LIST.TXT"},
      {"an empty argument", "\x02", ""},
      {"a name of one blank", "\x01", " "},
      {"a name holding the empty mark among others", "A\x02", "A\x02"},
      {"a plain name", "WORDS5", "WORDS5"},
  };
  for (const Case& c : cases) {
    std::string name = c.parsed;
    RestoreTypedName(name);
    EXPECT_EQ(name, c.name) << c.what;
  }
  const CommandLine line = BuildCommandTail({"word list.txt"});
  ASSERT_EQ(line.Words.size(), 1u);
  EXPECT_EQ(line.Words[0].Dos, "word list.txt");
}

}  // namespace
