// Words as a grid holds them, end to end: --letters on real lists against a model by Python's
// own Unicode data, --sort whatever the order of the list, --default-score beside
// --min-score, on one file and on a set, and the refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/list_model.h"
#include "testing/program_runner.h"
#include "testing/python_model.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

class ProgramGrid : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-grid"};
  fs::path dir = scratch.Path;
};

// What the Python model says packing list (a path) with --letters and the options keeps, for
// each of the lengths (named as in --lengths): the words, each followed by CR LF, by length.
std::map<int, std::string> LettersModel(const fs::path& dir, const std::string& list, const std::string& lengths,
                                        const std::vector<std::string>& options) {
  std::string command = "python3 '" LEXPAK_SOURCE_DIR "/testing/grid_words_model.py' '" + list + "' " + lengths;
  for (const std::string& option : options) command += " '" + option + "'";
  const std::optional<std::string> printed = ModelOutput(dir, command);
  EXPECT_TRUE(printed) << command;
  std::istringstream lines(printed.value_or(""));
  std::map<int, std::string> words;
  int n = 0;
  for (std::string word; lines >> n >> word;) words[n] += word + "\r\n";
  return words;
}

// The words of a GRIDLEX file, unpacked by the program.
std::string Unpacked(const fs::path& dir, const std::string& name) {
  const ProgramRun run = RunLexpak(dir, {name, "back.txt", "/"});
  EXPECT_EQ(run.ExitCode, 0) << name;
  return ReadBytes(dir / "back.txt");
}

// Packs list with --letters and the options into one file a length and into a set of them,
// and holds every file against the model.
void ExpectLettersAsTheModel(const fs::path& dir, const std::string& list, const std::vector<int>& lengths,
                             const std::vector<std::string>& options) {
  SCOPED_TRACE(list);
  std::string set;
  for (const int n : lengths) set += (set.empty() ? "" : ",") + std::to_string(n);
  std::vector<std::string> setArguments = {list, "set", "--letters", "--lengths=" + set};
  setArguments.insert(setArguments.end(), options.begin(), options.end());
  const ProgramRun setRun = RunLexpak(dir, setArguments);
  ASSERT_EQ(setRun.ExitCode, 0) << setRun.Row(11);
  std::map<int, std::string> model = LettersModel(dir, list, set, options);
  for (const int n : lengths) {
    SCOPED_TRACE(n);
    const std::string name = "one" + std::to_string(n);
    std::vector<std::string> arguments = {"--letters", list, name};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = RunLexpak(dir, arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Row(11);
    EXPECT_EQ(run.Row(12), setRun.Row(12));  // every line counted
    EXPECT_NE(model[n], "");
    EXPECT_EQ(Unpacked(dir, name), model[n]);
    EXPECT_EQ(ReadBytes(dir / ("set" + std::to_string(n))), ReadBytes(dir / name));
  }
}

// wamerican as a scored list of today: scores in every form, entries with none and with one
// that is no score, words joined by hyphens and apostrophes, a byte-order mark.
std::string ScoredList(const fs::path& american) {
  std::ifstream in(american);
  std::string scored = "\xEF\xBB\xBF";
  const char* forms[] = {";", "\t", " ", ";+", ";0", ";x"};
  std::string before;
  size_t i = 0;
  for (std::string word; std::getline(in, word); ++i) {
    const std::string score = std::to_string(i * 37 % 100);
    if (i % 11 == 0) {
      scored += before + "-" + word + ";" + score + "\r\n";
    } else if (i % 13 == 0) {
      scored += before + "'" + word + "\n";  // no score at all
    } else {
      scored += word + forms[i % 6] + score + (i % 3 == 0 ? "\n" : "\r\n");
    }
    before = word;
  }
  return scored;
}

TEST_F(ProgramGrid, ReducesRealListsToLettersAsPythonsUnicodeDataDoes) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  bool any = false;
  // One with its words in the list's order, the other sorted.
  const std::vector<std::string> none, sorted = {"--sort"};
  const struct {
    const char* list;
    std::vector<int> lengths;
    const std::vector<std::string>& options;
  } shipped[] = {{"/usr/share/dict/french", {4, 6, 9}, none}, {"/usr/share/dict/ngerman", {5, 7, 10}, sorted}};
  for (const auto& c : shipped) {
    if (!fs::exists(c.list)) continue;
    any = true;
    ExpectLettersAsTheModel(dir, c.list, c.lengths, c.options);
  }
  const fs::path american = "/usr/share/dict/american-english";
  if (fs::exists(american)) {
    any = true;
    WriteBytes(dir / "scored.txt", ScoredList(american));
    const std::string scored = (dir / "scored.txt").string();
    ExpectLettersAsTheModel(dir, scored, {5, 8, 12}, {});
    ExpectLettersAsTheModel(dir, scored, {6, 13}, {"--min-score=50", "--default-score=60", "--sort"});
    ExpectLettersAsTheModel(dir, scored, {7}, {"--min-score=50", "--default-score=40"});
  }
  if (!any) GTEST_SKIP() << "no word list installed";
}

