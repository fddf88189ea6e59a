// The program end to end with today's lists and this host's options: scored and UTF-8 lists
// against the model of list_model.h, the options, and every refusal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/list_model.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program in a scratch folder and judges it from outside: by its exit code, screen
// rows, standard error and the bytes of the files it leaves. Most tests write a list, pack it,
// unpack the result with "/" as the third argument and compare the words with a literal or with
// ModelWords. googletest builds a new fixture for each test, so file names such as list.txt and
// back.txt can be reused between tests. Tests that need an installed dictionary skip themselves
// when it is absent.
class ProgramOptions : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-options"};
  // Copied from scratch, so it must stay declared after it: members are initialised in the order
  // of declaration.
  fs::path dir = scratch.Path;
};

// One line per score form: semicolon, space and tab as separators, a plus sign, leading zeros, a
// negative number, and lines whose score is broken, absent, behind an empty field or followed by
// another field. Only aardvark is not five letters long.
const std::string ScoredList =
    "aardvark;50\r\nabbey;60\r\nabbot 40\r\nabide\t+70\r\nABOUT;0050\r\n"
    "above;5x\r\nabyss\r\nacorn;;99\r\nactor;-5\r\nadapt;50;extra\r\n";

TEST_F(ProgramOptions, PacksAScoredListWithAndWithoutAMinimum) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string words;
  };
  // The minimum is inclusive: -5 keeps ACTOR, whose score is -5. ABOVE, ABYSS, ACORN and ADAPT
  // drop out even then, so a line without a readable score is left out, not counted as 0, which
  // would have passed.
  const std::vector<Case> cases = {
      {"every five-letter word, scores ignored",
       {"list.txt", "words5"},
       "ABBEY\r\nABBOT\r\nABIDE\r\nABOUT\r\nABOVE\r\nABYSS\r\nACORN\r\nACTOR\r\nADAPT\r\n"},
      {"scored 50 or more", {"--min-score=50", "list.txt", "words5"}, "ABBEY\r\nABIDE\r\nABOUT\r\n"},
      {"the option after the names",
       {"list.txt", "words5", "--min-score", "-5"},
       "ABBEY\r\nABBOT\r\nABIDE\r\nABOUT\r\nACTOR\r\n"},
      {"eight letters", {"--min-score=50", "list.txt", "words8"}, "AARDVARK\r\n"},
  };
  WriteBytes(dir / "list.txt", ScoredList);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Finds the packed file's name, the argument after list.txt. This holds only while a case puts
    // at most one argument before the list; "--min-score 50" as two arguments in front would shift
    // it.
    const std::string name = c.arguments[c.arguments[0] == "list.txt" ? 1 : 2];
    ProgramRun pack = RunLexpak(dir, c.arguments);
    ASSERT_EQ(pack.ExitCode, 0) << pack.Row(11);
    // The count is 10 in all four cases, even for words8, which keeps one word: it is the lines
    // read, not the words written.
    EXPECT_EQ(pack.Row(12), "[10]");
    EXPECT_EQ(pack.Row(15), "ASCII to GRIDLEX conversion complete...");
    ProgramRun unpack = RunLexpak(dir, {name, "back.txt", "/"});
    ASSERT_EQ(unpack.ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "back.txt"), c.words);
  }
}

// Packs list with word length n (and the minimum, if any) and unpacks it; the words must be
// the model's.
void PackAgainstModel(const fs::path& dir, const fs::path& list, int n, std::optional<int64_t> minScore) {
  // The digits at the end of the name tell the program the word length, on packing and again on
  // unpacking, so no --length is passed.
  const std::string name = "dict" + std::to_string(n);
  std::vector<std::string> arguments = {list.string(), name};
  if (minScore) arguments.push_back("--min-score=" + std::to_string(*minScore));
  ProgramRun pack = RunLexpak(dir, arguments);
  // A failed ASSERT returns from this helper only; the calling test goes on with its next length
  // or minimum.
  ASSERT_EQ(pack.ExitCode, 0) << list << " " << n << " " << pack.Row(11);
  ProgramRun unpack = RunLexpak(dir, {name, "back.txt", "/"});
  ASSERT_EQ(unpack.ExitCode, 0) << list << " " << n;
  const std::string expected = ModelWords(ReadBytes(list), n, minScore);
  EXPECT_EQ(ReadBytes(dir / "back.txt"), expected) << list << " " << n;
  // Without this, a list with no word of length n would pass with both sides empty and prove
  // nothing.
  EXPECT_NE(expected, "") << list << " " << n;
}

