/*
 * Turns the argument list into a filled option record, a list of plain names and at most one
 * refusal. ReadHostOptions splits an argument into name and value, looks the name up in Rules and
 * hands it to Apply, which writes the record or returns the reason it can't. Reading stops at the
 * first refusal, so the record may then be half filled and the caller has to look at Refusal
 * before Options. RefuseForDirection is a second check, for a caller that already knows whether it
 * packs or unpacks.
 */
#include "host/host_options.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include "textutil/letters.h"
#include "textutil/word_query.h"

#ifndef LEXPAK_VERSION
// Used when the build defines no version of its own. Whatever replaces it must be a string literal
// too, because VersionLine joins it to its neighbours at compile time.
#define LEXPAK_VERSION "5.0.0"
#endif

namespace {

// A value past any score's nine digits compares as any larger one would, so longer numbers
// are held at this bound instead of overflowing.
constexpr int64_t ValueBound = 10'000'000'000;

// A decimal integer with an optional sign, nothing else. False for anything else.
bool ReadInteger(std::string_view text, int64_t& value) {
  // On failure value is left as it was. An empty text and a lone sign both end here with at equal
  // to the size, so neither passes as 0.
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  if (at == text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    magnitude = magnitude * 10 + (text[at] - '0');
    // Holding the value after each digit keeps the next step small: at most 10'000'000'000 * 10 +
    // 9, far inside int64_t. The loop still visits the remaining characters, so a long number with
    // a letter at its end is refused and not cut short.
    if (magnitude > ValueBound) magnitude = ValueBound;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// The reason must not be empty, since Refused() tells a refusal from success by Why alone.
OptionRefusal Refuse(const std::string& argument, std::string_view why) { return {argument, std::string(why)}; }

// Decides whether an option without "=" takes the next argument as its value: Number and Text do,
// Flag does not. Whether the value is a usable number is left to Apply.
enum class Kind { Flag, Number, Text };

struct OptionRule {
  std::string_view Name;
  Kind Takes;
};

// A new option needs an entry here, or it is refused as unknown before Apply sees it, and a branch
// in Apply, or it falls through to the number handling or is accepted without effect. --letters is
// a Flag although it accepts a value, so that it never takes the following name.
constexpr OptionRule Rules[] = {
    {"--help", Kind::Flag},        {"--version", Kind::Flag},
    {"--utf8", Kind::Flag},        {"--lf", Kind::Flag},
    {"--letters", Kind::Flag},     {"--sort", Kind::Flag},
    {"--min-score", Kind::Number}, {"--length", Kind::Number},
    {"--lengths", Kind::Text},     {"--default-score", Kind::Number},
    {"--quiet", Kind::Flag},       {"--report", Kind::Flag},
    {"--add", Kind::Text},         {"--exclude", Kind::Text},
    {"--phrases", Kind::Flag},     {"--match", Kind::Text},
    {"--anagram", Kind::Text},
};

// A length of a set: 1 to 5 decimal digits (leading zeros allowed), 1 to 32767.
bool ReadLength(std::string_view text, int64_t& value) {
  // The digits-only test comes first because ReadInteger would accept a sign: "+3" is refused
  // here. The range 1 to 32767 is checked by ReadLengths, where a very long number arrives held at
  // ValueBound.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  return ReadInteger(text, value);
}

// The lengths of "3-15,20": items separated by ",", each a length or a range A-B with A <= B.
OptionRefusal ReadLengths(HostOptions& options, const std::string& as, const std::string& value) {
  if (value.empty()) return Refuse(as, "the value is empty");
  // One mark for each length, indexed by the length itself, so 32768 places make 32767 a valid
  // index; place 0 stays unused. Marking removes repeats and sorts without a separate step.
  std::vector<bool> named(32768, false);
  size_t count = 0;
  size_t at = 0;
  for (;;) {
    // Without a further comma the item runs to the end of the text. For "3," the first item is "3"
    // and at becomes 2, the size; the second item is then empty and is refused, which is how a
    // trailing comma is caught.
    const size_t comma = std::min(value.find(',', at), value.size());
    const std::string_view item = std::string_view(value).substr(at, comma - at);
    if (item.empty()) return Refuse(as, "an item of the list is empty (the form is 3-15 or 3,5,7-9)");
    const size_t dash = item.find('-');
    const std::string_view first = item.substr(0, dash);
    // A single length is treated as a range from itself to itself. Only the first dash splits, so
    // "3-5-7" gives "3" and "5-7", and the second part fails the digits-only test; "3-" fails
    // because its second part is empty.
    const std::string_view last = dash == std::string_view::npos ? first : item.substr(dash + 1);
    int64_t from = 0;
    int64_t to = 0;
    if (!ReadLength(first, from) || !ReadLength(last, to)) {
      return Refuse(as, "\"" + std::string(item) + "\" is not a length or a range of lengths such as 3-15");
    }
    // Must come before the loop below, which uses these numbers as indexes into named.
    if (from < 1 || from > 32767 || to < 1 || to > 32767) {
      return Refuse(as, "a word length must be from 1 to 32767");
    }
    if (from > to) return Refuse(as, "the range \"" + std::string(item) + "\" ends below its start");
    for (int64_t n = from; n <= to; ++n) {
      // Repeats are skipped before counting, so "1-60,57-64" comes to 60 + 4 = 64 lengths and is
      // accepted.
      if (named[static_cast<size_t>(n)]) continue;
      named[static_cast<size_t>(n)] = true;
      if (++count > MostSetLengths) {
        return Refuse(as, "a set holds at most " + std::to_string(MostSetLengths) + " lengths");
      }
    }
    if (comma == value.size()) break;
    at = comma + 1;
  }
  // Reached only when the whole text is good, so a refused list leaves the earlier lengths
  // untouched. Clearing makes the last --lengths replace the one before it instead of adding to
  // it.
  options.Lengths.clear();
  // Walking the marks upwards gives the ascending order that HostOptions promises: "5,3-6,5"
  // becomes 3, 4, 5, 6.
  for (size_t n = 1; n < named.size(); ++n) {
    if (named[n]) options.Lengths.push_back(static_cast<int16_t>(n));
  }
  return {};
}

// Applies one option with its value (empty for a flag); the refusal, when it cannot be used.
OptionRefusal Apply(HostOptions& options, std::string_view name, const std::string& as, bool hasValue,
                    const std::string& value) {
  // The plain flags are set before it is known whether a value came with them. For "--utf8=yes"
  // Utf8 is already true when the refusal is returned further down, which is one reason not to use
  // Options after a refusal.
  if (name == "--help") options.Help = true;
  if (name == "--version") options.Version = true;
  if (name == "--utf8") options.Utf8 = true;
  if (name == "--lf") options.Lf = true;
  if (name == "--quiet") options.Quiet = true;
  if (name == "--report") options.Report = true;
  if (name == "--sort") options.Sort = true;
  if (name == "--phrases") options.Phrases = true;
  if (name == "--letters") {
    // A language only as --letters=LANG: "--letters de" is --letters and a name, as ever.
    options.Letters = true;
    if (!hasValue) return {};
    // The language is read just to check the name; the record keeps the text, and the parsed value
    // is dropped.
    GridLanguage language = GridLanguage::None;
    if (!ReadGridLanguage(value, language)) {
      return Refuse(as, "\"" + value + "\" is no language whose letters are known (de, es, sv, fi)");
    }
    options.LettersLanguage = value;
    return {};
  }
  if (name == "--match" || name == "--anagram") {
    if (!hasValue) {
      return Refuse(as,
                    "a value is missing, as in " + std::string(name) + (name == "--match" ? "='C?A?E'" : "=AEINRST"));
    }
    // Parsed here so that a bad pattern or bad letters are refused along with the other arguments.
    // The query itself is discarded and the text stored; an empty answer from the reader means it
    // was accepted.
    WordQuery query;
    const std::string why = name == "--match" ? ReadMatchPattern(value, query) : ReadAnagramLetters(value, query);
    if (!why.empty()) return Refuse(as, why);
    (name == "--match" ? options.Match : options.Anagram) = value;
    return {};
  }
  if (name == "--add" || name == "--exclude") {
    if (!hasValue) return Refuse(as, "a value is missing, as in " + std::string(name) + "=words.txt");
    if (value.empty()) return Refuse(as, "the value is empty");
    std::vector<std::string>& lists = name == "--add" ? options.Added : options.Excluded;
    const size_t most = name == "--add" ? MostAddedLists : MostExcludedLists;
    // Tested before adding, so the fifteenth --add is still taken and the sixteenth is refused.
    if (lists.size() == most) {
      return Refuse(as, std::string(name) + " may be given at most " + std::to_string(most) + " times");
    }
    lists.push_back(value);
    return {};
  }
  // Whatever is neither a score nor a length at this point is a plain flag, already set above; all
  // that remains for it is to refuse a value.
  const bool score = name == "--min-score" || name == "--default-score";
  if (!score && name != "--length" && name != "--lengths") {
    return hasValue ? Refuse(as, std::string(name) + " takes no value") : OptionRefusal{};
  }
  // Reached when the option is the last argument and has no "=". An empty value, as in
  // "--length=", has hasValue set and gets a different reason below.
  if (!hasValue) {
    return Refuse(as, "a value is missing, as in " + std::string(name) + (name == "--lengths" ? "=3-15" : "=5"));
  }
  if (name == "--lengths") return ReadLengths(options, as, value);
  if (value.empty()) return Refuse(as, "the value is empty");
  int64_t number = 0;
  if (!ReadInteger(value, number)) return Refuse(as, "\"" + value + "\" is not a decimal integer");
  if (score) {
    (name == "--min-score" ? options.MinScore : options.DefaultScore) = number;
    return {};
  }
  // The upper bound is the largest int16_t, so the cast below can't change the number. A value
  // held at ValueBound fails here as well.
  if (number < 1 || number > 32767) return Refuse(as, "the word length must be from 1 to 32767");
  options.Length = static_cast<int16_t>(number);
  return {};
}

}  // namespace

HostArguments ReadHostOptions(const std::vector<std::string>& arguments) {
  HostArguments read;
  bool optionsEnded = false;
  std::string lengthAs;   // the --length argument, when one was given
  std::string lengthsAs;  // the --lengths argument
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is shorter than two characters and so is a name, as are single-dash words other
    // than -h and -q. After "--" everything is a name, a second "--" included.
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!optionsEnded && argument == "-h") {
        read.Options.Help = true;
      } else if (!optionsEnded && argument == "-q") {
        read.Options.Quiet = true;
      } else {
        read.Names.push_back(argument);
      }
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    // Splits at the first "=", so a value may itself contain one: "--add=a=b.txt" names the list
    // "a=b.txt". With no "=" the name is the whole argument.
    const size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const OptionRule& r : Rules) {
      // Names must match in full; a shortened option is unknown.
      if (r.Name == name) rule = &r;
    }
    if (rule == nullptr) {
      read.Refusal = Refuse(argument, "no such option (lexpak --help lists them)");
      return read;
    }
    bool hasValue = equals != std::string::npos;
    std::string value = hasValue ? argument.substr(equals + 1) : "";
    // The option as the user typed it, for the refusal text. When the value is the next argument
    // it grows to both, joined by a blank, as in "--length -5".
    std::string as = argument;
    // The next argument is taken whatever it looks like. That lets "--min-score -5" work, and it
    // also makes "--length --lf" a refusal of "--lf" as a number rather than two options.
    if (!hasValue && rule->Takes != Kind::Flag && i + 1 < arguments.size()) {
      value = arguments[++i];
      as += " " + value;
      hasValue = true;
    }
    read.Refusal = Apply(read.Options, name, as, hasValue, value);
    if (read.Refusal.Refused()) return read;
    if (name == "--length") lengthAs = as;
    if (name == "--lengths") lengthsAs = as;
  }
  // One length and a set of them cannot both hold.
  if (!lengthsAs.empty() && !lengthAs.empty()) {
    read.Refusal = Refuse(lengthsAs, "--lengths and --length cannot be given together");
  }
  return read;
}

