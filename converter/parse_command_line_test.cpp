#include "converter/parse_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct Case {
  std::string tail;
  int16_t mode;
  std::optional<std::string> input;  // nullopt: no name found, the old value stays
  std::optional<std::string> output;
  std::string filter;
};

// Every row is parsed twice: on empty values, as at program start, and on values left from
// before, which shows what the routine assigns and what it leaves alone.
TEST(ParseCommandLine, TailsGiveTheirRequest) {
  const std::vector<Case> cases = {
      {"", 1, std::nullopt, std::nullopt, ""},
      {"\r", 1, std::nullopt, std::nullopt, ""},
      {"a.txt words5", 1, "A.TXT", "WORDS5", ""},
      {" a.txt words5\r", 1, "A.TXT", "WORDS5", ""},        // as DOS hands it over
      {"a.txt words5\rc:\\x y", 1, "A.TXT", "WORDS5", ""},  // nothing after the carriage return
      {"a\0b c"s, 1, "A", std::nullopt, ""},
      {"words5 out.txt /b", 2, "WORDS5", "OUT.TXT", "B"},
      {"words5 out.txt /", 2, "WORDS5", "OUT.TXT", ""},
      {"words5 out.txt /*", 2, "WORDS5", "OUT.TXT", ""},
      {"words5 out.txt / b", 2, "WORDS5", "OUT.TXT", ""},
      {"words5 out.txt /bc", 2, "WORDS5", "OUT.TXT", "B"},
      {"/b words5 out.txt", 2, "WORDS5", "OUT.TXT", "B"},
      {"words5 /b out.txt", 2, "WORDS5", "OUT.TXT", "B"},
      {"words5/b out.txt", 2, "WORDS5", "OUT.TXT", "B"},
      {"words5 out.txt /5", 2, "WORDS5", "OUT.TXT", "5"},
      {"/", 2, std::nullopt, std::nullopt, ""},
      {"x /? y", 0, "", "", ""},
      {"/?", 0, "", "", ""},
      {"a b/?", 0, "", "", ""},
      {"a b /x/?", 0, "", "", ""},
      {"a b c", 1, "A", "B", ""},
      {"a     b   ", 1, "A", "B", ""},
      {"a", 1, "A", std::nullopt, ""},
      {"a\tb", 1, "A\tB", std::nullopt, ""},
      {"\ta b", 1, "\tA", "B", ""},
      {"\x82t\x87 \x91 /\x94", 2, "\x90T\x80", "\x92", "\x99"},  // accented small letters arrive as capitals
      {"\x92 \x98", 1, "\x92", "\x98", ""},                      // no capital to go to
      {"a b /x /y", 2, "A", "B", "X"},
      {"a /x /y b", 2, "A", "/Y", "X"},
      {"a b /\t", 2, "A", "B", "\t"},
  };
  for (const Case& c : cases) {
    for (const std::string old : {"", "OLD"}) {
      std::string input = old, output = old, filter = "Z";
      auto mode = static_cast<ConvertDirection>(7);
      ParseCommandLine(c.tail, input, output, mode, filter);
      const std::string where = "tail «" + c.tail + "» on «" + old + "»";
      EXPECT_EQ(static_cast<int16_t>(mode), c.mode) << where;
      EXPECT_EQ(input, c.input.value_or(old)) << where;
      EXPECT_EQ(output, c.output.value_or(old)) << where;
      EXPECT_EQ(filter, c.filter) << where;
    }
  }
}

}  // namespace