// A list with no score at all is told so whether the pass runs on one core or on all of them:
// the workers read every line's score, and so must the one thread until it has read one.
TEST_F(ProgramOptions, SaysAListHasNoScoreOnOneCoreAsOnAll) {
  std::string list = "\n";
  // Each word is six characters, w10000 to w99999, while out4 asks for four. No line could be kept
  // whatever its score, yet the warning must still speak of the scores of all lines.
  for (int i = 0; i < 300000; ++i) list += "w" + std::to_string(10000 + i % 90000) + "\n";
  WriteBytes(dir / "five.txt", list);
  const std::string warning = "lexpak: warning: no line of five.txt has a score, so --min-score=40 kept nothing";
  // The prefix goes in front of the program's command line; taskset -c 0 ties the run to a single
  // core.
  for (const std::vector<std::string>& prefix : {std::vector<std::string>{}, {"taskset", "-c", "0"}}) {
    SCOPED_TRACE(prefix.empty() ? "all cores" : "one core");
    const ProgramRun run = RunLexpak(dir, {"five.txt", "out4", "--min-score=40", "--quiet"}, prefix);
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_NE(run.Errors.find(warning), std::string::npos) << run.Errors;
  }
}

TEST_F(ProgramOptions, PacksAScoredListMadeFromARealOneAsTheModelDoes) {
  const fs::path american = "/usr/share/dict/american-english";
  if (!fs::exists(american)) GTEST_SKIP() << "wamerican is not installed";
  // Every separator and score form, in lower case and UTF-8 as the list has them, with a
  // byte-order mark in front.
  const char* forms[] = {";", "\t", " ", ";+", ";0", "  "};
  std::ifstream in(american);
  std::string scored = "\xEF\xBB\xBF";
  size_t i = 0;
  for (std::string word; std::getline(in, word); ++i) {
    scored += word + forms[i % 6] + std::to_string(i * 37 % 100) + (i % 3 == 0 ? "\n" : "\r\n");
    // The word comes twice in a row here, scored and then bare, so a minimum may keep the first
    // and must drop the second.
    if (i % 97 == 0) scored += word + "\r\n";  // no score at all
  }
  WriteBytes(dir / "scored.txt", scored);
  for (const int n : {5, 8}) {
    PackAgainstModel(dir, dir / "scored.txt", n, std::nullopt);
    PackAgainstModel(dir, dir / "scored.txt", n, 50);
  }
  // The scores made above run from 0 to 99, so a minimum of -1 drops just the lines that have
  // none.
  PackAgainstModel(dir, dir / "scored.txt", 6, -1);
}

TEST_F(ProgramOptions, PacksTheShippedGermanAndFrenchListsAsTheModelDoes) {
  // Either list is enough for the test to count; it is skipped only when both are absent.
  bool any = false;
  for (const char* list : {"/usr/share/dict/ngerman", "/usr/share/dict/french"}) {
    if (!fs::exists(list)) continue;
    any = true;
    for (const int n : {4, 6, 9}) PackAgainstModel(dir, list, n, std::nullopt);
  }
  if (!any) GTEST_SKIP() << "neither wngerman nor wfrench is installed";
}

TEST_F(ProgramOptions, GivesAUtf8ListBackReadableOnThisHost) {
  const fs::path german = "/usr/share/dict/ngerman";
  if (!fs::exists(german)) GTEST_SKIP() << "wngerman is not installed";
  // The output name holds a UTF-8 letter in front of its digit, so this also checks that such a
  // name reaches the file system unchanged and still yields length 6.
  ProgramRun pack = RunLexpak(dir, {german.string(), "w\xC3\xB6rter6"});
  ASSERT_EQ(pack.ExitCode, 0) << pack.Row(11);
  const std::string cp437 = ModelWords(ReadBytes(german), 6, std::nullopt);
  // Makes sure the words hold at least one capital umlaut; with plain ASCII words --utf8 would
  // change nothing and the cases below could not tell it from the default.
  ASSERT_NE(cp437.find_first_of("\x8E\x99\x9A"), std::string::npos);  // umlauts, one letter each
  std::string lf = cp437;
  for (size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
  struct Case {
    std::vector<std::string> options;
    std::string words;
  };
  // The case with both options must stay last: the back.txt it leaves is the list packed again at
  // the end of the test.
  const std::vector<Case> cases = {
      {{}, cp437},
      {{"--lf"}, lf},
      {{"--utf8"}, ModelCp437ToUtf8(cp437)},
      {{"--utf8", "--lf"}, ModelCp437ToUtf8(lf)},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"w\xC3\xB6rter6", "back.txt", "/"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ProgramRun unpack = RunLexpak(dir, arguments);
    ASSERT_EQ(unpack.ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "back.txt"), c.words) << c.options.size();
  }
  // What was written for this host packs again into the same file.
  ProgramRun again = RunLexpak(dir, {"back.txt", "again6"});
  ASSERT_EQ(again.ExitCode, 0);
  // Equal bytes show that the UTF-8 text with bare line feeds lost nothing on the way back to code
  // page 437.
  EXPECT_EQ(ReadBytes(dir / "again6"), ReadBytes(dir / "w\xC3\xB6rter6"));
}