OptionRefusal RefuseForDirection(const HostOptions& options, bool unpacking) {
  if (!unpacking) {
    // The pairs hold pointers, so no option text is copied. The test on *query asks whether the
    // option was given at all, not whether its text is empty.
    for (const auto& [query, name] : {std::pair{&options.Match, "--match"}, std::pair{&options.Anagram, "--anagram"}}) {
      if (*query) return Refuse(name, "the option reads a GRIDLEX file; unpacking it needs the / after the two names");
    }
    return {};
  }
  // An optional is true when it holds a value, so --min-score=0 counts as given and is refused
  // too. With several unsuitable options the first one in this order is reported, by its bare name
  // and not as typed.
  if (options.MinScore) return Refuse("--min-score", "a GRIDLEX file holds no scores; the option is for packing only");
  if (options.DefaultScore) {
    return Refuse("--default-score", "a GRIDLEX file holds no scores; the option is for packing only");
  }
  if (options.Letters) {
    return Refuse("--letters", "a GRIDLEX file holds its words as stored; the option is for packing only");
  }
  if (options.Sort)
    return Refuse("--sort", "a GRIDLEX file is unpacked in its own order; the option is for packing only");
  if (!options.Added.empty()) {
    return Refuse("--add", "a GRIDLEX file is unpacked alone; the option adds lists when packing");
  }
  if (!options.Excluded.empty()) {
    return Refuse("--exclude", "a GRIDLEX file is unpacked as it is; the option is for packing only");
  }
  if (options.Phrases) {
    return Refuse("--phrases", "a GRIDLEX file holds its words as stored; the option is for packing only");
  }
  return {};
}

