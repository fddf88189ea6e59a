// --report counts every line of a list in exactly one class, whichever pass packs it: the one
// file's coder (on one worker or several), a set's, and the sorted one. The count is checked
// against a model that knows each line's class from how the line was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "converter/diagnostics.h"
#include "converter/main_sequence.h"
#include "converter/word_set.h"
#include "host/command_tail.h"
#include "testing/memory_files.h"
#include "textutil/cp437_text.h"
#include "wordlist/conversion_machine.h"

namespace {

// A kind of line and what it gives: the word (upper-cased code page 437) as it stands and
// reduced to letters; nullopt for a word with an unusable character, "" for no word.
struct Piece {
  // Raw bytes of the line without its end; the test appends "\n" or "\r\n" itself, so a piece must
  // not hold either.
  std::string Text;
  std::optional<std::string> Word;
  std::optional<std::string> Letters;
  // The number after the word, behind a semicolon or a blank: "fghij;60" gives 60 and "fghij 30"
  // gives 30, while "fghij;" gives none.
  std::optional<int> Score;
};

// CountLines and NotUtf8 refer to these by index, and the test ends its list with piece 0, which
// therefore has to stay a non-empty text. Different spellings share a word ("abcd" and "Abcd"), so
// a repeat can come from two different pieces.
const std::vector<Piece> Pieces = {
    {"abcd", "ABCD", "ABCD", {}},
    {"Abcd", "ABCD", "ABCD", {}},
    {"abcde", "ABCDE", "ABCDE", {}},
    {"ABCDE", "ABCDE", "ABCDE", {}},
    {"abcdef", "ABCDEF", "ABCDEF", {}},
    {"wxyz", "WXYZ", "WXYZ", {}},
    {"", "", "", {}},
    {"  \t", "", "", {}},
    {";7", "", "", 7},
    {"ab\xE2\x82\xAC"
     "cd",
     std::nullopt,
     std::nullopt,
     {}},  // the euro sign
    {"ab\xE2\x82\xAC;70", std::nullopt, std::nullopt, 70},
    {"caf\xC3\xA9", "CAF\x90", "CAFE", {}},          // UTF-8
    {"caf\x82", "CAF\x90", "CAFE", {}},              // code page 437
    {"x\xE9t\xE9", "X\xE9T\xE9", std::nullopt, {}},  // Latin-1, read as code page 437: E9h is a theta
    {"fghij;60", "FGHIJ", "FGHIJ", 60},
    {"fghij 30", "FGHIJ", "FGHIJ", 30},
    {"fghij;", "FGHIJ", "FGHIJ", {}},
    {"klmn;55", "KLMN", "KLMN", 55},
    {"  klmn\tand more", "KLMN", "KLMN", {}},
    {"it's", "IT'S", "ITS", {}},
    {"a-b-c", "A-B-C", "ABC", {}},
    {"ab1", "AB1", std::nullopt, {}},
    {"--", "--", "", {}},
    {"pqrst\xC3\xA9", "PQRST\x90", "PQRSTE", {}},
    {"\xC3\xA9t\xC3\xA9s", "\x90T\x90S", "ETES", {}},
    {"\xC3\xA9t\xC3\xA9;80", "\x90T\x90", "ETE", 80},
    {"aeiou 51", "AEIOU", "AEIOU", 51},
    {"aeio 49", "AEIO", "AEIO", 49},
};

// The cases fill this by position, so the order of the fields matters: {"...", {}, false, false,
// 50, 55} means unsorted, words as they stand, minimum 50, default 55.
struct Options {
  const char* what;
  std::vector<int16_t> Lengths;  // empty: the one file of length 5
  bool Sort = false;
  bool Letters = false;
  std::optional<int64_t> MinScore{};
  std::optional<int64_t> DefaultScore{};
};

// Each line adds one to Lines and one to exactly one of the other counters, so those seven sum to
// Lines; the values of KeptOf sum to Kept.
struct Model {
  int64_t Lines = 0;
  int64_t Kept = 0;
  int64_t Repeated = 0;
  int64_t OtherLengths = 0;
  int64_t Below = 0;
  int64_t NoScore = 0;
  int64_t Unusable = 0;
  int64_t NoWord = 0;
  std::map<size_t, int64_t> KeptOf;  // by length
};

// The lines of pieces that hold bytes of 80h or more and are not UTF-8: their number and the
// first one's.
std::pair<int64_t, int64_t> NotUtf8(const std::vector<size_t>& lines) {
  int64_t count = 0;
  int64_t first = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& text = Pieces[lines[i]].Text;
    // These are the two pieces whose high bytes do not form UTF-8; a new piece of that kind has to
    // be added here too.
    if (text == "caf\x82" || text == "x\xE9t\xE9") {
      // Line numbers start at 1, and first stays 0 when nothing matches: pieces 0, 12, 13 in that
      // order give {2, 2}.
      if (count++ == 0) first = static_cast<int64_t>(i) + 1;
    }
  }
  return {count, first};
}

