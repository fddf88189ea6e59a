/*
 * Works out in a plain way which words of one length a word list gives, as a result for tests to
 * compare with. ModelWords cuts the list into lines; Decode turns each into code page 437 values,
 * Runs splits these at blanks, and Text makes strings of them again or refuses. Score, upper case,
 * length and repeats are then checked in that order. ModelCp437ToUtf8 shares only Convert with
 * this.
 */
#include "testing/list_model.h"

#include <iconv.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "textutil/cp437_text.h"

namespace {

// Outside 0 to 255, so it can never be taken for a byte; this is why the lines are held as int and
// not as char.
constexpr int Mark = -1;

// Converts all of in with iconv; false when iconv refuses any of it.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input = in;
  // Four bytes for each byte of input are enough for the conversions made here: ASCII to UTF-32
  // needs four, code page 437 to UTF-8 at most three.
  std::string output(in.size() * 4 + 16, '\0');
  char* inBytes = input.data();
  size_t inLeft = input.size();
  char* outBytes = output.data();
  size_t outLeft = output.size();
  const bool ok = iconv(cd, &inBytes, &inLeft, &outBytes, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  iconv_close(cd);
  // iconv has counted outLeft down to the room not used, so the difference is what it wrote.
  output.resize(output.size() - outLeft);
  out = output;
  return ok;
}

// The line as code page 437 bytes, Mark for a character the code page lacks; a line that is
// not UTF-8 (or plain ASCII) as its bytes.
std::vector<int> Decode(const std::string& line) {
  std::vector<int> bytes;
  std::string wide;
  const bool high = std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high && Convert("UTF-32LE", "UTF-8", line, wide)) {
    // UTF-32 has four bytes to a character. Each is converted by itself, so one that the code page
    // lacks becomes a single Mark and does not spoil the rest of the line.
    for (size_t i = 0; i + 4 <= wide.size(); i += 4) {
      std::string one;
      if (Convert("CP437", "UTF-32LE", wide.substr(i, 4), one) && one.size() == 1) {
        bytes.push_back(static_cast<unsigned char>(one[0]));
      } else {
        bytes.push_back(Mark);
      }
    }
    return bytes;
  }
  for (const char c : line) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

// Splits at values up to 32, so blanks, tabs and control characters part the runs. Mark is below
// 32 as a number but belongs to a run, hence the separate test.
std::vector<std::vector<int>> Runs(const std::vector<int>& bytes) {
  std::vector<std::vector<int>> runs;
  auto at = bytes.begin();
  for (;;) {
    at = std::find_if(at, bytes.end(), [](int b) { return b == Mark || b > 32; });
    if (at == bytes.end()) return runs;
    const auto end = std::find_if(at, bytes.end(), [](int b) { return b != Mark && b <= 32; });
    runs.emplace_back(at, end);
    at = end;
  }
}

// A text of the bytes, or nullopt when a mark is among them.
std::optional<std::string> Text(const std::vector<int>& bytes) {
  std::string text;
  for (const int b : bytes) {
    if (b == Mark) return std::nullopt;
    text += static_cast<char>(b);
  }
  return text;
}

}  // namespace

std::string ModelWords(const std::string& list, int n, std::optional<int64_t> minScore) {
  static const std::regex ScoreForm("[+-]?[0-9]{1,9}");
  std::string words, previous;
  size_t at = 0;
  bool first = true;
  while (at < list.size()) {
    size_t end = list.find_first_of("\r\n", at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    at = end;
    if (at < list.size() && list[at] == '\r') ++at;
    if (at < list.size() && list[at] == '\n') ++at;
    if (!line.empty() && line.back() == '\x1A') line.pop_back();
    // Taken off before Decode, which would make a Mark of it and so lose the first word.
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    first = false;

    const std::vector<std::vector<int>> runs = Runs(Decode(line));
    if (runs.empty()) continue;
    const std::vector<int>& run = runs[0];
    // "cat;50" and "cat 50" both give the score 50. "cat; 50" gives an empty score, since the
    // semicolon ends the first run and the second is then not looked at.
    const auto semicolon = std::find(run.begin(), run.end(), int{';'});
    const std::optional<std::string> word = Text(std::vector<int>(run.begin(), semicolon));
    std::optional<std::string> score;
    if (semicolon != run.end()) {
      score = Text(std::vector<int>(semicolon + 1, run.end()));
    } else if (runs.size() > 1) {
      score = Text(runs[1]);
    }
    if (!word || word->empty()) continue;
    if (minScore) {
      // With a minimum of 50, "+50" stays, while "49", "5x" and a missing score drop the line. At
      // most nine digits pass the form, so stoll cannot overflow.
      if (!score || !std::regex_match(*score, ScoreForm) || std::stoll(*score) < *minScore) continue;
    }
    const std::string token = UpperIntl(*word);
    // Only the last word kept is compared: for n = 3, cat, horse, CAT gives one CAT, but cat, dog,
    // cat gives all three.
    if (static_cast<int>(token.size()) != n || token == previous) continue;
    words += token + "\r\n";
    previous = token;
  }
  return words;
}

std::string ModelCp437ToUtf8(const std::string& text) {
  std::string out;
  Convert("UTF-8", "CP437", text, out);
  return out;
}
