// Several lists in layers, exclusion lists, phrases and the letters of a grid's language, run
// through the built program and held against the Python model (testing/layers_model.py),
// which reads the lines apart from the program's rules: the words of every output and the
// report's classes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/python_model.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

class ProgramLayers : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-layers"};
  fs::path dir = scratch.Path;
};

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

struct Outcome {
  std::map<int, std::string> Words;  // by length: each word's hex, a line each
  std::string Report;                // the classes, as --report prints them
};

// The model's words and classes for the lists (the first, then the added ones) and options.
Outcome Model(const fs::path& dir, const std::string& lengths, const std::vector<std::string>& options,
              const std::vector<std::string>& lists) {
  std::string command =
      "cd '" + dir.string() + "' && python3 '" LEXPAK_SOURCE_DIR "/testing/layers_model.py' " + lengths;
  for (const std::string& option : options) command += " '" + option + "'";
  for (const std::string& list : lists) command += " '" + list + "'";
  const std::optional<std::string> printed = ModelOutput(dir, command);
  EXPECT_TRUE(printed) << command;
  std::istringstream lines(printed.value_or(""));
  Outcome model;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(':') != std::string::npos) {
      model.Report += line + "\n";
      continue;
    }
    const size_t blank = line.find(' ');
    model.Words[std::stoi(line.substr(0, blank))] += line.substr(blank + 1) + "\n";
  }
  return model;
}

// The program's words and classes for a set of the lengths.
Outcome Program(const fs::path& dir, const std::vector<int>& lengths, const std::vector<std::string>& options,
                const std::vector<std::string>& lists) {
  std::string set;
  for (const int n : lengths) set += (set.empty() ? "" : ",") + std::to_string(n);
  std::vector<std::string> arguments = {lists.front(), "out", "--lengths=" + set, "--report", "--quiet"};
  for (size_t i = 1; i < lists.size(); ++i) arguments.push_back("--add=" + lists[i]);
  arguments.insert(arguments.end(), options.begin(), options.end());
  const ProgramRun run = RunLexpak(dir, arguments);
  EXPECT_EQ(run.ExitCode, 0) << run.Errors;
  Outcome program;
  std::istringstream report(run.Errors);
  for (std::string line; std::getline(report, line);) {
    // The classes, not the outputs' lines nor the warnings.
    if (line.rfind("lexpak:", 0) != 0 && line.rfind("out", 0) != 0) program.Report += line + "\n";
  }
  for (const int n : lengths) {
    const ProgramRun back = RunLexpak(dir, {"out" + std::to_string(n), "back.txt", "/", "--lf"});
    EXPECT_EQ(back.ExitCode, 0);
    std::istringstream words(ReadBytes(dir / "back.txt"));
    for (std::string word; std::getline(words, word);) program.Words[n] += Hex(word) + "\n";
  }
  return program;
}

// Lines of every kind a maker's lists hold, drawn from a small vocabulary so that the lists
// share words: scores in each form, phrases with blanks and a no-break space, UTF-8 accents
// composed and decomposed, code page 437 bytes, punctuation, blank lines.
std::string MakerList(std::mt19937& random, size_t lines) {
  const std::vector<std::string> words = {"cat",
                                          "dog",
                                          "O'Neil",
                                          "m\xC3\xBCller",
                                          "mu\xCC\x88ller",
                                          "a\xC3\xB1o",
                                          "an\xCC\x83o",
                                          "sm\xC3\xB6rg\xC3\xA5sbord",
                                          "ice cream",
                                          "new  york",
                                          "rock and roll",
                                          "caf\x82",
                                          "zebra",
                                          "\xC3\xA9t\xC3\xA9",
                                          "ice\xC2\xA0"
                                          "cream",
                                          "x1",
                                          "BADWORD",
                                          "badword",
                                          "tab\tword",
                                          "",
                                          "  lone  "};
  const std::vector<std::string> scores = {";10", ";50", ";70", "\t60", " 55", ";x", "", ";50 comment", ";-5"};
  std::string list;
  for (size_t i = 0; i < lines; ++i) {
    list += words[random() % words.size()] + scores[random() % scores.size()] + (random() % 3 ? "\r\n" : "\n");
  }
  return list;
}