// Counts the lines by the first class that holds each.
Model CountLines(const std::vector<size_t>& lines, const Options& options) {
  // The order of the tests below is the rule being modelled: a line stops at the first class that
  // takes it. So ";7" has no word even when 7 is below the minimum, and "abcdef" without a score
  // counts as no score rather than as another length.
  Model model;
  const std::vector<int16_t> lengths = options.Lengths.empty() ? std::vector<int16_t>{5} : options.Lengths;
  // The last word kept of each length. Unsorted, a word repeats only against this one: for lengths
  // 4 and 5, abcd, abcde, abcd keeps two and repeats one, but abcd, wxyz, abcd keeps all three.
  std::map<size_t, std::string> last;
  // The words seen of each length, used when sorting, where equal words meet wherever they stood:
  // abcd, wxyz, abcd then keeps two and repeats one.
  std::map<size_t, std::set<std::string>> held;
  for (const size_t index : lines) {
    const Piece& piece = Pieces[index];
    ++model.Lines;
    // The choice can move a line to another class: "--" is a word of length 2 as it stands but no
    // word once reduced to letters, and "ab1" turns from a word of length 3 into an unusable one.
    const std::optional<std::string>& word = options.Letters ? piece.Letters : piece.Word;
    if (word && word->empty()) {
      ++model.NoWord;
    } else if (!word) {
      ++model.Unusable;
    } else if (options.MinScore && !piece.Score && !options.DefaultScore) {
      // With a default score this class stays empty: against a minimum of 50, a default of 40 puts
      // unscored lines below it, and 55 lets them go on to the length test.
      ++model.NoScore;
    } else if (options.MinScore && piece.Score.value_or(static_cast<int>(*options.DefaultScore)) < *options.MinScore) {
      // A score equal to the minimum passes; with 50, "aeio 49" stops here and "aeiou 51" goes on.
      ++model.Below;
    } else if (std::find(lengths.begin(), lengths.end(), static_cast<int16_t>(word->size())) == lengths.end()) {
      ++model.OtherLengths;
    } else if (options.Sort ? !held[word->size()].insert(*word).second : last[word->size()] == *word) {
      // When sorting, the insert in the condition both tests and records the word, so its first
      // occurrence is kept and later ones land here.
      ++model.Repeated;
    } else {
      ++model.Kept;
      ++model.KeptOf[word->size()];
      // Updated for kept lines only, so a line of another class between two equal words does not
      // hide the repeat.
      last[word->size()] = *word;
    }
  }
  return model;
}

// How the work is divided, which must not change any count. The defaults give one worker and a
// chunk larger than the test's list of about 30,000 bytes.
struct Spread {
  size_t Workers = 1;
  size_t ChunkBytes = 256 * 1024;
};

// The report of packing the list with the options.
std::string Report(const std::string& list, const Options& options, const Spread& spread,
                   std::map<std::string, size_t>& bytes, std::pair<int64_t, int64_t>& notUtf8) {
  // Packs the list on a disk in memory, then unpacks each file it made to check its layout. Sizes
  // and the count of lines that are not UTF-8 go out through the last two parameters, and the
  // report text is the result.
  auto disk = std::make_shared<MemoryDisk>();
  disk->Put("list.txt", list);
  const std::string output = options.Lengths.empty() ? "out5" : "set";
  CommandLine line = BuildCommandTail({"list.txt", output});
  if (!options.Lengths.empty()) AddMemberWords(line.Words, "SET", options.Lengths);
  MemoryFiles files(disk, 1024);
  ConversionMachine machine(files);
  machine.Record.Workers = spread.Workers;
  machine.Record.ChunkBytes = spread.ChunkBytes;
  machine.Record.Options.Lengths = options.Lengths;
  machine.Record.Options.Sort = options.Sort;
  machine.Record.Options.Letters = options.Letters;
  machine.Record.Options.MinScore = options.MinScore;
  machine.Record.Options.DefaultScore = options.DefaultScore;
  machine.Record.Options.Report = true;
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void.
  EXPECT_EQ(MainSequence(machine.Record, line.Tail), 0);
  for (const int16_t length : options.Lengths.empty() ? std::vector<int16_t>{5} : options.Lengths) {
    const std::string name = options.Lengths.empty() ? output : "set" + std::to_string(length);
    // An absent file is entered with size 0, so Expected finds each name it looks up.
    bytes[name] = disk->Get(name).value_or("").size();
    // What packing wrote keeps the layout.
    MemoryFiles back(disk);
    ConversionMachine unpack(back);
    unpack.Record.Workers = spread.Workers;
    unpack.Record.ChunkBytes = spread.ChunkBytes;
    EXPECT_EQ(MainSequence(unpack.Record, BuildCommandTail({name, "back.txt", "/"}).Tail), 0);
    EXPECT_EQ(unpack.Record.LayoutBreak, -1) << name;
  }
  notUtf8 = {machine.Record.NotUtf8.Count, machine.Record.NotUtf8.First};
  return ReportLines(machine.Record, line.Words);
}

