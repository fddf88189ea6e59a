/*
 * Drives the library through its C interface in a scratch folder and holds its results against the
 * lexpak program, literal bytes or expected error codes. WriteFile takes words through create, add
 * and commit, and ReadAll drains a reader into copies. The comparisons with lexpak run both sides
 * on the same input and require equal bytes or equal report text. Handles follow one order
 * throughout: a writer is committed before its bytes are asked for and released with
 * gridlex_abort, and a reader handed out is released with gridlex_close.
 */
#include "gridlex/gridlex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

class Gridlex : public ::testing::Test {
 protected:
  // Declared before dir, which is initialised from it: members are built in the order of their
  // declaration.
  ScratchFolder scratch{"gridlex"};
  fs::path dir = scratch.Path;
  std::string Path(const char* name) const { return (dir / name).string(); }
};

std::vector<std::string> ReadAll(gridlex_reader* reader) {
  std::vector<std::string> words;
  const char* word = nullptr;
  // The end of the words is GRIDLEX_OK with a null word. A failure ends the loop too, so a caller
  // sees it as missing words. The words are copied because the pointer leads into the decoder's
  // output, which later decoding overwrites.
  size_t size = 0;
  while (gridlex_next(reader, &word, &size) == GRIDLEX_OK && word != nullptr) words.emplace_back(word, size);
  return words;
}

gridlex_error WriteFile(const std::string& path, const std::vector<std::string>& words, int sort, int utf8 = 0) {
  // Length 0 leaves the word length to the digits at the end of the path, so "w5" makes a file of
  // five-letter words.
  gridlex_write_options options{0, sort, utf8};
  gridlex_writer* writer = nullptr;
  gridlex_error error = gridlex_create_file(path.c_str(), &options, &writer);
  for (const std::string& word : words) {
    // After the first failure the remaining words and the commit are skipped, so the error
    // returned is the first one.
    if (error == GRIDLEX_OK) error = gridlex_add(writer, word.data(), word.size());
  }
  if (error == GRIDLEX_OK) error = gridlex_commit(writer);
  // Releases the writer on every way out. After a commit the written file stays, which the callers
  // rely on when they read it back.
  gridlex_abort(writer);
  return error;
}

// A file the library writes is the file lexpak writes from the same words, in their order and
// sorted; reading it gives the words lexpak unpacks.
TEST_F(Gridlex, WritesAndReadsTheFilesLexpakWritesAndReads) {
  // The list repeats "crane", gives "crate" in two cases and holds a letter outside ASCII as one
  // code page 437 byte. That literal is split because the c of "clat" would otherwise be read as
  // another hex digit of \x82.
  const std::vector<std::string> words = {"crane",
                                          "CRATE",
                                          "crate",
                                          "brave",
                                          "zebra",
                                          "\x82"
                                          "clat",
                                          "crane"};
  std::string list;
  for (const std::string& word : words) list += word + "\r\n";
  WriteBytes(dir / "list.txt", list);
  for (const int sort : {0, 1}) {
    SCOPED_TRACE(sort);
    ASSERT_EQ(WriteFile(Path("w5"), words, sort), GRIDLEX_OK);
    std::vector<std::string> arguments = {"list.txt", "p5", "--quiet"};
    if (sort != 0) arguments.push_back("--sort");
    ASSERT_EQ(RunLexpak(dir, arguments).ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "w5"), ReadBytes(dir / "p5"));
    // With --lf lexpak ends its lines with a line feed alone, which is how the words read below
    // are joined before the two texts are compared.
    ASSERT_EQ(RunLexpak(dir, {"p5", "back.txt", "/", "--lf", "--quiet"}).ExitCode, 0);
    gridlex_reader* reader = nullptr;
    ASSERT_EQ(gridlex_open_file(Path("w5").c_str(), nullptr, &reader), GRIDLEX_OK);
    EXPECT_EQ(gridlex_reader_length(reader), 5);
    std::string read;
    for (const std::string& word : ReadAll(reader)) read += word + "\n";
    gridlex_close(reader);
    EXPECT_EQ(read, ReadBytes(dir / "back.txt"));
  }
}

