/*
 * Checks the option reader, the direction check and the help text through their public functions.
 * Most tests are tables: a row holds a label, the arguments and the expected outcome, and one loop
 * runs them all, with the label attached to a failure. Refusals are first turned into a single
 * line by AsRead and then mostly compared in full, so a change of wording in the reader has to be
 * made here as well. Accepted lines are compared through the names left over and the fields of the
 * record.
 */
#include "host/host_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The expected options are a whole record, so a row states just what differs from the defaults and
// also checks that the compared fields it doesn't mention stay at theirs.
struct OptionsCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::string> names;
  HostOptions options;
};

// Builds an expected record from the defaults plus a few assignments. It takes a plain function
// pointer, so the lambdas passed to it can't capture anything.
HostOptions With(void (*set)(HostOptions&)) {
  HostOptions options;
  set(options);
  return options;
}

TEST(ReadHostOptions, TakesOptionsAnywhereAndLeavesTheDosLineInOrder) {
  const std::vector<OptionsCase> cases = {
      {"no options", {"list.txt", "words5"}, {"list.txt", "words5"}, {}},
      {"the DOS option is a name here", {"words5", "out.txt", "/b"}, {"words5", "out.txt", "/b"}, {}},
      {"/? stays for the usage screen", {"/?"}, {"/?"}, {}},
      {"a minimum score with =", {"--min-score=50", "l", "w5"}, {"l", "w5"}, With([](HostOptions& o) {
         // The names on both sides of an option close up in their original order, since options
         // are removed from the line and nothing is put in their place.
         o.MinScore = 50;
       })},
      {"a minimum score as the next argument, after the names",
       {"l", "w5", "--min-score", "-5"},
       {"l", "w5"},
       With([](HostOptions& o) { o.MinScore = -5; })},
      {"a plus sign and leading zeros", {"--min-score=+0050"}, {}, With([](HostOptions& o) { o.MinScore = 50; })},
      {"a score past any nine digits", {"--min-score=99999999999999999999999"}, {}, With([](HostOptions& o) {
         // Twenty-three nines are held at the reader's bound of ten billion; without that bound
         // the number would overflow int64_t.
         o.MinScore = 10'000'000'000;
       })},
      {"a length between the names",
       {"w.dat", "--length", "5", "out.txt", "/"},
       {"w.dat", "out.txt", "/"},
       With([](HostOptions& o) { o.Length = 5; })},
      {"the longest length", {"--length=32767"}, {}, With([](HostOptions& o) { o.Length = 32767; })},
      {"the two unpacking switches", {"--utf8", "w5", "--lf", "o"}, {"w5", "o"}, With([](HostOptions& o) {
         o.Utf8 = o.Lf = true;
       })},
      {"a switch leaves the next argument a name", {"--utf8", "5"}, {"5"}, With([](HostOptions& o) { o.Utf8 = true; })},
      {"the last of a repeated option counts", {"--length=4", "--length=6"}, {}, With([](HostOptions& o) {
         // The second value is assigned over the first, with no refusal for the repeat.
         o.Length = 6;
       })},
      {"help", {"--help"}, {}, With([](HostOptions& o) { o.Help = true; })},
      {"-h is help", {"-h"}, {}, With([](HostOptions& o) { o.Help = true; })},
      {"help among names", {"--help", "x"}, {"x"}, With([](HostOptions& o) { o.Help = true; })},
      {"version", {"--version"}, {}, With([](HostOptions& o) { o.Version = true; })},
      {"-- ends the options", {"--lf", "--", "--utf8", "-h", "--x"}, {"--utf8", "-h", "--x"}, With([](HostOptions& o) {
         // "--x" would be refused as unknown before the "--"; after it, it is a name like the
         // others, and "--utf8" leaves Utf8 false. The "--" itself is not passed on.
         o.Lf = true;
       })},
      {"a lone dash and single-dash words are names", {"-", "-x"}, {"-", "-x"}, {}},
      {"quiet", {"--quiet", "w5"}, {"w5"}, With([](HostOptions& o) { o.Quiet = true; })},
      {"-q is quiet", {"-q"}, {}, With([](HostOptions& o) { o.Quiet = true; })},
      {"report", {"--report", "w5"}, {"w5"}, With([](HostOptions& o) { o.Report = true; })},
      {"-q after -- is a name", {"--", "-q"}, {"-q"}, {}},
      {"the grid's options", {"--letters", "l", "--sort", "w5"}, {"l", "w5"}, With([](HostOptions& o) {
         o.Letters = o.Sort = true;
       })},
      {"a default score as the next argument", {"--default-score", "-7", "--min-score=0"}, {}, With([](HostOptions& o) {
         // "-7" starts with a dash but is taken as the value, because the option has no "=" and
         // expects one.
         o.DefaultScore = -7;
         o.MinScore = 0;
       })},
      {"lists in layers, in the order given, and exclusion lists",
       {"mine.txt", "--add=base.txt", "W", "--exclude", "never.txt", "--add", "-", "--exclude=x"},
       {"mine.txt", "W"},
       With([](HostOptions& o) {
         // Both ways of giving a value are mixed here. The order matters for the added lists, as
         // the first one that gives a word decides it, so the vectors are compared in order.
         o.Added = {"base.txt", "-"};
         o.Excluded = {"never.txt", "x"};
       })},
      {"phrases, and the letters of a language", {"--phrases", "--letters=de", "l"}, {"l"}, With([](HostOptions& o) {
         o.Phrases = o.Letters = true;
         // The language is kept as the text that was typed, beside the Letters switch, which is
         // set with or without a language.
         o.LettersLanguage = "de";
       })},
      {"a language only after =: --letters de is a name", {"--letters", "de"}, {"de"}, With([](HostOptions& o) {
         // LettersLanguage stays empty and "de" ends up among the names, because --letters is
         // listed as a flag and doesn't take the next argument.
         o.Letters = true;
       })},
  };
  for (const OptionsCase& c : cases) {
    // Adds the row's label to any failure below; otherwise a failure in a loop wouldn't show which
    // row it came from.
    SCOPED_TRACE(c.what);
    const HostArguments read = ReadHostOptions(c.arguments);
    EXPECT_FALSE(read.Refusal.Refused());
    EXPECT_EQ(read.Names, c.names);
    // The fields are compared one at a time because HostOptions has no comparison of its own. A
    // new field needs a line here before the table can check it.
    EXPECT_EQ(read.Options.Help, c.options.Help);
    EXPECT_EQ(read.Options.Version, c.options.Version);
    EXPECT_EQ(read.Options.MinScore, c.options.MinScore);
    EXPECT_EQ(read.Options.Length, c.options.Length);
    EXPECT_EQ(read.Options.Utf8, c.options.Utf8);
    EXPECT_EQ(read.Options.Lf, c.options.Lf);
    EXPECT_EQ(read.Options.Quiet, c.options.Quiet);
    EXPECT_EQ(read.Options.Letters, c.options.Letters);
    EXPECT_EQ(read.Options.Sort, c.options.Sort);
    EXPECT_EQ(read.Options.DefaultScore, c.options.DefaultScore);
    EXPECT_EQ(read.Options.Added, c.options.Added);
    EXPECT_EQ(read.Options.Excluded, c.options.Excluded);
    EXPECT_EQ(read.Options.Phrases, c.options.Phrases);
    EXPECT_EQ(read.Options.LettersLanguage, c.options.LettersLanguage);
  }
}

