// ParseCommandLine over arbitrary command tails. The request it gives is always one the
// driver can take (mode 0 to 2, a filter of at most one character, names without blanks),
// and writing the request back as a tail and reading it again gives the same request.
#include <cstddef>
#include <cstdint>
#include <string>

#include "converter/parse_command_line.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Request {
  std::string InputName;
  std::string OutputName;
  ConvertDirection ConvertMode = static_cast<ConvertDirection>(-1);
  std::string LetterFilter;
  bool operator==(const Request&) const = default;
};

Request Parse(const std::string& tail) {
  Request request;
  ParseCommandLine(tail, request.InputName, request.OutputName, request.ConvertMode, request.LetterFilter);
  return request;
}

// Upper-casing leaves no a-z and none of the eight small accented letters that have capitals.
bool Cased(const std::string& text) {
  static const std::string small = "\x91\x87\x82\x86\x84\x94\x81\xA4";
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || small.find(c) != std::string::npos) return false;
  }
  return true;
}

bool Word(const std::string& text) {
  return text.find_first_of(std::string(" \r\0", 3)) == std::string::npos && Cased(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const Request request = Parse(tail);

  Check(request.ConvertMode == ConvertDirection::Usage || request.ConvertMode == ConvertDirection::Pack ||
        request.ConvertMode == ConvertDirection::Unpack);
  Check(request.LetterFilter.size() <= 1);
  Check(request.LetterFilter != " " && request.LetterFilter != "*" && Word(request.LetterFilter));
  Check(Word(request.InputName) && Word(request.OutputName));
  Check(request.OutputName.empty() || !request.InputName.empty());
  if (request.ConvertMode == ConvertDirection::Usage) {
    Check(request == Request{"", "", ConvertDirection::Usage, ""});
    return 0;
  }
  if (request.ConvertMode == ConvertDirection::Pack) Check(request.LetterFilter.empty());

  // A name holding a slash or "/?" would be read as the option when written back.
  if (request.InputName.find('/') != std::string::npos || request.OutputName.find('/') != std::string::npos) return 0;
  std::string again = request.InputName + " " + request.OutputName;
  if (request.ConvertMode == ConvertDirection::Unpack) {
    if (request.LetterFilter == "?") return 0;
    again += " /" + request.LetterFilter;
  }
  Check(Parse(again) == request);
  return 0;
}