TEST_F(ProgramOptions, TakesTheWordLengthFromTheOptionWhenItIsGiven) {
  WriteBytes(dir / "list.txt", "bark\r\nbarn\r\napple\r\nangel\r\n");
  ProgramRun pack = RunLexpak(dir, {"--length=5", "list.txt", "WORDS.DAT"});
  ASSERT_EQ(pack.ExitCode, 0) << pack.Row(11);
  // The file opens with a carriage return and the first word in full. Each later word stores only
  // its changed ending: NGEL has four letters, so 5 - 4 = 1 letter of APPLE is kept, giving ANGEL.
  // The four-letter words are left out and the list's order stays, though it is not alphabetical.
  EXPECT_EQ(ReadBytes(dir / "WORDS.DAT"), "\rAPPLE\nNGEL\n");
  ProgramRun digits = RunLexpak(dir, {"list.txt", "w4", "--length", "5"});
  ASSERT_EQ(digits.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "w4"), "\rAPPLE\nNGEL\n");  // the option wins over the digits
  // WORDS.DAT has no digits in its name, so unpacking needs the length from the option too.
  ProgramRun unpack = RunLexpak(dir, {"WORDS.DAT", "out.txt", "/", "--length", "5"});
  ASSERT_EQ(unpack.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "APPLE\r\nANGEL\r\n");
  EXPECT_EQ(unpack.Row(8), "\u250C\u2500 WORDS.DAT  /");  // the screens are as ever
}

TEST_F(ProgramOptions, PacksTheSameWithTheUnpackingSwitches) {
  WriteBytes(dir / "list.txt", "bark\nbarn\r\nbead\n");
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "plain4"}).ExitCode, 0);
  // On packing, --utf8 and --lf are accepted and have no effect, unlike --min-score on unpacking,
  // which is refused.
  ASSERT_EQ(RunLexpak(dir, {"--utf8", "--lf", "list.txt", "switched4"}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "switched4"), ReadBytes(dir / "plain4"));
}

TEST_F(ProgramOptions, PrintsPlainHelpAndTheVersionAndOpensNothing) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"-h"}, {"list.txt", "w5", "--help"}}) {
    ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, 0) << arguments[0];
    ASSERT_FALSE(run.Rows.empty());
    // rfind with position 0 can match only at the start, so this tests the beginning of the row
    // and leaves the rest free to change.
    EXPECT_EQ(run.Rows[0].rfind("lexpak converts", 0), 0u) << arguments[0];
    EXPECT_EQ(run.Errors, "");
  }
  ProgramRun version = RunLexpak(dir, {"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  ASSERT_EQ(version.Rows.size(), 1u);
  EXPECT_EQ(version.Rows[0].rfind("lexpak ", 0), 0u);
  // list.txt was never written, yet the help run that names it ended with 0, and no run left a
  // file behind.
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(ProgramOptions, RefusesABadOptionWithALineOnStandardErrorAndCreatesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  // The message repeats the option as it was typed, with "=" or with a space before the value. The
  // last case shows that an unknown option is refused even when --help comes first.
  const std::vector<Case> cases = {
      {{"list.txt", "new5", "--frobnicate"}, "lexpak: --frobnicate: no such option (lexpak --help lists them)\n"},
      {{"list.txt", "new5", "--min-score"}, "lexpak: --min-score: a value is missing, as in --min-score=5\n"},
      {{"--min-score=abc", "list.txt", "new5"}, "lexpak: --min-score=abc: \"abc\" is not a decimal integer\n"},
      {{"--min-score=5x", "list.txt", "new5"}, "lexpak: --min-score=5x: \"5x\" is not a decimal integer\n"},
      {{"--length=", "list.txt", "new.dat"}, "lexpak: --length=: the value is empty\n"},
      {{"--length=0", "list.txt", "new.dat"}, "lexpak: --length=0: the word length must be from 1 to 32767\n"},
      {{"--length", "40000", "list.txt", "new.dat"},
       "lexpak: --length 40000: the word length must be from 1 to 32767\n"},
      {{"--utf8=yes", "old5", "new.txt", "/"}, "lexpak: --utf8=yes: --utf8 takes no value\n"},
      {{"--lf=no", "old5", "new.txt", "/"}, "lexpak: --lf=no: --lf takes no value\n"},
      {{"--min-score=50", "old5", "new.txt", "/"},
       "lexpak: --min-score: a GRIDLEX file holds no scores; the option is for packing only\n"},
      {{"--help", "--frobnicate"}, "lexpak: --frobnicate: no such option (lexpak --help lists them)\n"},
  };
  WriteBytes(dir / "list.txt", "apple\r\n");
  // A valid packed file of one word, so the unpacking cases have a readable input and the option
  // is what stops them.
  WriteBytes(dir / "old5", "\rAPPLE\n");
  for (const Case& c : cases) {
    ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 255) << c.errors;
    EXPECT_EQ(run.Errors, c.errors);
    EXPECT_TRUE(run.Rows.empty()) << c.errors;  // no screen
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"list.txt", "old5"})) << c.errors;
  }
}

TEST_F(ProgramOptions, TakesArgumentsAfterADoubleDashAsNames) {
  // Without the double dash, --list would be taken for an option, and an unknown one is refused.
  WriteBytes(dir / "--list", "apple\r\n");
  ProgramRun run = RunLexpak(dir, {"--", "--list", "w5"});
  ASSERT_EQ(run.ExitCode, 0) << run.Row(11);
  EXPECT_EQ(ReadBytes(dir / "w5"), "\rAPPLE\n");
}

}  // namespace