std::string Expected(const Model& model, const Options& options, const std::map<std::string, size_t>& bytes) {
  // The counts come from the model, but the sizes are those Report found on the disk, so Report
  // has to run first with the same options; bytes.at throws for a name it did not enter.
  std::string text =
      "lines read: " + std::to_string(model.Lines) + "\nkept: " + std::to_string(model.Kept) +
      "\nrepeated: " + std::to_string(model.Repeated) + "\nother lengths: " + std::to_string(model.OtherLengths) +
      "\nbelow the minimum score: " + std::to_string(model.Below) + "\nno score: " + std::to_string(model.NoScore) +
      "\nunusable character: " + std::to_string(model.Unusable) + "\nno word: " + std::to_string(model.NoWord) + "\n";
  for (const int16_t length : options.Lengths.empty() ? std::vector<int16_t>{5} : options.Lengths) {
    const std::string name = options.Lengths.empty() ? "out5" : "set" + std::to_string(length);
    const auto kept = model.KeptOf.find(static_cast<size_t>(length));
    // A length with no kept word has no entry in KeptOf and shows as "0 words"; the singular is
    // for exactly 1.
    const int64_t words = kept == model.KeptOf.end() ? 0 : kept->second;
    text += name + ": " + std::to_string(words) + (words == 1 ? " word, " : " words, ") +
            std::to_string(bytes.at(name)) + (bytes.at(name) == 1 ? " byte\n" : " bytes\n");
  }
  return text;
}

TEST(ReportLines, CountsEveryLineInTheFirstClassThatHoldsIt) {
  // Length 3 is there for pieces that shrink to it, such as "a-b-c" to ABC. The last case leaves
  // out 5, a gap inside the set, and its default of 45 puts unscored lines below the minimum.
  const std::vector<Options> cases = {
      {"one file", {}},
      {"one file, sorted", {}, true},
      {"one file, letters", {}, false, true},
      {"one file, a minimum score", {}, false, false, 50},
      {"one file, a minimum score and letters", {}, false, true, 50},
      {"one file, a default score that reaches the minimum", {}, false, false, 50, 55},
      {"one file, a default score below the minimum", {}, false, false, 50, 40},
      {"one file, sorted, a minimum score", {}, true, false, 50},
      {"a set", {4, 5, 6}},
      {"a set, sorted", {4, 5, 6}, true},
      {"a set, letters", {3, 4, 5, 6}, false, true},
      {"a set, a minimum score", {4, 5, 6}, false, false, 50},
      {"a set, sorted, letters and a minimum score", {3, 4, 6}, true, true, 50, 45},
  };
  // Chunks of 40 bytes and of 1 byte are far smaller than the list, so their edges can fall inside
  // a word or between "\r" and "\n".
  const std::vector<Spread> spreads = {{1, 256 * 1024}, {3, 40}, {3, 1}};
  // A fixed seed repeats the same lists on each run; the generator carries on between the two, so
  // they differ in more than the mark.
  std::mt19937 random(29);
  for (const bool byteOrderMark : {false, true}) {
    // Runs of the same piece make repeats; line ends of both kinds; a last line without one.
    std::vector<size_t> lines;
    // The mark goes into the list but not into lines: it must neither count as a line nor spoil
    // the first word.
    std::string list = byteOrderMark ? "\xEF\xBB\xBF" : "";
    while (list.size() < 30000) {
      const size_t index = random() % Pieces.size();
      // Three times in four the piece stands once; otherwise one to three copies follow each
      // other.
      for (size_t n = random() % 4 == 0 ? 1 + random() % 3 : 1; n > 0; --n) {
        lines.push_back(index);
        list += Pieces[index].Text + (random() % 3 == 0 ? "\n" : "\r\n");
      }
    }
    lines.push_back(0);
    list += Pieces[0].Text;
    for (const Options& options : cases) {
      // One model serves all the spreads, since the counts may not depend on them.
      const Model model = CountLines(lines, options);
      for (const Spread& spread : spreads) {
        SCOPED_TRACE(std::string(options.what) + ", " + std::to_string(spread.Workers) + " workers, chunks of " +
                     std::to_string(spread.ChunkBytes) + (byteOrderMark ? ", a byte-order mark" : ""));
        std::map<std::string, size_t> bytes;
        std::pair<int64_t, int64_t> notUtf8;
        const std::string report = Report(list, options, spread, bytes, notUtf8);
        EXPECT_EQ(report, Expected(model, options, bytes));
        EXPECT_EQ(notUtf8, NotUtf8(lines));
      }
    }
  }
}

