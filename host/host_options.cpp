#include "host/host_options.h"

#include <cstddef>
#include <string_view>

#ifndef LEXPAK_VERSION
#define LEXPAK_VERSION "5.0.0"
#endif

namespace {

// A value past any score's nine digits compares as any larger one would, so longer numbers
// are held at this bound instead of overflowing.
constexpr int64_t ValueBound = 10'000'000'000;

// A decimal integer with an optional sign, nothing else. False for anything else.
bool ReadInteger(std::string_view text, int64_t& value) {
  size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) at = 1;
  if (at == text.size()) return false;
  int64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > ValueBound) magnitude = ValueBound;
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string Refuse(const std::string& argument, std::string_view why) {
  return "lexpak: " + argument + ": " + std::string(why);
}

enum class Kind { Flag, Number };

struct OptionRule {
  std::string_view Name;
  Kind Takes;
};

constexpr OptionRule Rules[] = {
    {"--help", Kind::Flag}, {"--version", Kind::Flag},     {"--utf8", Kind::Flag},
    {"--lf", Kind::Flag},   {"--min-score", Kind::Number}, {"--length", Kind::Number},
};

// Applies one option with its value (empty for a flag); "" or the reason it is refused.
std::string Apply(HostOptions& options, std::string_view name, const std::string& as, bool hasValue,
                  const std::string& value) {
  if (name == "--help") options.Help = true;
  if (name == "--version") options.Version = true;
  if (name == "--utf8") options.Utf8 = true;
  if (name == "--lf") options.Lf = true;
  if (name != "--min-score" && name != "--length") {
    return hasValue ? Refuse(as, std::string(name) + " takes no value") : "";
  }
  if (!hasValue) return Refuse(as, "a value is missing, as in " + std::string(name) + "=5");
  if (value.empty()) return Refuse(as, "the value is empty");
  int64_t number = 0;
  if (!ReadInteger(value, number)) return Refuse(as, "\"" + value + "\" is not a decimal integer");
  if (name == "--min-score") {
    options.MinScore = number;
    return "";
  }
  if (number < 1 || number > 32767) return Refuse(as, "the word length must be from 1 to 32767");
  options.Length = static_cast<int16_t>(number);
  return "";
}

}  // namespace

HostArguments ReadHostOptions(const std::vector<std::string>& arguments) {
  HostArguments read;
  bool optionsEnded = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
      if (!optionsEnded && argument == "-h") {
        read.Options.Help = true;
      } else {
        read.Names.push_back(argument);
      }
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    const size_t equals = argument.find('=');
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const OptionRule* rule = nullptr;
    for (const OptionRule& r : Rules) {
      if (r.Name == name) rule = &r;
    }
    if (rule == nullptr) {
      read.Refusal = Refuse(argument, "no such option (lexpak --help lists them)");
      return read;
    }
    bool hasValue = equals != std::string::npos;
    std::string value = hasValue ? argument.substr(equals + 1) : "";
    std::string as = argument;
    if (!hasValue && rule->Takes == Kind::Number && i + 1 < arguments.size()) {
      value = arguments[++i];
      as += " " + value;
      hasValue = true;
    }
    read.Refusal = Apply(read.Options, name, as, hasValue, value);
    if (!read.Refusal.empty()) return read;
  }
  return read;
}

std::string RefuseForDirection(const HostOptions& options, bool unpacking) {
  if (unpacking && options.MinScore) {
    return Refuse("--min-score", "a GRIDLEX file holds no scores; the option is for packing only");
  }
  return "";
}

std::string HelpText() {
  return "lexpak converts a word list into a GRIDLEX word file, the front-coded word file of\n"
         "crossword software, and a GRIDLEX word file back into a list. It shows its work on an\n"
         "80 x 25 text screen.\n"
         "\n"
         "Usage: lexpak [options] list gridlexN        pack the list's N-letter words\n"
         "       lexpak [options] gridlexN list /[x]   unpack, with / alone every word, with /x\n"
         "                                             only the words that begin with x\n"
         "       lexpak /?                             the usage screen\n"
         "\n"
         "The word length N is the number at the end of the GRIDLEX file's name. Packing takes\n"
         "the first word of each line; a line may be word;score or word and score, and a list may\n"
         "be UTF-8 or code page 437.\n"
         "\n"
         "Options (anywhere on the line, as --name=value or --name value; -- ends them):\n"
         "  --min-score=N  packing: keep only the entries scored N or more\n"
         "  --length=N     the word length (1 to 32767) instead of the name's number\n"
         "  --utf8         unpacking: write the list in UTF-8 instead of code page 437\n"
         "  --lf           unpacking: end each word with LF alone instead of CR LF\n"
         "  --help, -h     this text\n"
         "  --version      the program's name and version\n"
         "\n"
         "Exit status: 0 after a conversion, the usage screen, this text or the version; the\n"
         "error number of the result screen after a failed conversion (53 a missing input,\n"
         "255 missing names or no word length, ...); 255 when an option is refused, with a line\n"
         "on standard error and no file opened.\n";
}

std::string VersionLine() { return "lexpak " LEXPAK_VERSION "\n"; }
