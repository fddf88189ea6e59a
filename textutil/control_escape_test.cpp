/*
 * Compares EscapeControls with a table of texts and their exact results; a mismatch prints the
 * description of its case.
 */
#include "textutil/control_escape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(EscapeControls, WritesEveryControlCharacterAsAnEscapeAndNothingElse) {
  struct Case {
    const char* what;
    std::string text;
    std::string escaped;
  };
  // The zero byte case gives its length, 6, since a string made from the literal alone would stop
  // at the 0; its literal is split because \x07c would be read as one hex escape.
  const std::vector<Case> cases = {
      {"a plain name", "lists/w5", "lists/w5"},
      {"a line feed that would forge a line", "nosuch/x\nlexpak: everything: fine",
       "nosuch/x\\nlexpak: everything: fine"},
      {"a tab and a carriage return", "a\tb\rc", "a\\tb\\rc"},
      {"an escape that would move the cursor", "w\x1b[2J5", "w\\x1b[2J5"},
      {"a zero byte, a bell and the delete character",
       std::string("a\0b\x07"
                   "c\x7f",
                   6),
       "a\\x00b\\x07c\\x7f"},
      {"backslashes of a Windows path stay", "C:\\LISTS\\W5", "C:\\LISTS\\W5"},
      {"bytes of 80h and more stay (UTF-8, code page 437)", "caf\xc3\xa9\x82", "caf\xc3\xa9\x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeControls(c.text), c.escaped) << c.what;
}