// The program's own words for a list as one file would keep them, sorted and each once.
std::string SortedModel(const std::string& list, int n) {
  std::istringstream words(ModelWords(list, n, std::nullopt));
  std::set<std::string> each;
  for (std::string word; std::getline(words, word);) each.insert(word + "\n");  // each ends in CR LF
  std::string sorted;
  for (const std::string& word : each) sorted += word;
  return sorted;
}

TEST_F(ProgramGrid, SortsIntoTheSameFileWhateverTheOrderOfTheList) {
  const fs::path words = "/usr/share/dict/words";
  if (!fs::exists(words)) GTEST_SKIP() << "no word list installed";
  std::vector<std::string> lines;
  {
    std::ifstream in(words);
    for (std::string line; std::getline(in, line);) lines.push_back(line + "\r\n");
  }
  std::string sorted;
  for (const std::string& line : lines) sorted += line;
  // Shuffled, and with every tenth line repeated further on in other case.
  std::mt19937 random(27);
  std::shuffle(lines.begin(), lines.end(), random);
  std::string shuffled;
  for (size_t i = 0; i < lines.size(); ++i) {
    shuffled += lines[i];
    if (i % 10 == 0) shuffled += lines[(i * 7919) % lines.size()];
  }
  WriteBytes(dir / "sorted.txt", sorted);
  WriteBytes(dir / "shuffled.txt", shuffled);
  for (const char* list : {"sorted.txt", "shuffled.txt"}) {
    SCOPED_TRACE(list);
    const std::string stem = std::string(list).substr(0, 2);
    ASSERT_EQ(RunLexpak(dir, {"--sort", list, stem + "5"}).ExitCode, 0);
    ASSERT_EQ(RunLexpak(dir, {list, stem + "set", "--lengths=3-9", "--sort"}).ExitCode, 0);
  }
  EXPECT_EQ(ReadBytes(dir / "sh5"), ReadBytes(dir / "so5"));
  EXPECT_EQ(Unpacked(dir, "so5"), SortedModel(shuffled, 5));
  for (int n = 3; n <= 9; ++n) {
    const std::string member = "set" + std::to_string(n);
    EXPECT_EQ(ReadBytes(dir / ("sh" + member)), ReadBytes(dir / ("so" + member))) << n;
  }
  EXPECT_EQ(ReadBytes(dir / "soset5"), ReadBytes(dir / "so5"));
  // From a pipe, the same.
  const std::string command = "cd '" + dir.string() + "' && cat shuffled.txt | '" + LEXPAK_PROGRAM +
                              "' --sort - pipe --lengths=3-9 > /dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int n = 3; n <= 9; ++n) {
    EXPECT_EQ(ReadBytes(dir / ("pipe" + std::to_string(n))), ReadBytes(dir / ("soset" + std::to_string(n)))) << n;
  }
}