// The filter and the queries, words as UTF-8, and batches of whole words.
TEST_F(Gridlex, ReadsWithTheFilterTheQueriesAndInBatches) {
  // In UTF-8 the accented letter takes two bytes, but it counts as one character, so the word
  // passes as five letters long.
  ASSERT_EQ(WriteFile(Path("w5"),
                      {"crane", "crate",
                       "\xC3\xA9"
                       "clat",
                       "react", "trace", "cater"},
                      1, 1),
            GRIDLEX_OK);
  // The options stand in the order length, filter, match, anagram, utf8. In the fifth case "?cter"
  // asks for c, t, e, r and one free letter, which CATER, CRATE and REACT also satisfy; the filter
  // "t" leaves TRACE alone. The last case gives its filter in lower case and still finds the
  // capital, since the reader raises the filter's case.
  const struct {
    gridlex_read_options options;
    std::vector<std::string> words;
  } cases[] = {
      {{0, nullptr, nullptr, nullptr, 1},
       {"CATER", "CRANE", "CRATE", "REACT", "TRACE",
        "\xC3\x89"
        "CLAT"}},
      {{0, "c", nullptr, nullptr, 0}, {"CATER", "CRANE", "CRATE"}},
      {{0, nullptr, "?RA*", nullptr, 0}, {"CRANE", "CRATE", "TRACE"}},
      {{0, nullptr, nullptr, "acter", 0}, {"CATER", "CRATE", "REACT", "TRACE"}},
      {{0, "t", nullptr, "?cter", 0}, {"TRACE"}},
      {{0, "\xC3\xA9", nullptr, nullptr, 1},
       {"\xC3\x89"
        "CLAT"}},
  };
  for (const auto& c : cases) {
    gridlex_reader* reader = nullptr;
    ASSERT_EQ(gridlex_open_file(Path("w5").c_str(), &c.options, &reader), GRIDLEX_OK);
    EXPECT_EQ(ReadAll(reader), c.words);
    gridlex_close(reader);
  }
  gridlex_reader* reader = nullptr;
  ASSERT_EQ(gridlex_open_file(Path("w5").c_str(), nullptr, &reader), GRIDLEX_OK);
  // Two lines of six bytes fill 12 of the 13, and the spare byte must stay unused because a batch
  // holds whole lines only.
  char buffer[13];
  size_t used = 0;
  size_t count = 0;
  std::string batches;
  for (;;) {
    ASSERT_EQ(gridlex_next_batch(reader, buffer, sizeof buffer, &used, &count), GRIDLEX_OK);
    // GRIDLEX_OK with nothing used marks the end. A buffer too small for one line would give
    // GRIDLEX_ERROR_ARGUMENT instead, so the loop cannot spin on it.
    if (used == 0) break;
    // Dividing by six holds because this reader gives code page 437, where the accented capital is
    // one byte; in UTF-8 its line would take seven.
    EXPECT_EQ(count, used / 6);  // two words of five letters and their line feeds at most
    batches.append(buffer, used);
  }
  gridlex_close(reader);
  EXPECT_EQ(batches,
            "CATER\nCRANE\nCRATE\nREACT\nTRACE\n\x90"
            "CLAT\n");

  // Words alone and batches from one reader: each word NUL-ended in its place, and the batch
  // after them the rest, whole lines with their line feeds.
  ASSERT_EQ(gridlex_open_file(Path("w5").c_str(), nullptr, &reader), GRIDLEX_OK);
  std::string taken;
  for (int i = 0; i < 2; ++i) {
    const char* word = nullptr;
    size_t size = 0;
    ASSERT_EQ(gridlex_next(reader, &word, &size), GRIDLEX_OK);
    ASSERT_NE(word, nullptr);
    // strlen stops at the NUL that gridlex_next puts in place of the line feed, so equal lengths
    // show that it sits right behind the word.
    EXPECT_EQ(std::strlen(word), size);
    taken += std::string(word) + "|";
  }
  // The four words left need 24 bytes, so a single batch empties the reader and the gridlex_next
  // after it must give a null word.
  char rest[64];
  ASSERT_EQ(gridlex_next_batch(reader, rest, sizeof rest, &used, &count), GRIDLEX_OK);
  taken.append(rest, used);
  const char* word = nullptr;
  size_t size = 0;
  ASSERT_EQ(gridlex_next(reader, &word, &size), GRIDLEX_OK);
  EXPECT_EQ(word, nullptr);
  gridlex_close(reader);
  EXPECT_EQ(taken,
            "CATER|CRANE|CRATE\nREACT\nTRACE\n\x90"
            "CLAT\n");
  // Still the count of that batch: two of the six words went out singly before it, and
  // gridlex_next does not touch count.
  EXPECT_EQ(count, 4u);
}