// Unpacking: the words read from each file, and those the letter filter let through, on one
// worker and on several.
TEST(ReportLines, CountsTheWordsReadAndWritten) {
  std::mt19937 random(31);
  std::string list;
  for (int i = 0; i < 6000; ++i) {
    std::string word;
    const size_t size = 4 + random() % 3;
    for (size_t j = 0; j < size; ++j) word += static_cast<char>('a' + random() % 4);
    list += word + "\r\n";
  }
  for (const bool set : {false, true}) {
    auto disk = std::make_shared<MemoryDisk>();
    disk->Put("list.txt", list);
    // No lengths means the single file of length 5, so words of 4 and 6 letters are then left out
    // when packing.
    const std::vector<int16_t> lengths = set ? std::vector<int16_t>{4, 5, 6} : std::vector<int16_t>{};
    {
      const CommandLine line = BuildCommandTail({"list.txt", set ? "set" : "out5"});
      MemoryFiles files(disk);
      ConversionMachine machine(files);
      machine.Record.Options.Lengths = lengths;
      // ASSERT, since the unpacking below has nothing to read if packing failed.
      ASSERT_EQ(MainSequence(machine.Record, line.Tail), 0);
    }
    for (const Spread& spread : std::vector<Spread>{{1, 256 * 1024}, {3, 40}, {3, 1000}}) {
      SCOPED_TRACE(std::to_string(spread.Workers) + " workers, chunks of " + std::to_string(spread.ChunkBytes) +
                   (set ? ", a set" : ""));
      CommandLine line = BuildCommandTail({set ? "set" : "out5", "back.txt", "/b"});
      if (set) AddMemberWords(line.Words, "SET", lengths);
      MemoryFiles files(disk);
      ConversionMachine machine(files);
      machine.Record.Options.Lengths = lengths;
      machine.Record.Options.Report = true;
      machine.Record.Workers = spread.Workers;
      machine.Record.ChunkBytes = spread.ChunkBytes;
      ASSERT_EQ(MainSequence(machine.Record, line.Tail), 0);
      const std::string back = disk->Get("back.txt").value_or("");
      // Each word read is one record of its file: a marker (a byte of 32 or less) and its data.
      std::string expected;
      int64_t read = 0;
      std::string fileLines;
      for (const int16_t length : set ? lengths : std::vector<int16_t>{5}) {
        const std::string name = set ? "set" + std::to_string(length) : "out5";
        const std::string file = disk->Get(name).value_or("");
        // The comparison with 0 keeps out bytes of 80h and more where char is signed, and the last
        // byte of the file is not counted.
        const auto words = std::count_if(file.begin(), file.end() - 1, [](char c) { return c >= 0 && c <= 32; });
        read += words;
        fileLines += name + ": " + std::to_string(words) + (words == 1 ? " word\n" : " words\n");
      }
      // Each written word ends in one "\n", so the line ends give the number.
      const auto written = std::count(back.begin(), back.end(), '\n');
      EXPECT_GT(written, 0);
      // Strictly between 0 and read, so the filter "/b" is seen both to pass words and to hold
      // some back.
      EXPECT_LT(written, read);
      EXPECT_EQ(ReportLines(machine.Record, line.Words),
                "words read: " + std::to_string(read) + "\nwritten: " + std::to_string(written) + "\n" + fileLines);
    }
  }
}

}  // namespace