TEST_F(ProgramGrid, SortsAndReducesASmallListAsTheRulesSay) {
  WriteBytes(dir / "list.txt",
             "O'Neil;50\r\nX-ray\r\ncr\xC3\xA8me\r\nStra\xC3\x9F"
             "e;60\r\n\xC3\x86r\xC3\xB8\r\nna\xC3\xAFve;50\r\n\xC5\x93uvre\r\nR2D2\r\n\xCE\xB1\xCE\xB2\xCE\xB3\r\n"
             "caf\xC3\xA9\xE2\x84\xA2\r\ncrane;60\r\nbeta\r\nCRANE;40\r\nab\x8Cm\x82\r\n--\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string words;
  };
  const std::vector<Case> cases = {
      {"letters in the list's order", {"--letters", "list.txt", "w5"}, "ONEIL\r\nCREME\r\nNAIVE\r\nCRANE\r\nABIME\r\n"},
      {"letters sorted, the repeat once",
       {"--letters", "--sort", "list.txt", "w5"},
       "ABIME\r\nCRANE\r\nCREME\r\nNAIVE\r\nONEIL\r\n"},
      {"spelled letters count", {"--letters", "list.txt", "w7"}, "STRASSE\r\n"},
      {"four letters", {"--letters", "list.txt", "w4"}, "XRAY\r\nAERO\r\nBETA\r\n"},
      {"sorted without letters",
       {"--sort", "list.txt", "w5"},
       "AB\x8CM\x90\r\nCRANE\r\nCR\x8AME\r\nNA\x8BVE\r\nX-RAY\r\n"},
      {"scored 50 or more", {"--letters", "--min-score=50", "list.txt", "w5"}, "ONEIL\r\nNAIVE\r\nCRANE\r\n"},
      {"no score counts as 55",
       {"--letters", "--min-score=50", "--default-score=55", "list.txt", "w5"},
       "ONEIL\r\nCREME\r\nNAIVE\r\nCRANE\r\nABIME\r\n"},
      {"no score counts as 45",
       {"--letters", "--min-score=50", "--default-score=45", "list.txt", "w5"},
       "ONEIL\r\nNAIVE\r\nCRANE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Row(11);
    EXPECT_EQ(run.Row(12), "[15]");
    EXPECT_EQ(Unpacked(dir, c.arguments.back()), c.words);
  }
}

TEST_F(ProgramGrid, CountsAnEntryWithoutAScoreAsTheDefault) {
  WriteBytes(dir / "list.txt", "apple;70\r\nbread\r\ncider;5x\r\ndaisy;30\r\neagle 50\r\nfable\t\r\n");
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string words;
  };
  const std::vector<Case> cases = {
      {"no default: only the scored", {"--min-score=50"}, "APPLE\r\nEAGLE\r\n"},
      {"a default above the minimum",
       {"--min-score=50", "--default-score=60"},
       "APPLE\r\nBREAD\r\nCIDER\r\nEAGLE\r\nFABLE\r\n"},
      {"a default at the minimum",
       {"--min-score=50", "--default-score", "50"},
       "APPLE\r\nBREAD\r\nCIDER\r\nEAGLE\r\nFABLE\r\n"},
      {"a default below the minimum", {"--min-score=50", "--default-score=-1"}, "APPLE\r\nEAGLE\r\n"},
      {"a default alone changes nothing",
       {"--default-score=0"},
       "APPLE\r\nBREAD\r\nCIDER\r\nDAISY\r\nEAGLE\r\nFABLE\r\n"},
      {"sorted and scored",
       {"--sort", "--min-score=40", "--default-score=40"},
       "APPLE\r\nBREAD\r\nCIDER\r\nEAGLE\r\nFABLE\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"list.txt", "w5"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = RunLexpak(dir, arguments);
    ASSERT_EQ(run.ExitCode, 0) << run.Row(11);
    EXPECT_EQ(Unpacked(dir, "w5"), c.words);
    // A set of one length gives the same file.
    arguments = {"list.txt", "s", "--lengths=5"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(RunLexpak(dir, arguments).ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "s5"), ReadBytes(dir / "w5"));
  }
}

// A byte of code page 437 may give two letters (E1h is SS), so a word's letters may outrun the
// longest line: a set takes such a word as its one-file run does.
TEST_F(ProgramGrid, ASetTakesAWordLongerThanTheLongestLine) {
  WriteBytes(dir / "list.txt", std::string(1500, '\xE1') + "\r\nshort\r\n");
  for (const bool sort : {false, true}) {
    SCOPED_TRACE(sort);
    std::vector<std::string> one = {"--letters", "list.txt", "one3000"};
    std::vector<std::string> set = {"--letters", "list.txt", "set", "--lengths=5,3000"};
    if (sort) one.push_back("--sort"), set.push_back("--sort");
    ASSERT_EQ(RunLexpak(dir, one).ExitCode, 0);
    ASSERT_EQ(RunLexpak(dir, set).ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "one3000"), "\r" + std::string(3000, 'S') + "\n");
    EXPECT_EQ(ReadBytes(dir / "set3000"), ReadBytes(dir / "one3000"));
    EXPECT_EQ(ReadBytes(dir / "set5"), "\rSHORT\n");
  }
}