// The refusal as the line on standard error reads it, its name and why.
std::string AsRead(const OptionRefusal& refusal) {
  // Gives an empty text when nothing is refused, so the same comparison covers both outcomes: a
  // refusal that fails to appear shows up as "" against the expected line.
  return refusal.Refused() ? "lexpak: " + refusal.Argument + ": " + refusal.Why : "";
}

// The refusal is the complete expected line, with the argument as it was typed in front of the
// reason.
struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;
  std::string refusal;
};

TEST(ReadHostOptions, RefusesWithOneLineThatNamesTheArgumentAndSaysWhy) {
  // An option whose value is the next argument appears with both parts. For "--length" followed by
  // an empty argument that is the option, a blank and nothing more, hence the blank before the
  // colon. "--length=" and "--length" with an empty argument give the same reason, while
  // "--min-score" at the end of the line has no value at all and gets another.
  const std::vector<RefusalCase> cases = {
      {"an unknown option",
       {"l", "--frobnicate", "w5"},
       "lexpak: --frobnicate: no such option (lexpak --help lists them)"},
      {"an unknown option with a value",
       {"--colour=red"},
       "lexpak: --colour=red: no such option (lexpak --help lists them)"},
      {"a value missing at the end",
       {"l", "w5", "--min-score"},
       "lexpak: --min-score: a value is missing, as in --min-score=5"},
      {"an empty value", {"--length="}, "lexpak: --length=: the value is empty"},
      {"an empty next argument", {"--length", ""}, "lexpak: --length : the value is empty"},
      {"letters", {"--min-score=abc"}, "lexpak: --min-score=abc: \"abc\" is not a decimal integer"},
      {"a number with more after it", {"--min-score=5x"}, "lexpak: --min-score=5x: \"5x\" is not a decimal integer"},
      {"a sign alone", {"--min-score=-"}, "lexpak: --min-score=-: \"-\" is not a decimal integer"},
      {"blanks around digits", {"--length= 5"}, "lexpak: --length= 5: \" 5\" is not a decimal integer"},
      {"an option taken as the value",
       {"--length", "--lf"},
       "lexpak: --length --lf: \"--lf\" is not a decimal integer"},
      {"length 0", {"--length=0"}, "lexpak: --length=0: the word length must be from 1 to 32767"},
      {"length below 0", {"--length", "-5"}, "lexpak: --length -5: the word length must be from 1 to 32767"},
      {"length past 32767", {"--length=32768"}, "lexpak: --length=32768: the word length must be from 1 to 32767"},
      {"a value to --utf8", {"--utf8=yes"}, "lexpak: --utf8=yes: --utf8 takes no value"},
      {"an empty value to --lf", {"--lf="}, "lexpak: --lf=: --lf takes no value"},
      {"the first refusal counts", {"--x", "--length=0"}, "lexpak: --x: no such option (lexpak --help lists them)"},
      {"a language not known",
       {"--letters=fr"},
       "lexpak: --letters=fr: \"fr\" is no language whose letters are known (de, es, sv, fi)"},
      {"an added list missing", {"l", "w5", "--add"}, "lexpak: --add: a value is missing, as in --add=words.txt"},
      {"an empty exclusion list name", {"--exclude="}, "lexpak: --exclude=: the value is empty"},
      {"a value to --phrases", {"--phrases=1"}, "lexpak: --phrases=1: --phrases takes no value"},
      {"a sixteenth added list",
       {"--add=1", "--add=2", "--add=3", "--add=4", "--add=5", "--add=6", "--add=7", "--add=8", "--add=9", "--add=10",
        "--add=11", "--add=12", "--add=13", "--add=14", "--add=15", "--add=16"},
       "lexpak: --add=16: --add may be given at most 15 times"},
  };
  // Only the refusal is checked in these rows; names and options read before it are not looked at.
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(AsRead(ReadHostOptions(c.arguments).Refusal), c.refusal);
  }
}