// In memory both ways, and words in batches.
TEST_F(Gridlex, WritesIntoMemoryAndReadsFromIt) {
  // Memory has no name to take digits from, so the length is given here and again in the read
  // options below.
  gridlex_write_options options{4, 0, 0};
  gridlex_writer* writer = nullptr;
  ASSERT_EQ(gridlex_create_memory(&options, &writer), GRIDLEX_OK);
  size_t added = 0;
  // The 20 bytes mix line ends and leave the last word without one. The count of words taken
  // includes the second "bark", which is then counted as repeated and not written: 4 added, 3
  // written, 1 repeated.
  ASSERT_EQ(gridlex_add_batch(writer, "barn\r\nbark\nbark\nword", 20, &added), GRIDLEX_OK);
  EXPECT_EQ(added, 4u);
  const void* bytes = nullptr;
  size_t size = 0;
  // Before the commit there are no finished bytes to hand out.
  EXPECT_EQ(gridlex_memory(writer, &bytes, &size), GRIDLEX_ERROR_STATE);
  ASSERT_EQ(gridlex_commit(writer), GRIDLEX_OK);
  ASSERT_EQ(gridlex_memory(writer, &bytes, &size), GRIDLEX_OK);
  // BARK shares BAR with the word before it, so only its K is stored, while WORD shares nothing
  // and is stored whole. The literals are split so that the B and A of BARN are not read as hex
  // digits.
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size),
            "\x0D"
            "BARN\x0A"
            "K\x0D"
            "WORD\x0A");
  EXPECT_EQ(gridlex_written(writer), 3u);
  EXPECT_EQ(gridlex_repeated(writer), 1u);
  gridlex_read_options read{4, nullptr, nullptr, nullptr, 0};
  gridlex_reader* reader = nullptr;
  // The reader views these bytes in place and copies nothing, so the writer they came from is
  // released after the reader is closed.
  ASSERT_EQ(gridlex_open_memory(bytes, size, &read, &reader), GRIDLEX_OK);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"BARN", "BARK", "WORD"}));
  gridlex_close(reader);
  gridlex_abort(writer);
}

