// The write-back starter beside a writer: files written interleaved, closed and their
// descriptors taken again, and the starter ended with ranges still waiting. Whatever it starts,
// the bytes in the files are the bytes written, and no call waits for ever.
#include "host/posix/write_back.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "host/thread_start.h"

namespace {

constexpr size_t Block = 64 * 1024;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes count blocks to each of the files in turn, telling starter of every write; a block
// is its file's index and the block's number.
std::vector<int> WriteInTurn(WriteBackStarter& starter, const std::vector<std::string>& paths, size_t count) {
  std::vector<int> fds;
  for (const std::string& path : paths) fds.push_back(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644));
  for (size_t block = 0; block < count; ++block) {
    for (size_t file = 0; file < fds.size(); ++file) {
      const std::string bytes(Block, static_cast<char>('a' + (file + block) % 26));
      const auto offset = static_cast<off_t>(block * Block);
      EXPECT_EQ(pwrite(fds[file], bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
      starter.Wrote(fds[file], offset, bytes.size());
    }
  }
  return fds;
}

std::string Expected(size_t file, size_t count) {
  std::string bytes;
  for (size_t block = 0; block < count; ++block)
    bytes += std::string(Block, static_cast<char>('a' + (file + block) % 26));
  return bytes;
}

TEST(WriteBackStarter, FilesKeepTheirBytesAndEveryCallReturns) {
  ScratchFolder scratch{"write-back"};
  const std::vector<std::string> paths = {(scratch.Path / "a").string(), (scratch.Path / "b").string(),
                                          (scratch.Path / "c").string()};
  for (const size_t count : {size_t{1}, size_t{70}}) {
    SCOPED_TRACE(std::to_string(count) + " blocks a file");
    WriteBackStarter starter;
    for (int round = 0; round < 2; ++round) {
      // The same descriptors again each round: what was known of a closed one is forgotten.
      for (const int fd : WriteInTurn(starter, paths, count)) {
        starter.Forget(fd);
        close(fd);
      }
      for (size_t file = 0; file < paths.size(); ++file) EXPECT_EQ(ReadBytes(paths[file]), Expected(file, count));
    }
  }
}

// A system that refuses the thread (a process limit): the starter goes without, and every call
// returns with the bytes as written.
TEST(WriteBackStarter, GoesWithoutTheThreadTheSystemRefuses) {
  ScratchFolder scratch{"write-back-refused"};
  const std::vector<std::string> paths = {(scratch.Path / "a").string(), (scratch.Path / "b").string()};
  RefuseThreadStarts([](int64_t) { return true; });
  {
    WriteBackStarter starter;
    for (const int fd : WriteInTurn(starter, paths, 70)) {
      starter.Forget(fd);
      close(fd);
    }
  }
  RefuseThreadStarts({});
  for (size_t file = 0; file < paths.size(); ++file) EXPECT_EQ(ReadBytes(paths[file]), Expected(file, 70));
}

TEST(WriteBackStarter, EndsWithRangesStillWaitingAndTakesWritesAnywhere) {
  ScratchFolder scratch{"write-back-end"};
  const std::string path = (scratch.Path / "x").string();
  std::vector<int> fds;
  {
    WriteBackStarter starter;
    fds = WriteInTurn(starter, {path}, 80);
    // Bytes written back over the start and past the end start ranges of their own.
    const std::string bytes(Block, 'z');
    for (const off_t offset : {off_t{0}, off_t{200 * Block}, off_t{3 * Block}}) {
      ASSERT_EQ(pwrite(fds[0], bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
      starter.Wrote(fds[0], offset, bytes.size());
    }
  }
  for (const int fd : fds) close(fd);
  std::string expected = Expected(0, 80);
  expected.replace(0, Block, std::string(Block, 'z'));
  expected.replace(3 * Block, Block, std::string(Block, 'z'));
  expected.resize(200 * Block, '\0');
  expected += std::string(Block, 'z');
  EXPECT_EQ(ReadBytes(path), expected);
}

}  // namespace