// An empty lengths vector does not mean that no length is expected. It marks the rows whose result
// is 1 to 64, to save writing out all the numbers.
struct LengthsCase {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<int16_t> lengths;
};

TEST(ReadHostOptions, ReadsASetOfLengthsAscendingAndEachOnce) {
  // The rows with 64 lengths sit exactly at the limit. In "1-60,57-64" the numbers 57 to 60 come
  // twice, so 68 are named but 64 counted, which shows that repeats don't use up the limit.
  const std::vector<LengthsCase> cases = {
      {"a range", {"--lengths=3-15"}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {"one length", {"--lengths=4"}, {4}},
      {"a range of one", {"--lengths=4-4"}, {4}},
      {"items and ranges", {"--lengths=3,5,7-9"}, {3, 5, 7, 8, 9}},
      {"order does not matter", {"--lengths=4,3"}, {3, 4}},
      {"a length named twice counts once", {"--lengths=5,3-6,5"}, {3, 4, 5, 6}},
      {"leading zeros", {"--lengths=03"}, {3}},
      {"as the next argument", {"l", "--lengths", "2-3", "w"}, {2, 3}},
      {"the extremes", {"--lengths=1,32767"}, {1, 32767}},
      {"64 lengths", {"--lengths=1-64"}, {}},
      {"64 lengths with repeats", {"--lengths=1-60,57-64"}, {}},
      {"the last given counts", {"--lengths=3", "--lengths=5"}, {5}},
  };
  for (const LengthsCase& c : cases) {
    SCOPED_TRACE(c.what);
    const HostArguments read = ReadHostOptions(c.arguments);
    EXPECT_FALSE(read.Refusal.Refused());
    if (c.lengths.empty()) {
      // With the lengths ascending and without repeats, 64 of them that start at 1 and end at 64
      // can only be 1 to 64.
      EXPECT_EQ(read.Options.Lengths.size(), 64u);
      EXPECT_EQ(read.Options.Lengths.front(), 1);
      EXPECT_EQ(read.Options.Lengths.back(), 64);
    } else {
      EXPECT_EQ(read.Options.Lengths, c.lengths);
    }
    // A set must leave the single length at 0, its value for not given, even when the set holds
    // just one length.
    EXPECT_EQ(read.Options.Length, 0);
  }
}

TEST(ReadHostOptions, RefusesASetOfLengthsWithOneLineThatNamesTheArgument) {
  // The rows follow the order of the checks in the reader: missing or empty value, form of the
  // items, range, direction of a range, count. In "100-163,7" the first item gives 163 - 100 + 1 =
  // 64 lengths and is still accepted; the 7 is the sixty-fifth. In the last two rows the line
  // names --lengths whichever option came first.
  const std::vector<RefusalCase> cases = {
      {"no value", {"--lengths"}, "lexpak: --lengths: a value is missing, as in --lengths=3-15"},
      {"an empty list", {"--lengths="}, "lexpak: --lengths=: the value is empty"},
      {"an empty item",
       {"--lengths=3,,5"},
       "lexpak: --lengths=3,,5: an item of the list is empty (the form is 3-15 or 3,5,7-9)"},
      {"a trailing comma",
       {"--lengths=3,"},
       "lexpak: --lengths=3,: an item of the list is empty (the form is 3-15 or 3,5,7-9)"},
      {"a non-digit",
       {"--lengths=3-x"},
       "lexpak: --lengths=3-x: \"3-x\" is not a length or a range of lengths such as 3-15"},
      {"a sign", {"--lengths=+3"}, "lexpak: --lengths=+3: \"+3\" is not a length or a range of lengths such as 3-15"},
      {"an open range",
       {"--lengths", "3-"},
       "lexpak: --lengths 3-: \"3-\" is not a length or a range of lengths such as 3-15"},
      {"two dashes",
       {"--lengths=3-5-7"},
       "lexpak: --lengths=3-5-7: \"3-5-7\" is not a length or a range of lengths such as 3-15"},
      {"a blank",
       {"--lengths=3, 5"},
       "lexpak: --lengths=3, 5: \" 5\" is not a length or a range of lengths such as 3-15"},
      {"0", {"--lengths=0-3"}, "lexpak: --lengths=0-3: a word length must be from 1 to 32767"},
      {"past 32767", {"--lengths=32768"}, "lexpak: --lengths=32768: a word length must be from 1 to 32767"},
      {"far past 32767",
       {"--lengths=99999999999999999999"},
       "lexpak: --lengths=99999999999999999999: a word length must be from 1 to 32767"},
      {"a range that ends below its start",
       {"--lengths=9-7"},
       "lexpak: --lengths=9-7: the range \"9-7\" ends below its start"},
      {"65 lengths", {"--lengths=1-65"}, "lexpak: --lengths=1-65: a set holds at most 64 lengths"},
      {"65 lengths in items", {"--lengths=100-163,7"}, "lexpak: --lengths=100-163,7: a set holds at most 64 lengths"},
      {"with --length after",
       {"--lengths=3-5", "--length=4"},
       "lexpak: --lengths=3-5: --lengths and --length cannot be given together"},
      {"with --length before",
       {"--length", "4", "l", "--lengths", "3"},
       "lexpak: --lengths 3: --lengths and --length cannot be given together"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The conflict with --length is found after all arguments are read, and it arrives in the same
    // Refusal as the others, so these rows need no handling of their own.
    EXPECT_EQ(AsRead(ReadHostOptions(c.arguments).Refusal), c.refusal);
  }
}

TEST(RefuseForDirection, RefusesAMinimumScoreOnlyWhenUnpacking) {
  HostOptions options;
  options.MinScore = 5;
  // The same record passes for packing and is refused for unpacking, so the outcome depends on the
  // direction alone.
  EXPECT_EQ(AsRead(RefuseForDirection(options, false)), "");
  EXPECT_EQ(AsRead(RefuseForDirection(options, true)),
            "lexpak: --min-score: a GRIDLEX file holds no scores; the option is for packing only");
  // Cleared so that the records below have one packing option each. Left in place, the score would
  // be refused first and hide whether the other options are refused at all.
  options.MinScore.reset();
  // The plus sign turns each lambda into a function pointer. Without it every lambda has its own
  // type, and the braced list would have no common element type for the loop.
  for (void (*set)(HostOptions&) :
       {+[](HostOptions& o) { o.Letters = true; }, +[](HostOptions& o) { o.Sort = true; },
        +[](HostOptions& o) { o.DefaultScore = 5; }, +[](HostOptions& o) { o.Added = {"more.txt"}; },
        +[](HostOptions& o) { o.Excluded = {"never.txt"}; }, +[](HostOptions& o) { o.Phrases = true; }}) {
    // A fresh copy for each option, so that one setting doesn't carry over into the next round.
    HostOptions packing = options;
    set(packing);
    EXPECT_EQ(AsRead(RefuseForDirection(packing, false)), "");
    // Checks just that there is some refusal; the wording for these options is not pinned down
    // here.
    EXPECT_NE(AsRead(RefuseForDirection(packing, true)), "");
  }
  // These three are accepted in both directions: RefuseForDirection doesn't look at them, so the
  // UTF-8 and line-end switches cause no refusal when packing.
  options.Utf8 = options.Lf = true;
  options.Length = 5;
  EXPECT_EQ(AsRead(RefuseForDirection(options, true)), "");
  EXPECT_EQ(AsRead(RefuseForDirection(options, false)), "");
}

TEST(HelpText, HasALineForEveryOptionAndTheExitStatus) {
  const std::string help = HelpText();
  // The line feed and two blanks tie a text to the start of an option's entry, so a mention inside
  // another description doesn't count. The blank at the end keeps similar names apart: "--letters
  // " is not satisfied by "--letters=LANG".
  for (const char* line : {"\n  --min-score=N ",
                           "\n  --length=N ",
                           "\n  --lengths=LIST ",
                           "\n  --utf8 ",
                           "\n  --lf ",
                           "\n  --letters ",
                           "\n  --letters=LANG",
                           "\n  --add=LIST",
                           "\n  --exclude=LIST",
                           "\n  --phrases ",
                           "\n  --match=PATTERN",
                           "\n  --anagram=LETTERS",
                           "\n  --sort ",
                           "\n  --default-score=N",
                           "\n  --quiet, -q ",
                           "\n  --report ",
                           "\n  --help, -h ",
                           "\n  --version ",
                           "/?",
                           "Exit status:"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(help.back(), '\n');
  std::istringstream lines(help);
  // The options' lines fit a terminal of 80 columns.
  for (std::string line; std::getline(lines, line);) {
    // Picks the option lines and their deeply indented continuations. Calling rfind with position
    // 0 tests for a prefix, as it can match nowhere else.
    if (line.rfind("  -", 0) == 0 || line.rfind("                 ", 0) == 0) {
      EXPECT_LE(line.size(), 79u) << line;
    }
  }
  // The version number is left out of the comparison, because the build may set it.
  EXPECT_EQ(VersionLine().rfind("lexpak ", 0), 0u);
}

// An 80-column terminal shows every line whole, without wrapping it mid-word.
TEST(HelpText, FitsSeventyNineColumns) {
  const std::string help = HelpText();
  size_t start = 0;
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    // This has to stop the test rather than just record a failure. With no line feed found, end is
    // npos, end + 1 wraps to 0, and the loop would start over without end. It also makes sure that
    // the text ends in a line feed.
    ASSERT_NE(end, std::string::npos);
    // The line feed at end is not counted, so the limit applies to the visible characters.
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
