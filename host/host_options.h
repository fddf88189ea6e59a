// The options this host's users give beside the DOS command line: arguments that begin with
// "--" (and "-h"), read once before the command tail is built. The record they fill is read by
// the driver and the passes; nothing below this folder reads arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostOptions {
  bool Help = false;     // --help, -h: the help text instead of a conversion
  bool Version = false;  // --version
  // --min-score: packing keeps only entries that carry a score of at least this.
  std::optional<int64_t> MinScore;
  int16_t Length = 0;  // --length: the word length instead of the name's digits; 0 = not given
  bool Utf8 = false;   // --utf8: unpacking writes UTF-8 instead of code page 437
  bool Lf = false;     // --lf: unpacking ends each word with LF alone
  // --lengths: a set of word files, one for each of these lengths (ascending, each once), from
  // one read of the list; empty = not given.
  std::vector<int16_t> Lengths;
  // --report: after a successful run, what became of the lines and words, on standard error.
  bool Report = false;
  bool Quiet = false;  // --quiet, -q: no screen at all; the lines on standard error stay
  // --letters: packing reduces each word to the letters A to Z a grid holds (textutil/letters.h).
  bool Letters = false;
  // --sort: packing writes each output's words in ascending order, each once.
  bool Sort = false;
  // --default-score: the score of an entry that carries none, for --min-score.
  std::optional<int64_t> DefaultScore;
  // --letters=LANG: the letters the grid's language keeps as its own (textutil/letters.h);
  // empty for --letters alone.
  std::string LettersLanguage;
  // --add: lists read after the first, in the order given; the first list that gives a word
  // decides it. --exclude: lists of words never kept. As typed; "-" is standard input.
  std::vector<std::string> Added;
  std::vector<std::string> Excluded;
  // --phrases: an entry is the whole text before its ";" or tab, its blanks dropped.
  bool Phrases = false;
  // --match, --anagram: unpacking writes only the words that fit (textutil/word_query.h).
  std::optional<std::string> Match;
  std::optional<std::string> Anagram;
};

// The most lists that --add and --exclude may name.
constexpr size_t MostAddedLists = 15;
constexpr size_t MostExcludedLists = 16;

// The most lengths one --lengths names: each is a file open at once, with its own buffers.
constexpr size_t MostSetLengths = 64;

// Why the arguments are refused: the argument as given, and the words that say why. The line a
// person reads is built from them with the program's other lines (converter/diagnostics.h).
struct OptionRefusal {
  std::string Argument;
  std::string Why;  // "" when nothing is refused
  bool Refused() const { return !Why.empty(); }
};

struct HostArguments {
  HostOptions Options;
  std::vector<std::string> Names;  // the other arguments, in order: the DOS command line
  OptionRefusal Refusal;
};

// Options stand anywhere, as --name=value or --name value; a lone "--" ends them. The first
// option that cannot be used refuses the whole line.
HostArguments ReadHostOptions(const std::vector<std::string>& arguments);

// The refusal of an option that the direction of the conversion cannot use, if one is given.
OptionRefusal RefuseForDirection(const HostOptions& options, bool unpacking);

// The plain help text for standard output, and the version line; both end in a line feed.
std::string HelpText();
std::string VersionLine();
