// The documents' examples of what a run writes on standard error, run as they are written: the
// README's section on standard error and the man page's DIAGNOSTICS. The commands and the lines
// they show are read out of the documents themselves, so an edit that makes an example show what
// the program does not write fails here; this file only prepares each example's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// A command and the lines the document shows it writing on standard error (and its exit code
// where an `echo $?` follows it), or a line the document shows alone, with no command.
struct Example {
  std::string Command;  // without the prompt and a trailing comment; "" for a line shown alone
  std::vector<std::string> Lines;
  std::optional<int> ExitCode;
};

const fs::path SourceDir = LEXPAK_SOURCE_DIR;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::string TrimmedStart(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The lines after the one that is heading, up to the next that starts with next.
std::vector<std::string> Section(const std::vector<std::string>& lines, const std::string& heading,
                                 const std::string& next) {
  const auto start = std::find(lines.begin(), lines.end(), heading);
  if (start == lines.end()) return {};
  const auto end =
      std::find_if(start + 1, lines.end(), [&](const std::string& line) { return StartsWith(line, next); });
  return std::vector<std::string>(start + 1, end);
}

// A transcript: "$ command" lines, each followed by what it writes on standard error; after
// "$ echo $?", the exit code of the command before.
void ReadTranscript(const std::vector<std::string>& block, std::vector<Example>& examples) {
  bool exitCodeNext = false;
  for (const std::string& line : block) {
    if (StartsWith(line, "$ ")) {
      std::string command = line.substr(2);
      command = command.substr(0, command.find(" #"));
      command = command.substr(0, command.find_last_not_of(' ') + 1);
      exitCodeNext = command == "echo $?";
      if (!exitCodeNext) examples.push_back({command, {}, {}});
    } else if (examples.empty()) {
      ADD_FAILURE() << "a line before any command of its transcript: " << line;
    } else if (exitCodeNext) {
      examples.back().ExitCode = std::stoi(line);
      exitCodeNext = false;
    } else {
      examples.back().Lines.push_back(line);
    }
  }
}

// The section's forms of a line, which no run writes as they stand.
const std::set<std::string> LineForms = {"lexpak: NAME: cause", "lexpak: warning: ..."};

// The README's transcripts, and the lines it shows alone as code in its text.
std::vector<Example> ReadmeExamples() {
  const std::vector<std::string> section =
      Section(SplitLines(ReadBytes(SourceDir / "README.md")), "## What a run says on standard error", "## ");
  EXPECT_FALSE(section.empty()) << "README.md has no section on standard error";
  std::vector<Example> examples;
  std::optional<std::vector<std::string>> block;  // the lines of the code block open, if any
  bool transcript = false;
  for (const std::string& line : section) {
    const std::string trimmed = TrimmedStart(line);
    if (StartsWith(trimmed, "```")) {
      if (!block) {
        block.emplace();
        transcript = trimmed == "```text";
      } else {
        if (transcript) ReadTranscript(*block, examples);
        block.reset();
      }
    } else if (block) {
      block->push_back(line);
    } else {
      for (size_t open = line.find('`'); open != std::string::npos; open = line.find('`', open + 1)) {
        const size_t close = line.find('`', open + 1);
        if (close == std::string::npos) break;
        const std::string code = line.substr(open + 1, close - open - 1);
        if (StartsWith(code, "lexpak: ") && !LineForms.contains(code)) examples.push_back({"", {code}, {}});
        open = close;
      }
    }
  }
  return examples;
}

// A line of the man page as it reads: its escapes for the dash, the backslash and the quote.
std::string Unescaped(const std::string& line) {
  static const std::vector<std::pair<std::string, std::string>> escapes = {
      {"\\-", "-"}, {"\\e", "\\"}, {"\\(aq", "'"}, {"\\&", ""}};
  std::string text;
  for (size_t at = 0; at < line.size();) {
    const auto escape = std::find_if(escapes.begin(), escapes.end(), [&](const auto& pair) {
      return line.compare(at, pair.first.size(), pair.first) == 0;
    });
    if (escape == escapes.end()) {
      text += line[at++];
    } else {
      text += escape->second;
      at += escape->first.size();
    }
  }
  return text;
}

// The transcripts of the man page's DIAGNOSTICS: its blocks of lines taken as they stand.
std::vector<Example> ManPageExamples() {
  const std::vector<std::string> section =
      Section(SplitLines(ReadBytes(SourceDir / "packaging" / "lexpak.1")), ".SH DIAGNOSTICS", ".SH ");
  EXPECT_FALSE(section.empty()) << "lexpak.1 has no DIAGNOSTICS";
  std::vector<Example> examples;
  std::optional<std::vector<std::string>> block;
  for (const std::string& line : section) {
    if (line == ".nf" || line == ".EX") {
      block.emplace();
    } else if (block && (line == ".fi" || line == ".EE")) {
      if (!block->empty() && StartsWith(block->front(), "$ ")) ReadTranscript(*block, examples);
      block.reset();
    } else if (block && !StartsWith(line, ".")) {
      block->push_back(Unescaped(line));
    }
  }
  return examples;
}

// The figures of a report: "label: number" lines and "NAME: W words[, B bytes]" lines.
struct ReportFigures {
  struct Output {
    std::string Name;
    int Length = 0;  // the digits at the end of the name
    long Words = 0;
    std::optional<long> Bytes;
  };
  std::map<std::string, long> Classes;
  std::vector<Output> Outputs;
  long Class(const std::string& label) const {
    const auto found = Classes.find(label);
    return found == Classes.end() ? 0 : found->second;
  }
};

ReportFigures ReadReport(const std::vector<std::string>& lines) {
  static const std::regex output(R"(([^ :]*?([0-9]+)): ([0-9]+) words?(, ([0-9]+) bytes?)?)");
  static const std::regex figure(R"(([a-z][a-z ]*): ([0-9]+))");
  ReportFigures figures;
  for (const std::string& line : lines) {
    std::smatch match;
    if (std::regex_match(line, match, output)) {
      ReportFigures::Output out{match[1], std::stoi(match[2]), std::stol(match[3]), {}};
      if (match[5].matched) out.Bytes = std::stol(match[5]);
      figures.Outputs.push_back(out);
    } else if (std::regex_match(line, match, figure)) {
      figures.Classes[match[1]] = std::stol(match[2]);
    } else {
      ADD_FAILURE() << "no line of a report: " << line;
    }
  }
  return figures;
}

// Distinct words of Length letters in ascending order, as a tree of their prefixes: Prefixes[d]
// is how many different first d letters they have. Two neighbours share d letters or more
// exactly when they have the same first d, so the letters each word shares with the one before
// it add up to the sum, over d from 1 to Length - 1, of Count - Prefixes[d].
struct PrefixTree {
  int Length = 0;
  long Count = 0;
  char First = 'A';  // the words' first letters are First and the ones after it
  long Firsts = 1;   // how many first letters they may have
  std::vector<long> Prefixes;

  long Room(int d) const { return d == 1 ? Firsts : 26 * Prefixes[d - 1]; }
  long Shared() const {
    long shared = 0;
    for (int d = 1; d < Length; ++d) shared += Count - Prefixes[d];
    return shared;
  }
};

// The tree whose words share the most letters: as few prefixes at each length as there is room for.
PrefixTree Narrowest(int length, long count, char first, long firsts) {
  PrefixTree tree{length, count, first, firsts, std::vector<long>(length + 1, 0)};
  tree.Prefixes[0] = 1;
  tree.Prefixes[length] = count;
  for (int d = length - 1; d >= 1 && count > 0; --d) tree.Prefixes[d] = std::max(1L, (tree.Prefixes[d + 1] + 25) / 26);
  return tree;
}

// Adds prefixes, one at a time and deepest first, until the words share no more than shared
// letters; one more prefix is one shared letter less.
void Widen(PrefixTree& tree, long shared) {
  for (long now = tree.Shared(); now > shared; --now) {
    int d = tree.Length - 1;
    while (d >= 1 && !(tree.Prefixes[d] < tree.Prefixes[d + 1] && tree.Prefixes[d] < tree.Room(d))) --d;
    if (d < 1) return;
    ++tree.Prefixes[d];
  }
}

// The tree's words: each prefix's next letters spread evenly over the prefixes before them.
std::vector<std::string> Words(const PrefixTree& tree) {
  std::vector<std::string> level = {""};
  for (int d = 1; d <= tree.Length && !level.empty(); ++d) {
    std::vector<std::string> next;
    const auto parents = static_cast<long>(level.size());
    const long count = tree.Prefixes[d];
    for (long j = 0; j < parents; ++j) {
      const long children = count / parents + (j < count % parents ? 1 : 0);
      for (long k = 0; k < children; ++k) {
        next.push_back(level[j] + static_cast<char>((d == 1 ? tree.First : 'A') + k));
      }
    }
    level = std::move(next);
  }
  return level;
}

// count distinct words of length letters in ascending order, the first leadingA of them
// beginning with A and the rest with B to Z; with shared, the letters each shares with the word
// before it add up to shared. That sets the size of their GRIDLEX file: each word takes a marker
// and the letters it does not share, and the file ends in one byte.
std::vector<std::string> MakeWords(int length, long count, long leadingA, std::optional<long> shared) {
  PrefixTree a = Narrowest(length, leadingA, 'A', 1);
  PrefixTree rest = Narrowest(length, count - leadingA, 'B', 25);
  if (shared) {
    // The last word of A and the first of B share nothing.
    Widen(rest, *shared - a.Shared());
    Widen(a, *shared - rest.Shared());
  }
  std::vector<std::string> words = Words(a);
  const std::vector<std::string> more = Words(rest);
  words.insert(words.end(), more.begin(), more.end());
  return words;
}

std::string Repeated(long times, const std::string& line) {
  std::string text;
  for (long i = 0; i < times; ++i) text += line;
  return text;
}

void WriteList(const fs::path& dir) { WriteBytes(dir / "list.txt", "apple\ncrane\nbeach\n"); }

// A system dictionary's figures depend on its version: in its place the example runs on a list
// of the dictionary's name in its folder, built to give the figures its report shows.
const std::string SystemDictionaries = "/usr/share/dict/";

void WriteDictionary(const fs::path& dir, const Example& example) {
  const ReportFigures figures = ReadReport(example.Lines);
  long repeats = figures.Class("repeated");
  int longest = 0;
  std::string list;
  for (const ReportFigures::Output& output : figures.Outputs) {
    longest = std::max(longest, output.Length);
    std::optional<long> shared;
    if (output.Bytes) shared = (output.Length + 1) * output.Words - (*output.Bytes - 1);
    for (const std::string& word : MakeWords(output.Length, output.Words, 0, shared)) {
      list += word + "\n";
      if (repeats > 0) {
        list += word + "\n";
        --repeats;
      }
    }
  }
  list += Repeated(figures.Class("other lengths"), std::string(static_cast<size_t>(longest) + 1, 'Z') + "\n");
  list += Repeated(figures.Class("unusable character"), "\u2122\n");  // a sign code page 437 lacks
  list += Repeated(figures.Class("no word"), "\n");
  const std::string command = example.Command;
  const size_t at = command.find(SystemDictionaries);
  ASSERT_NE(at, std::string::npos);
  const std::string name = command.substr(at + SystemDictionaries.size());
  WriteBytes(dir / name.substr(0, name.find(' ')), list);
}

// The inputs an unpacking report names, packed from lists that give its figures, with as many
// words beginning with A as it shows written (its filter is /a).
void PackInputs(const fs::path& dir, const Example& example) {
  const ReportFigures figures = ReadReport(example.Lines);
  long leadingA = figures.Class("written");
  for (const ReportFigures::Output& input : figures.Outputs) {
    long room = 1;
    for (int d = 1; d < input.Length; ++d) room = std::min(room * 26, input.Words);
    const long a = std::min({leadingA, input.Words, room});
    leadingA -= a;
    std::string list;
    for (const std::string& word : MakeWords(input.Length, input.Words, a, std::nullopt)) list += word + "\n";
    WriteBytes(dir / (input.Name + ".txt"), list);
    const ProgramRun run = RunLexpak(dir, {"-q", input.Name + ".txt", input.Name});
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
  }
}

// What each example needs: the command it is shown with, or for a line shown alone a part of
// that line and the command that writes it, and what its folder holds first.
struct ExampleRun {
  const char* what;
  std::string Shown;
  std::string Command;  // "" for an example shown with its command
  void (*SetUp)(const fs::path& dir, const Example& example);
};

const std::vector<ExampleRun> Runs = {
    {"a list that is not there", "lexpak missing.txt w5", "", [](const fs::path&, const Example&) {}},
    {"a folder as the output", "lexpak list.txt folder5", "",
     [](const fs::path& dir, const Example&) {
       WriteList(dir);
       fs::create_directory(dir / "folder5");
     }},
    {"a full disk", "lexpak list.txt /dev/full --length=5", "",
     [](const fs::path& dir, const Example&) { WriteList(dir); }},
    {"a name without digits", "lexpak list.txt words.dat", "",
     [](const fs::path& dir, const Example&) { WriteList(dir); }},
    {"the list under another name", "lexpak list.txt ./list.txt --length=5", "",
     [](const fs::path& dir, const Example&) { WriteList(dir); }},
    {"a line too long in the second line", "lexpak long.txt w5", "",
     [](const fs::path& dir, const Example&) {
       WriteBytes(dir / "long.txt", "short\n" + std::string(2048, 'a') + "\n");
     }},
    {"no names", "lexpak", "", [](const fs::path&, const Example&) {}},
    {"a name's digits taken for a minimum score", "sc5_m50", "lexpak --min-score=50 list.txt sc5_m50",
     [](const fs::path& dir, const Example&) { WriteBytes(dir / "list.txt", "apple;60\ncrane;40\nbeach;70\n"); }},
    {"a minimum score on a list with no score", "lexpak --min-score=50 plain.txt p5", "",
     [](const fs::path& dir, const Example&) { WriteBytes(dir / "plain.txt", "apple\ncrane\nbeach\n"); }},
    {"a default score without a minimum", "--default-score=60 changes", "lexpak --default-score=60 list.txt w5",
     [](const fs::path& dir, const Example&) { WriteList(dir); }},
    {"a Latin-1 list after eleven ASCII lines", "lines of fr.txt", "lexpak fr.txt fr5",
     [](const fs::path& dir, const Example&) {
       WriteBytes(dir / "fr.txt", Repeated(11, "apple\n") + Repeated(2482, "abb\xE9s\n"));
     }},
    {"a GRIDLEX file packed as a list", "warning: AW5 looks", "lexpak -q AW5 junk5",
     [](const fs::path& dir, const Example&) { WriteBytes(dir / "AW5", "\rAPPLE\nY\rCRANE\n"); }},
    {"a list unpacked", "warning: ls5 ", "lexpak ls5 words.txt /",
     [](const fs::path& dir, const Example&) { WriteBytes(dir / "ls5", "hello\nworld\n"); }},
    {"a third name", "ignored: other", "lexpak list.txt w5 other",
     [](const fs::path& dir, const Example&) { WriteList(dir); }},
    {"the report of a set packed from a dictionary",
     "lexpak -q --report --lengths=3-5 /usr/share/dict/american-english w", "", WriteDictionary},
    {"the report of a set unpacked", "lexpak -q --report --lengths=3-5 w short.txt /a", "", PackInputs},
};

const ExampleRun* FindRun(const Example& example) {
  for (const ExampleRun& run : Runs) {
    if (example.Command.empty() ? !run.Command.empty() && example.Lines.front().find(run.Shown) != std::string::npos
                                : run.Command.empty() && run.Shown == example.Command) {
      return &run;
    }
  }
  return nullptr;
}

// The words of a command that needs no shell; the dictionary's path stands for its name in dir.
std::vector<std::string> Arguments(const std::string& command) {
  EXPECT_EQ(command.find_first_of("|<>'\"$;&*?`\\"), std::string::npos) << "a command for a shell";
  std::vector<std::string> words;
  std::istringstream in(command);
  for (std::string word; in >> word;) {
    words.push_back(StartsWith(word, SystemDictionaries) ? word.substr(SystemDictionaries.size()) : word);
  }
  return words;
}

void RunExamples(const std::vector<Example>& examples) {
  for (const Example& example : examples) {
    SCOPED_TRACE(example.Command.empty() ? example.Lines.front() : "$ " + example.Command);
    const ExampleRun* run = FindRun(example);
    if (run == nullptr) {
      ADD_FAILURE() << "an example with no run here: give it one in Runs";
      continue;
    }
    SCOPED_TRACE(run->what);
    ScratchFolder scratch{"docs"};
    run->SetUp(scratch.Path, example);
    const std::vector<std::string> words = Arguments(example.Command.empty() ? run->Command : example.Command);
    ASSERT_FALSE(words.empty());
    ASSERT_EQ(words.front(), "lexpak");
    const ProgramRun ran = RunLexpak(scratch.Path, std::vector<std::string>(words.begin() + 1, words.end()));
    std::string shown;
    for (const std::string& line : example.Lines) shown += line + "\n";
    EXPECT_EQ(ran.Errors, shown);
    if (example.ExitCode) {
      EXPECT_EQ(ran.ExitCode, *example.ExitCode);
    }
  }
}

TEST(DocumentedErrorLines, EveryExampleOfTheReadmeWritesTheLinesItShows) { RunExamples(ReadmeExamples()); }

TEST(DocumentedErrorLines, EveryExampleOfTheManPageWritesTheLinesItShows) { RunExamples(ManPageExamples()); }

TEST(DocumentedErrorLines, EveryRunHereIsAnExampleOneOfTheDocumentsShows) {
  std::vector<Example> examples = ReadmeExamples();
  const std::vector<Example> manPage = ManPageExamples();
  examples.insert(examples.end(), manPage.begin(), manPage.end());
  for (const ExampleRun& run : Runs) {
    EXPECT_TRUE(
        std::any_of(examples.begin(), examples.end(), [&](const Example& example) { return FindRun(example) == &run; }))
        << run.what << ": " << run.Shown;
  }
}

}  // namespace