// What fails, fails with its code and nothing else: the writer goes on after a word refused,
// and a writer never committed leaves the old file and no temporary file.
TEST_F(Gridlex, FailsWithItsCodeAndKeepsTheOldFile) {
  WriteBytes(dir / "old5", "OLD");
  gridlex_writer* writer = nullptr;
  ASSERT_EQ(gridlex_create_file(Path("old5").c_str(), nullptr, &writer), GRIDLEX_OK);
  EXPECT_EQ(gridlex_add(writer, "four", 4), GRIDLEX_ERROR_LENGTH);
  // Five bytes long, so it passes the length check and is refused for its space.
  EXPECT_EQ(gridlex_add(writer, "ab cd", 5), GRIDLEX_ERROR_CHARACTER);
  EXPECT_EQ(gridlex_add(writer, "crane", 5), GRIDLEX_OK);
  gridlex_abort(writer);
  EXPECT_EQ(ReadBytes(dir / "old5"), "OLD");
  // The one entry is old5 itself; a temporary file left behind would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  gridlex_write_options utf8{5, 0, 1};
  ASSERT_EQ(gridlex_create_memory(&utf8, &writer), GRIDLEX_OK);
  // Seven bytes but five characters, so the length is right and the refusal comes from the euro
  // sign, which code page 437 lacks.
  EXPECT_EQ(gridlex_add(writer,
                        "\xE2\x82\xAC"
                        "uros",
                        7),
            GRIDLEX_ERROR_CHARACTER);  // the euro sign
  // The only word offered was refused, so this also shows that a writer without words can be
  // committed. From here on it takes neither words nor a second commit.
  ASSERT_EQ(gridlex_commit(writer), GRIDLEX_OK);
  EXPECT_EQ(gridlex_add(writer, "crane", 5), GRIDLEX_ERROR_STATE);
  EXPECT_EQ(gridlex_commit(writer), GRIDLEX_ERROR_STATE);
  gridlex_abort(writer);

  // A batch stops at the first word it cannot take, and says how many it took before.
  gridlex_write_options four{4, 0, 0};
  ASSERT_EQ(gridlex_create_memory(&four, &writer), GRIDLEX_OK);
  size_t added = 0;
  EXPECT_EQ(gridlex_add_batch(writer, "barn\nbark\nab d\nword\n", 20, &added), GRIDLEX_ERROR_CHARACTER);
  EXPECT_EQ(added, 2u);
  // The count is that of this call alone: "word" is taken and the five-letter "words" refused,
  // which gives 1 and not 3. The words taken before each refusal stay in the writer, as the bytes
  // below show.
  EXPECT_EQ(gridlex_add_batch(writer, "word\nwords\n", 11, &added), GRIDLEX_ERROR_LENGTH);
  EXPECT_EQ(added, 1u);
  ASSERT_EQ(gridlex_commit(writer), GRIDLEX_OK);
  const void* bytes = nullptr;
  size_t size = 0;
  ASSERT_EQ(gridlex_memory(writer, &bytes, &size), GRIDLEX_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size),
            "\x0D"
            "BARN\x0A"
            "K\x0D"
            "WORD\x0A");
  gridlex_abort(writer);

  EXPECT_EQ(gridlex_create_file(Path("nodigits").c_str(), nullptr, &writer), GRIDLEX_ERROR_NO_LENGTH);
  // The variable still held the writer released above, so null here shows that a failed create
  // clears it.
  EXPECT_EQ(writer, nullptr);
  // A length asked for that no file has is the caller's error; memory has no name to give one.
  gridlex_write_options none{0, 0, 0};
  gridlex_write_options tooLong{32768, 0, 0};
  EXPECT_EQ(gridlex_create_memory(&none, &writer), GRIDLEX_ERROR_NO_LENGTH);
  EXPECT_EQ(gridlex_create_memory(&tooLong, &writer), GRIDLEX_ERROR_ARGUMENT);
  // The name offers a usable 5, but a length asked for is never replaced by the one in the name.
  EXPECT_EQ(gridlex_create_file(Path("words5").c_str(), &tooLong, &writer), GRIDLEX_ERROR_ARGUMENT);
  EXPECT_EQ(writer, nullptr);
  gridlex_read_options negative{-1, nullptr, nullptr, nullptr, 0};
  gridlex_read_options unnamed{0, nullptr, nullptr, nullptr, 0};
  gridlex_reader* inMemory = nullptr;
  // The length is settled before anything is decoded, so the content of the byte plays no part in
  // either refusal.
  EXPECT_EQ(gridlex_open_memory("\x0A", 1, &negative, &inMemory), GRIDLEX_ERROR_ARGUMENT);
  EXPECT_EQ(gridlex_open_memory("\x0A", 1, &unnamed, &inMemory), GRIDLEX_ERROR_NO_LENGTH);
  EXPECT_EQ(inMemory, nullptr);
  gridlex_reader* reader = nullptr;
  EXPECT_EQ(gridlex_open_file(Path("missing5").c_str(), nullptr, &reader), GRIDLEX_ERROR_OPEN);
  EXPECT_STREQ(gridlex_reader_cause(reader), "no such file or directory");
  // A file that cannot be opened still yields a reader, which carries the cause, and it has to be
  // closed like any other.
  gridlex_close(reader);
  const gridlex_read_options bad{5, nullptr, "AB[", nullptr, 0};
  // The query is checked before the file is opened, so what old5 holds does not matter and no
  // reader is handed out to close.
  EXPECT_EQ(gridlex_open_file(Path("old5").c_str(), &bad, &reader), GRIDLEX_ERROR_QUERY);
  EXPECT_EQ(gridlex_open_file(nullptr, nullptr, &reader), GRIDLEX_ERROR_ARGUMENT);
  for (int code = 0; code <= 11; ++code) EXPECT_NE(gridlex_error_text(static_cast<gridlex_error>(code)), nullptr);
}

// The report as lexpak --report prints it: its classes and outputs, a line each.
std::string ReportText(const gridlex_report& report) {
  std::string text;
  for (size_t i = 0; i < report.class_count; ++i) {
    text += std::string(report.classes[i].label) + ": " + std::to_string(report.classes[i].lines) + "\n";
  }
  for (size_t i = 0; i < report.output_count; ++i) {
    const gridlex_report_output& output = report.outputs[i];
    // The nouns agree with their numbers as in the program's own text: 1 and 8 give "1 word, 8
    // bytes".
    text += std::string(output.name) + ": " + std::to_string(output.words) +
            (output.words == 1 ? " word, " : " words, ") + std::to_string(output.bytes) +
            (output.bytes == 1 ? " byte" : " bytes") + "\n";
  }
  return text;
}