TEST_F(ProgramLayers, ListsInLayersKeepWhatTheModelKeeps) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  std::mt19937 random(36);
  WriteBytes(dir / "mine.txt", MakerList(random, 300));
  WriteBytes(dir / "base.txt", MakerList(random, 600));
  WriteBytes(dir / "more.txt", MakerList(random, 400));
  WriteBytes(dir / "never.txt", "zebra\r\nO'Neil;90\nrock and roll\n\xEF\xBB\xBF");
  const std::vector<int> lengths = {3, 4, 5, 6, 7, 8, 9, 11};
  const std::string set = "3,4,5,6,7,8,9,11";
  const std::vector<std::string> three = {"mine.txt", "base.txt", "more.txt"};
  const struct {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> lists;
  } cases[] = {
      {"three lists, a minimum score", {"--min-score=50"}, three},
      {"three lists, a default score", {"--min-score=50", "--default-score=60"}, three},
      {"three lists and an exclusion list", {"--min-score=50", "--exclude=never.txt"}, three},
      {"letters, an exclusion list", {"--letters", "--exclude=never.txt", "--min-score=50"}, three},
      {"phrases and German letters", {"--phrases", "--letters=de", "--min-score=50"}, three},
      {"phrases alone, two lists", {"--phrases"}, {"mine.txt", "base.txt"}},
      {"Spanish letters, one list, in order", {"--letters=es"}, {"base.txt"}},
      {"Swedish letters, phrases, sorted", {"--letters=sv", "--phrases", "--sort"}, {"base.txt"}},
      {"an exclusion list alone, in order", {"--exclude=never.txt"}, {"base.txt"}},
      {"an exclusion list, sorted, with letters", {"--exclude=never.txt", "--sort", "--letters"}, {"base.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome model = Model(dir, set, c.options, c.lists);
    Outcome program = Program(dir, lengths, c.options, c.lists);
    EXPECT_EQ(program.Report, model.Report);
    for (const int n : lengths) EXPECT_EQ(program.Words[n], model.Words[n]) << n << " letters";
  }
}

// Debian's German, Spanish and Swedish lists, each packed in the letters of its language (the
// Swedish one converted from Latin-1 first), and three thirds of the German one in layers with
// phrases: every file as the model has it.
TEST_F(ProgramLayers, RealListsInTheirLanguagesAsTheModelHasThem) {
  if (!HavePython()) GTEST_SKIP() << "no python3 to run the model";
  const struct {
    const char* path;
    const char* language;
    bool latin1;
  } lists[] = {{"/usr/share/dict/ngerman", "de", false},
               {"/usr/share/dict/spanish", "es", false},
               {"/usr/share/dict/swedish", "sv", true}};
  const std::vector<int> lengths = {4, 5, 6, 7, 8, 9, 10, 12};
  const std::string set = "4,5,6,7,8,9,10,12";
  bool any = false;
  for (const auto& list : lists) {
    if (!fs::exists(list.path)) continue;
    any = true;
    SCOPED_TRACE(list.path);
    const std::string convert = list.latin1 ? "iconv -f ISO-8859-1 -t UTF-8 " : "cat ";
    ASSERT_EQ(std::system((convert + "'" + list.path + "' > '" + (dir / "real.txt").string() + "'").c_str()), 0);
    const std::vector<std::string> options = {"--letters=" + std::string(list.language), "--sort"};
    Outcome model = Model(dir, set, options, {"real.txt"});
    Outcome program = Program(dir, lengths, options, {"real.txt"});
    EXPECT_EQ(program.Report, model.Report);
    for (const int n : lengths) EXPECT_EQ(program.Words[n], model.Words[n]) << n << " letters";
  }
  if (fs::exists("/usr/share/dict/ngerman")) {
    // Thirds of the German list in layers, the last first.
    const std::string all = ReadBytes("/usr/share/dict/ngerman");
    const size_t third = all.find('\n', all.size() / 3) + 1;
    const size_t twoThirds = all.find('\n', 2 * all.size() / 3) + 1;
    WriteBytes(dir / "a.txt", all.substr(0, twoThirds));
    WriteBytes(dir / "b.txt", all.substr(third));
    WriteBytes(dir / "c.txt", all.substr(0, third));
    const std::vector<std::string> options = {"--letters=de", "--phrases", "--exclude=c.txt"};
    Outcome model = Model(dir, set, options, {"b.txt", "a.txt"});
    Outcome program = Program(dir, lengths, options, {"b.txt", "a.txt"});
    EXPECT_EQ(program.Report, model.Report);
    for (const int n : lengths) EXPECT_EQ(program.Words[n], model.Words[n]) << n << " letters";
  }
  if (!any) GTEST_SKIP() << "none of wngerman, wspanish, wswedish is installed";
}

// The first list that gives a word decides it, both ways, and a line of that list that fails
// its score does not stop a later line of the same list from keeping it.
TEST_F(ProgramLayers, TheFirstListThatGivesAWordDecidesIt) {
  WriteBytes(dir / "mine.txt", "badword;0\nnewword;60\nretry;10\nretry;80\n");
  WriteBytes(dir / "base.txt", "badword;60\nnewword;20\nonlyhere;70\nretry;90\nlowbase;10\n");
  WriteBytes(dir / "later.txt", "lowbase;90\n");
  const ProgramRun run = RunLexpak(dir, {"mine.txt", "w", "--add=base.txt", "--add", "later.txt", "--lengths=5-8",
                                         "--min-score=50", "--report", "--quiet"});
  ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  std::string kept;
  for (const int n : {5, 6, 7, 8}) {
    RunLexpak(dir, {"w" + std::to_string(n), "back.txt", "/", "--lf"});
    kept += ReadBytes(dir / "back.txt");
  }
  EXPECT_EQ(kept, "RETRY\nNEWWORD\nONLYHERE\n");
  EXPECT_NE(run.Errors.find("lines read: 10\nkept: 3\nrepeated: 0\ngiven by an earlier list: 3\nexcluded: 0\n"),
            std::string::npos)
      << run.Errors;
}

// Every list and exclusion list is opened before any output is made: one that is missing fails
// the run as the first list would, and every old output stays as it was.
TEST_F(ProgramLayers, AMissingListFailsTheRunAndKeepsEveryOldOutput) {
  WriteBytes(dir / "mine.txt", "cat\ndog\n");
  WriteBytes(dir / "w3", "OLD");
  for (const char* option : {"--add=gone.txt", "--exclude=gone.txt"}) {
    SCOPED_TRACE(option);
    const ProgramRun run = RunLexpak(dir, {"mine.txt", "w", "--lengths=3", option, "--quiet"});
    EXPECT_EQ(run.ExitCode, 53);
    EXPECT_EQ(run.Errors, "lexpak: gone.txt: no such file or directory\n");
    EXPECT_EQ(ReadBytes(dir / "w3"), "OLD");
  }
}

struct RefusalCase {
  const char* what;
  std::vector<std::string> arguments;
  int exitCode;
  std::string errors;
};

TEST_F(ProgramLayers, RefusesTheListsItCannotRead) {
  WriteBytes(dir / "mine.txt", "cat\n");
  WriteBytes(dir / "w3",
             "\x0A"
             "CAT\x0A");
  fs::create_hard_link(dir / "mine.txt", dir / "same.txt");
  const std::vector<RefusalCase> cases = {
      {"a list added twice",
       {"mine.txt", "new3", "--add=same.txt"},
       255,
       "lexpak: same.txt: the two names are the same file\n"},
      {"an exclusion list that is a list",
       {"mine.txt", "new3", "--exclude=mine.txt"},
       255,
       "lexpak: mine.txt: the two names are the same file\n"},
      {"standard input twice", {"-", "new3", "--add=-"}, 255, "lexpak: -: the two names are the same file\n"},
      {"an added list that is the output",
       {"mine.txt", "w3", "--add=w3"},
       255,
       "lexpak: w3: the two names are the same file\n"},
      {"an added list when unpacking",
       {"w3", "back.txt", "/", "--add=mine.txt"},
       255,
       "lexpak: --add: a GRIDLEX file is unpacked alone; the option adds lists when packing\n"},
      {"an exclusion list when unpacking",
       {"w3", "back.txt", "/", "--exclude=mine.txt"},
       255,
       "lexpak: --exclude: a GRIDLEX file is unpacked as it is; the option is for packing only\n"},
      {"phrases when unpacking",
       {"w3", "back.txt", "/", "--phrases"},
       255,
       "lexpak: --phrases: a GRIDLEX file holds its words as stored; the option is for packing only\n"},
      {"a language not known",
       {"mine.txt", "new3", "--letters=xx"},
       255,
       "lexpak: --letters=xx: \"xx\" is no language whose letters are known (de, es, sv, fi)\n"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--quiet");
    const ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_EQ(run.Errors, c.errors);
    EXPECT_FALSE(fs::exists(dir / "new3"));
  }
}

// The warnings of several lists: a list that gave no word, the entries of several words without
// --phrases, and line numbers that name their list and count its own lines.
TEST_F(ProgramLayers, WarningsNameTheListAndItsOwnLine) {
  WriteBytes(dir / "mine.txt", "cat\ndog\n");
  WriteBytes(dir / "base.txt", "cow\nice cream;50\nhen\n");
  WriteBytes(dir / "latin.txt", "cow\ncaf\xE9\n");
  WriteBytes(dir / "empty.txt", "\n\n");
  const ProgramRun run =
      RunLexpak(dir, {"mine.txt", "w3", "--add=base.txt", "--add=latin.txt", "--exclude=empty.txt", "--quiet"});
  ASSERT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Errors,
            "lexpak: warning: 1 line (the first is line 2 of latin.txt) holds bytes of 80h or more that are not UTF-8 "
            "and was read as code page 437; convert a Latin-1 or Windows-1252 list to UTF-8 first (iconv -f "
            "WINDOWS-1252 -t UTF-8)\n"
            "lexpak: warning: 1 line (the first is line 2 of base.txt) holds blanks inside the entry before the \";\" "
            "(ice cream;50), of which only the first word was taken; --phrases takes the whole entry\n"
            "lexpak: warning: empty.txt (--exclude) gave no word at all\n");
  // A line too long names its list and the line in it.
  WriteBytes(dir / "long.txt", "cat\n" + std::string(3000, 'x') + "\n");
  const ProgramRun failed = RunLexpak(dir, {"mine.txt", "w3", "--add=base.txt", "--add=long.txt", "--quiet"});
  EXPECT_EQ(failed.ExitCode, 83);
  EXPECT_EQ(failed.Errors, "lexpak: long.txt: line 2 is longer than the 2047 bytes a line may have\n");
}

// The screens name the first list, and how many are added to it.
TEST_F(ProgramLayers, TheScreensNameTheFirstListAndTheListsAdded) {
  WriteBytes(dir / "mine.txt", "cat\n");
  WriteBytes(dir / "base.txt", "dog\n");
  const ProgramRun run = RunLexpak(dir, {"mine.txt", "w3", "--add=base.txt", "--add=base2.txt"});
  EXPECT_EQ(run.ExitCode, 53);
  bool named = false;
  for (const std::string& row : run.Rows) named = named || row.find("MINE.TXT +2") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
