#include "gridlex/gridlex.h"

#include <gtest/gtest.h>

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
  ScratchFolder scratch{"gridlex"};
  fs::path dir = scratch.Path;
  std::string Path(const char* name) const { return (dir / name).string(); }
};

std::vector<std::string> ReadAll(gridlex_reader* reader) {
  std::vector<std::string> words;
  const char* word = nullptr;
  size_t size = 0;
  while (gridlex_next(reader, &word, &size) == GRIDLEX_OK && word != nullptr) words.emplace_back(word, size);
  return words;
}

gridlex_error WriteFile(const std::string& path, const std::vector<std::string>& words, int sort, int utf8 = 0) {
  gridlex_write_options options{0, sort, utf8};
  gridlex_writer* writer = nullptr;
  gridlex_error error = gridlex_create_file(path.c_str(), &options, &writer);
  for (const std::string& word : words) {
    if (error == GRIDLEX_OK) error = gridlex_add(writer, word.data(), word.size());
  }
  if (error == GRIDLEX_OK) error = gridlex_commit(writer);
  gridlex_abort(writer);
  return error;
}

// A file the library writes is the file lexpak writes from the same words, in their order and
// sorted; reading it gives the words lexpak unpacks.
TEST_F(Gridlex, WritesAndReadsTheFilesLexpakWritesAndReads) {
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
  ASSERT_EQ(WriteFile(Path("w5"),
                      {"crane", "crate",
                       "\xC3\xA9"
                       "clat",
                       "react", "trace", "cater"},
                      1, 1),
            GRIDLEX_OK);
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
  char buffer[13];
  size_t used = 0;
  size_t count = 0;
  std::string batches;
  for (;;) {
    ASSERT_EQ(gridlex_next_batch(reader, buffer, sizeof buffer, &used, &count), GRIDLEX_OK);
    if (used == 0) break;
    EXPECT_EQ(count, used / 6);  // two words of five letters and their line feeds at most
    batches.append(buffer, used);
  }
  gridlex_close(reader);
  EXPECT_EQ(batches,
            "CATER\nCRANE\nCRATE\nREACT\nTRACE\n\x90"
            "CLAT\n");
}

// In memory both ways, and words in batches.
TEST_F(Gridlex, WritesIntoMemoryAndReadsFromIt) {
  gridlex_write_options options{4, 0, 0};
  gridlex_writer* writer = nullptr;
  ASSERT_EQ(gridlex_create_memory(&options, &writer), GRIDLEX_OK);
  size_t added = 0;
  ASSERT_EQ(gridlex_add_batch(writer, "barn\r\nbark\nbark\nword", 20, &added), GRIDLEX_OK);
  EXPECT_EQ(added, 4u);
  const void* bytes = nullptr;
  size_t size = 0;
  EXPECT_EQ(gridlex_memory(writer, &bytes, &size), GRIDLEX_ERROR_STATE);
  ASSERT_EQ(gridlex_commit(writer), GRIDLEX_OK);
  ASSERT_EQ(gridlex_memory(writer, &bytes, &size), GRIDLEX_OK);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size),
            "\x0D"
            "BARN\x0A"
            "K\x0D"
            "WORD\x0A");
  EXPECT_EQ(gridlex_written(writer), 3u);
  EXPECT_EQ(gridlex_repeated(writer), 1u);
  gridlex_read_options read{4, nullptr, nullptr, nullptr, 0};
  gridlex_reader* reader = nullptr;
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
  EXPECT_EQ(gridlex_add(writer, "ab cd", 5), GRIDLEX_ERROR_CHARACTER);
  EXPECT_EQ(gridlex_add(writer, "crane", 5), GRIDLEX_OK);
  gridlex_abort(writer);
  EXPECT_EQ(ReadBytes(dir / "old5"), "OLD");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  gridlex_write_options utf8{5, 0, 1};
  ASSERT_EQ(gridlex_create_memory(&utf8, &writer), GRIDLEX_OK);
  EXPECT_EQ(gridlex_add(writer,
                        "\xE2\x82\xAC"
                        "uros",
                        7),
            GRIDLEX_ERROR_CHARACTER);  // the euro sign
  ASSERT_EQ(gridlex_commit(writer), GRIDLEX_OK);
  EXPECT_EQ(gridlex_add(writer, "crane", 5), GRIDLEX_ERROR_STATE);
  EXPECT_EQ(gridlex_commit(writer), GRIDLEX_ERROR_STATE);
  gridlex_abort(writer);

  EXPECT_EQ(gridlex_create_file(Path("nodigits").c_str(), nullptr, &writer), GRIDLEX_ERROR_NO_LENGTH);
  EXPECT_EQ(writer, nullptr);
  gridlex_reader* reader = nullptr;
  EXPECT_EQ(gridlex_open_file(Path("missing5").c_str(), nullptr, &reader), GRIDLEX_ERROR_OPEN);
  EXPECT_STREQ(gridlex_reader_cause(reader), "no such file or directory");
  gridlex_close(reader);
  const gridlex_read_options bad{5, nullptr, "AB[", nullptr, 0};
  EXPECT_EQ(gridlex_open_file(Path("old5").c_str(), &bad, &reader), GRIDLEX_ERROR_QUERY);
  EXPECT_EQ(gridlex_open_file(nullptr, nullptr, &reader), GRIDLEX_ERROR_ARGUMENT);
  for (int code = 0; code <= 11; ++code) EXPECT_NE(gridlex_error_text(static_cast<gridlex_error>(code)), nullptr);
}

}  // namespace