// Packing through the library writes the files lexpak writes and gives its report and
// warnings as records.
TEST_F(Gridlex, PacksAListAsLexpakDoes) {
  // The lists are made to collide: "badword" and "newword" have different scores in both, "retry"
  // comes twice in one list, "ice cream" equals "icecream" only without its space, and "zebra" is
  // both added and excluded.
  WriteBytes(dir / "mine.txt", "badword;0\nnewword;60\nice cream;50\nretry;10\nretry;80\n");
  WriteBytes(dir / "base.txt", "badword;60\nnewword;20\nzebra;70\nicecream;90\n");
  WriteBytes(dir / "never.txt", "zebra\n");
  // No word in the lists has six letters, so that length covers an output without words.
  const int lengths[] = {5, 6, 7, 8};
  const char* add[] = {"base.txt"};
  const char* exclude[] = {"never.txt"};
  gridlex_pack_options options{};
  options.lengths = lengths;
  options.length_count = 4;
  options.add = add;
  options.add_count = 1;
  options.exclude = exclude;
  options.exclude_count = 1;
  // An empty text turns the letters option on without a language, like the bare --letters below;
  // null would leave it off.
  options.letters = "";
  options.has_min_score = 1;
  options.min_score = 50;
  const fs::path before = fs::current_path();
  fs::current_path(dir);  // the names as a maker's command line gives them
  gridlex_report* report = nullptr;
  const gridlex_error error = gridlex_pack("mine.txt", "lib", &options, &report);
  // The current folder belongs to the whole process, so it is put back before an assertion can
  // leave the test.
  fs::current_path(before);
  ASSERT_EQ(error, GRIDLEX_OK) << report->failure;
  const ProgramRun run = RunLexpak(dir, {"mine.txt", "cli", "--lengths=5-8", "--add=base.txt", "--exclude=never.txt",
                                         "--letters", "--min-score=50", "--report", "--quiet"});
  ASSERT_EQ(run.ExitCode, 0);
  for (const int n : lengths) {
    EXPECT_EQ(ReadBytes(dir / ("lib" + std::to_string(n))), ReadBytes(dir / ("cli" + std::to_string(n)))) << n;
  }
  std::string cli;
  std::string warnings;
  for (size_t at = 0; at < run.Errors.size();) {
    const size_t end = run.Errors.find('\n', at);
    const std::string line = run.Errors.substr(at, end - at);
    at = end + 1;
    // The prefix is 17 characters long, hence the 17 cut off below. Lines without it are taken as
    // the report.
    if (line.rfind("lexpak: warning: ", 0) == 0) {
      warnings += line.substr(17) + "\n";
    } else {
      cli += line + "\n";
    }
  }
  std::string expected = cli;
  for (const int n : lengths) {
    const std::string digits = std::to_string(n);
    // The colon ties the search to the output's own report line; "cli5:" becomes "lib5:" since
    // only the four characters before the colon are replaced.
    expected.replace(expected.find("cli" + digits + ":"), 3 + digits.size(), "lib" + digits);
  }
  EXPECT_EQ(ReportText(*report), expected);
  std::string libraryWarnings;
  for (size_t i = 0; i < report->warning_count; ++i) libraryWarnings += std::string(report->warnings[i]) + "\n";
  for (const int n : lengths) {
    const std::string digits = std::to_string(n);
    // A warning may name an output more than once, so this repeats until none is left. It ends
    // because the new name does not contain the old one.
    for (size_t at; (at = libraryWarnings.find("lib" + digits)) != std::string::npos;) {
      libraryWarnings.replace(at, 3 + digits.size(), "cli" + digits);
    }
  }
  EXPECT_EQ(libraryWarnings, warnings);
  EXPECT_STREQ(report->failure, "");
  gridlex_free_report(report);
}

TEST_F(Gridlex, APackThatFailsSaysWhyAndKeepsTheOldFiles) {
  WriteBytes(dir / "mine.txt", "crane\n");
  WriteBytes(dir / "w5", "OLD");
  const char* add[] = {"gone.txt"};
  gridlex_pack_options options{};
  options.add = add;
  options.add_count = 1;
  gridlex_report* report = nullptr;
  EXPECT_EQ(gridlex_pack(Path("mine.txt").c_str(), Path("w5").c_str(), &options, &report), GRIDLEX_ERROR_OPEN);
  // A failed pack still hands out a report, which holds the reason and must be freed.
  EXPECT_EQ(std::string(report->failure), "gone.txt: no such file or directory");
  EXPECT_EQ(ReadBytes(dir / "w5"), "OLD");
  gridlex_free_report(report);
  options.add_count = 0;
  options.letters = "xx";
  // The letters are refused before any file is opened. With no place for a report, gridlex_pack
  // frees its record itself.
  EXPECT_EQ(gridlex_pack(Path("mine.txt").c_str(), Path("w5").c_str(), &options, nullptr), GRIDLEX_ERROR_ARGUMENT);
  options.letters = nullptr;
  EXPECT_EQ(gridlex_pack(Path("w5").c_str(), Path("w5").c_str(), &options, &report), GRIDLEX_ERROR_ARGUMENT);
  EXPECT_NE(std::string(report->failure).find("the two names are the same file"), std::string::npos);
  gridlex_free_report(report);
}

}  // namespace