TEST_F(ProgramGrid, RefusesTheOptionsWhereTheyCannotServe) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const std::vector<Case> cases = {
      {{"--letters", "old5", "new.txt", "/"},
       "lexpak: --letters: a GRIDLEX file holds its words as stored; the option is for packing only\n"},
      {{"old5", "new.txt", "/", "--sort"},
       "lexpak: --sort: a GRIDLEX file is unpacked in its own order; the option is for packing only\n"},
      {{"--default-score=5", "old5", "new.txt", "/"},
       "lexpak: --default-score: a GRIDLEX file holds no scores; the option is for packing only\n"},
      {{"old", "new.txt", "/", "--lengths=5", "--sort"},
       "lexpak: --sort: a GRIDLEX file is unpacked in its own order; the option is for packing only\n"},
      {{"--default-score=5x", "list.txt", "new5"}, "lexpak: --default-score=5x: \"5x\" is not a decimal integer\n"},
      {{"--default-score=", "list.txt", "new5"}, "lexpak: --default-score=: the value is empty\n"},
      {{"list.txt", "new5", "--default-score"},
       "lexpak: --default-score: a value is missing, as in --default-score=5\n"},
      {{"--letters=yes", "list.txt", "new5"},
       "lexpak: --letters=yes: \"yes\" is no language whose letters are known (de, es, sv, fi)\n"},
      {{"--sort=1", "list.txt", "new5"}, "lexpak: --sort=1: --sort takes no value\n"},
  };
  WriteBytes(dir / "list.txt", "apple\r\n");
  WriteBytes(dir / "old5", "\rAPPLE\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(run.Errors, c.errors);
    EXPECT_TRUE(run.Rows.empty());  // no screen
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"list.txt", "old5"}));
  }
}

// Words held past the memory there is fail the run with DOS's number for insufficient memory,
// and leave the old files as they were, with nothing beside them.
TEST_F(ProgramGrid, SortingPastTheMemoryThereIsFailsAndWritesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer takes its own address space";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer takes its own address space";
#endif
#endif
  if (std::system("prlimit --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no prlimit (util-linux)";
  // 40 MB of distinct words of 1000 letters, in 20 MB of address space.
  std::string list;
  list.reserve(40'040'000);
  for (int i = 0; i < 40'000; ++i) {
    std::string word(1000, 'q');
    for (int k = 0, v = i; k < 5; ++k, v /= 10) word[static_cast<size_t>(k)] = static_cast<char>('a' + v % 10);
    list += word + "\r\n";
  }
  WriteBytes(dir / "list.txt", list);
  list.clear();
  list.shrink_to_fit();
  WriteBytes(dir / "w1000", "old\r\n");
  WriteBytes(dir / "s1000", "old\r\n");
  const std::vector<std::vector<std::string>> runs = {{"--sort", "list.txt", "w1000"},
                                                      {"--sort", "list.txt", "s", "--lengths=999-1000"}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.back());
    const ProgramRun run = RunLexpak(dir, arguments, {"prlimit", "--as=20000000"});
    EXPECT_EQ(run.ExitCode, 127) << run.Row(11);
    EXPECT_EQ(run.Row(13), "???  127  ???");
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"list.txt", "s1000", "w1000"}));
    EXPECT_EQ(ReadBytes(dir / "w1000"), "old\r\n");
    EXPECT_EQ(ReadBytes(dir / "s1000"), "old\r\n");
  }
}

}  // namespace