std::string HelpText() {
  // One literal, line by line. The tests hold each line to 79 columns and look for the options at
  // the start of their lines, so a new option needs its entry here and in that test.
  return "lexpak converts a word list into a GRIDLEX word file, the front-coded word\n"
         "file of crossword software, and a GRIDLEX word file back into a list. It shows\n"
         "its work on an 80 x 25 text screen.\n"
         "\n"
         "Usage: lexpak [options] LIST GRIDLEXN       pack the list's N-letter words\n"
         "       lexpak [options] GRIDLEXN LIST /[x]  unpack: / alone every word, /x only\n"
         "                                            the words that begin with x\n"
         "       lexpak /?                            the usage screen\n"
         "\n"
         "The word length N is the number at the end of the GRIDLEX file's name. Packing\n"
         "takes the first word of each line; a line may be word;score or word and score,\n"
         "and a list may be UTF-8 or code page 437. A name of - is standard input or\n"
         "standard output.\n"
         "\n"
         "Options (anywhere on the line, as --name=value or --name value; -- ends them):\n"
         "  --min-score=N   packing: keep only the entries scored N or more\n"
         "  --length=N      the word length (1 to 32767) instead of the name's number\n"
         "  --lengths=LIST  a set of word files from one read: STEM3 ... STEM15 for\n"
         "                  3-15 (items such as 3,5,7-9; at most 64); all or nothing\n"
         "  --letters       packing: reduce each word to the letters A to Z: accents\n"
         "                  and punctuation go (O'Neil is ONEIL); a digit or symbol\n"
         "                  drops it\n"
         "  --letters=LANG  the same, with the letters of the grid's language: de\n"
         "                  spells umlauts AE OE UE (MUELLER), es keeps its N with\n"
         "                  tilde, sv and fi their A with ring, A and O with umlaut\n"
         "  --add=LIST      packing: read LIST after the first list (up to 15 times);\n"
         "                  the first list that gives a word decides it, and the\n"
         "                  words are sorted as with --sort\n"
         "  --exclude=LIST  packing: never keep a word that LIST gives (up to 16)\n"
         "  --phrases       packing: an entry is the whole text before its ; or tab,\n"
         "                  its blanks dropped (ice cream;50 is ICECREAM)\n"
         "  --sort          packing: each file's words in ascending order, each once\n"
         "                  (held in memory until the list is read)\n"
         "  --default-score=N\n"
         "                  packing: an entry with no score counts as scored N for\n"
         "                  --min-score\n"
         "  --match=PATTERN unpacking: only the words that match the shell pattern\n"
         "                  ('C?A?E', '*ING', '[A-E]*'); quote it for the shell\n"
         "  --anagram=LETTERS\n"
         "                  unpacking: only the anagrams of LETTERS (? a blank tile)\n"
         "  --utf8          unpacking: write the list in UTF-8 instead of code page 437\n"
         "  --lf            unpacking: end each word with LF alone instead of CR LF\n"
         "  --quiet, -q     no screen at all; failures and warnings still go to\n"
         "                  standard error (a file named -q is ./-q)\n"
         "  --report        after a sound run, on standard error: what became of\n"
         "                  every line (kept, repeated, other lengths, ...) and the\n"
         "                  words and bytes of each output; unpacking, the words\n"
         "                  read and written\n"
         "  --help, -h      this text\n"
         "  --version       the program's name and version\n"
         "\n"
         "After the screen, standard error has one line for a failure, lexpak: NAME:\n"
         "cause, and lexpak: warning: lines for a run that probably did not do what\n"
         "was meant (no word kept, a list not in UTF-8, a file unpacked that is no\n"
         "GRIDLEX file, ...), then the report. Packing to a terminal is refused;\n"
         "unpacking to one shows the words alone, without the screen.\n"
         "\n"
         "Exit status: 0 after a conversion, the usage screen, this text or the\n"
         "version; the error number of the result screen after a failed conversion\n"
         "(53 a missing input, 255 missing names or no word length, ...); 255 when an\n"
         "option is refused, with a line on standard error and no file opened.\n";
}

std::string VersionLine() { return "lexpak " LEXPAK_VERSION "\n"; }
