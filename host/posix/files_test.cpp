#include "host/posix/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/files_conformance.h"
#include "host/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
 protected:
  // The services take names as strings, so the leaf is joined to the scratch folder here.
  std::string Name(const std::string& leaf) const { return (folder / leaf).string(); }
  // The stream is a temporary that closes at the end of the statement, so the bytes have left it
  // before the next call looks. An existing file is emptied and rewritten in place, which an
  // already open descriptor sees.
  void Put(const std::string& leaf, const std::string& content) const {
    std::ofstream(folder / leaf, std::ios::binary) << content;
  }
  // A missing file gives an empty string, just as an empty file does.
  std::string Get(const std::string& leaf) const {
    std::ifstream in(folder / leaf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Must stay declared before folder, which is initialized from its Path.
  ScratchFolder scratch{"posix-files"};
  fs::path folder = scratch.Path;
};

TEST_F(PosixFilesTest, NoHandleLeftGivesCode4) {
  Put("A.TXT", "abc");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  PosixFiles files;
  rlimit low = saved;
  // Only the soft limit goes down; with the hard limit left alone the process may raise it again.
  low.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  HostAnswer answer;
  // Twenty opens cannot fit under 16 descriptors: with 0, 1 and 2 taken, at most 13 succeed. The
  // loop stops at the first failure, so answer holds that one.
  for (int i = 0; i < 20 && answer.FailureCode == 0; ++i) answer = files.Open(Name("A.TXT"), HostAccess::ReadOnly);
  // Restored before the check, since the limit holds for the whole process and later tests need
  // their descriptors.
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(answer.FailureCode, 4);
}

// A name that starts with a dot is a hidden file, found only by a search that asks for those.
TEST_F(PosixFilesTest, ADotNameIsAHiddenFile) {
  Put(".HID", "a");
  PosixFiles files;
  EXPECT_EQ(files.GetAttributes(Name(".HID")).Value, AttrArchive | AttrHidden);
  EXPECT_EQ(files.FindFirst(Name(".HID"), AttrArchive).FailureCode, 2);
  EXPECT_EQ(files.FindFirst(Name(".HID"), AttrHidden).FailureCode, 0);
}

TEST_F(PosixFilesTest, RunningProgramIsASharingViolation) {
  PosixFiles files;
  // The link is resolved first so that the open gets the program's real path. Linux refuses to
  // open a running program for writing; the call itself reports that as plain access denied, 5,
  // and only the extended error tells the sharing violation, 32.
  const HostAnswer answer = files.Open(fs::read_symlink("/proc/self/exe").string(), HostAccess::ReadWrite);
  if (answer.FailureCode == 0) GTEST_SKIP() << "this system lets a running program be written";
  EXPECT_EQ(answer.FailureCode, 5);
  EXPECT_EQ(files.ExtendedError().Value, 32);
}

TEST_F(PosixFilesTest, CodePage437NamesBecomeUtf8) {
  PosixFiles files;
  fs::create_directory(folder / "SUB");
  const HostAnswer created = files.Create(Name("SUB\\CAF\x82"), AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  files.Close(static_cast<int16_t>(created.Value));
  files.Commit(true);
  EXPECT_TRUE(fs::exists(folder / "SUB" / "CAF\xC3\xA9"));
}

// On /dev/full each write to the device fails for lack of space. As in DOS, the write call reports
// this as a short count with code 0. Bytes already accepted into the buffer can fail only later,
// and then the close reports it with 21.
TEST_F(PosixFilesTest, AFullDeviceSurfacesAtTheWriteOrTheClose) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    size_t BufferSize;
    uint32_t Count;
    int64_t Stored;
    uint16_t CloseCode;
  };
  const std::vector<Case> cases = {
      {0, 10, 0, 0},     // straight to the device: a short write
      {64, 10, 10, 21},  // waits in the buffer; the close cannot store it
      {64, 100, 0, 0},   // fills a block: the write itself comes back short
  };
  for (const auto& c : cases) {
    PosixFiles files(c.BufferSize);
    const HostAnswer opened = files.Open("/dev/full", HostAccess::ReadWrite);
    ASSERT_EQ(opened.FailureCode, 0);
    const auto handle = static_cast<int16_t>(opened.Value);
    const std::string data(c.Count, 'x');
    const HostAnswer written = files.Write(handle, data.data(), c.Count);
    EXPECT_EQ(written.FailureCode, 0) << c.BufferSize << "/" << c.Count;
    EXPECT_EQ(written.Value, c.Stored) << c.BufferSize << "/" << c.Count;
    EXPECT_EQ(files.Close(handle).FailureCode, c.CloseCode) << c.BufferSize << "/" << c.Count;
  }
}

// With a file-size limit the disk "fills" at a known byte: the write that meets the limit
// comes back short, and the file holds a prefix of what was written, never more than reported.
TEST_F(PosixFilesTest, AShortBlockWriteIsReportedByTheWriteThatTriggeredIt) {
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const size_t bufferSize : {size_t{0}, size_t{16}, size_t{64}}) {
    const std::string leaf = "LIMITED" + std::to_string(bufferSize);
    PosixFiles files(bufferSize);
    const auto handle = static_cast<int16_t>(files.Create(Name(leaf), AttrArchive, InPlace::Allowed).Value);
    rlimit limit = saved;
    limit.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string all;
    int64_t reported = 0;
    bool shortWrite = false;
    for (int i = 0; i < 30 && !shortWrite; ++i) {
      const std::string record = "record" + std::to_string(i % 10) + "\r\n";
      all += record;
      const HostAnswer written = files.Write(handle, record.data(), static_cast<uint32_t>(record.size()));
      ASSERT_EQ(written.FailureCode, 0);
      reported += written.Value;
      shortWrite = written.Value < static_cast<int64_t>(record.size());
      EXPECT_EQ(files.Seek(handle, 0, SeekFromCurrent).Value, reported) << bufferSize;
    }
    files.Close(handle);
    setrlimit(RLIMIT_FSIZE, &saved);
    files.Commit(true);
    EXPECT_TRUE(shortWrite) << bufferSize;
    const std::string stored = Get(leaf);
    EXPECT_EQ(stored.size(), 100u) << bufferSize;
    EXPECT_EQ(all.substr(0, stored.size()), stored) << bufferSize;
    EXPECT_LE(static_cast<int64_t>(stored.size()), reported) << bufferSize;
  }
  signal(SIGXFSZ, SIG_DFL);
}

}  // namespace

namespace {

// Sorted, since a directory is listed in no fixed order. Names with a leading dot are included, so
// leftover hidden files show up.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An interrupt before the commit removes every temporary file and commits nothing: the run ends
// by the signal with the old files as they were.
TEST_F(PosixFilesTest, AnInterruptBeforeTheCommitLeavesTheOldFiles) {
  Put("OLD", "old");
  const pid_t child = fork();
  if (child == 0) {
    PosixFiles files;
    for (const char* leaf : {"OLD", "NEW"}) {
      const auto handle = static_cast<int16_t>(files.Create(Name(leaf), AttrArchive, InPlace::Allowed).Value);
      files.Write(handle, "new", 3);
      files.Close(handle);
    }
    raise(SIGTERM);
    files.Commit(true);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"OLD"});
  EXPECT_EQ(Get("OLD"), "old");
}

// The file that replaces an old one at the commit has the old one's permission bits.
TEST_F(PosixFilesTest, AReplacedFileKeepsItsPermissionBits) {
  Put("OLD", "old");
  fs::permissions(folder / "OLD", fs::perms(0604));
  PosixFiles files;
  const HostAnswer created = files.Create(Name("OLD"), AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(files.Write(static_cast<int16_t>(created.Value), "new", 3).Value, 3);
  EXPECT_EQ(files.Close(static_cast<int16_t>(created.Value)).FailureCode, 0);
  EXPECT_EQ(files.Commit(true).FailureCode, 0);
  EXPECT_EQ(Get("OLD"), "new");
  EXPECT_EQ(fs::status(folder / "OLD").permissions(), fs::perms(0604));
}

// Pipes are written in place (devices are in the conformance suite); a pipe has no length, and
// bytes read from it can be gone back over across its reads as far as a line.
TEST_F(PosixFilesTest, StreamsAreWrittenInPlaceAndHaveNoLength) {
  PosixFiles files(16);
  ASSERT_EQ(mkfifo((folder / "FIFO").c_str(), 0600), 0);
  EXPECT_EQ(files.WritesInPlace(Name("FIFO")).Value, 1) << "a named pipe";
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"FIFO"}) << "the question leaves nothing behind";

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(ends[1]);
  const HostAnswer opened = files.Open("/proc/self/fd/" + std::to_string(ends[0]), HostAccess::ReadOnly);
  ASSERT_EQ(opened.FailureCode, 0);
  const auto handle = static_cast<int16_t>(opened.Value);
  EXPECT_EQ(files.Seek(handle, 0, SeekFromEnd).Value, NoLength);
  // A stream's read gives what is at hand (here what the buffer holds, else what one read of
  // the pipe brings); the rest is read on, as the DOS services read it.
  const auto readOn = [&](char* target, uint32_t count) {
    int64_t done = 0;
    for (;;) {
      const HostAnswer read = files.Read(handle, target + done, count - static_cast<uint32_t>(done));
      EXPECT_TRUE(read.Stream);
      EXPECT_LE(read.Value, count - done);
      done += read.Value;
      if (read.Value == 0 || done == count) return done;
    }
  };
  char got[10];
  EXPECT_EQ(files.Read(handle, got, 10).Value, 10);
  EXPECT_EQ(files.Read(handle, got, 10).Value, 6) << "the rest of the buffer, with no wait for the pipe";
  EXPECT_EQ(readOn(got + 6, 4), 4);  // past the first fill of the buffer
  EXPECT_EQ(std::string(got, 10), bytes.substr(10, 10));
  EXPECT_EQ(files.Seek(handle, -5, SeekFromCurrent).Value, 15);
  EXPECT_EQ(readOn(got, 5), 5);
  EXPECT_EQ(std::string(got, 5), bytes.substr(15, 5));
  char rest[64];
  EXPECT_EQ(readOn(rest, 64), 20);  // a pipe is read to its end
  EXPECT_EQ(std::string(rest, 20), bytes.substr(20));
  files.Close(handle);
  close(ends[0]);
}

// "-" is standard input to the services that find and read the input.
TEST_F(PosixFilesTest, DashIsStandardInput) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Keeps the real standard input, which is put back at the end. In between, descriptor 0 is the
  // pipe.
  const int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  ASSERT_EQ(write(ends[1], "xyz", 3), 3);
  close(ends[1]);
  {
    // The inner block ends the host before standard input is put back, so it works with the pipe
    // for its whole life.
    PosixFiles files;
    EXPECT_EQ(files.FindFirst("-", AttrArchive).FailureCode, 0);
    const HostAnswer opened = files.Open("-", HostAccess::ReadOnly);
    ASSERT_EQ(opened.FailureCode, 0);
    const auto handle = static_cast<int16_t>(opened.Value);
    // The input gets an ordinary file handle and not 0, which belongs to the standard ones.
    EXPECT_GE(handle, 5);
    EXPECT_EQ(files.Seek(handle, 0, SeekFromEnd).Value, NoLength);
    char got[8];
    EXPECT_EQ(files.Read(handle, got, 8).Value, 3);
    EXPECT_EQ(std::string(got, 3), "xyz");
    EXPECT_EQ(files.Close(handle).FailureCode, 0);
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFD), 0) << "standard input stays open";
}

// The POSIX machine's files for the conformance suite (host/files_conformance.h): a scratch
// folder of its own.
struct PosixPlace final : FilesPlace {
  PosixPlace() {
    DeviceName = "/dev/null";
    Why["NamesIgnoreCase"] = "an output is named as typed here, and another case is another file";
    Why["RefuseNewFiles"] = "root writes in a folder whatever its permission bits";
  }
  ~PosixPlace() override {
    RestoreStandardOutput();
    LetInAgain();
  }

  std::unique_ptr<HandleFiles> Host(size_t bufferSize) override { return std::make_unique<PosixFiles>(bufferSize); }
  // The DOS name keeps its "\": the host turns it into "/" itself.
  std::string Name(const std::string& leaf) override { return (scratch.Path / leaf).string(); }
  void Put(const std::string& leaf, const std::string& bytes) override {
    std::ofstream(PathOf(leaf), std::ios::binary) << bytes;
  }
  std::optional<std::string> Get(const std::string& leaf) override {
    if (!fs::is_regular_file(PathOf(leaf))) return std::nullopt;
    std::ifstream in(PathOf(leaf), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Names(const std::string& folder) override {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(folder)))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  void MakeReadOnly(const std::string& leaf) override {
    fs::permissions(PathOf(leaf), fs::perms::owner_read | fs::perms::others_read);
  }
  void MakeFolder(const std::string& leaf) override { fs::create_directory(PathOf(leaf)); }
  void Clear() override {
    LetInAgain();
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path)) fs::remove_all(entry.path());
  }
  bool RefuseNewFiles(const std::string& folder) override {
    fs::permissions(PathOf(folder), fs::perms::owner_read | fs::perms::owner_exec);
    Shut.push_back(PathOf(folder));
    return access(PathOf(folder).c_str(), W_OK) != 0;
  }
  // Descriptor 1 itself is moved, as a shell's redirection would; what the tests' own output
  // had buffered goes out first, to where it was going.
  bool SendStandardOutputTo(const std::string& leaf) override {
    const int file = open(PathOf(leaf).c_str(), O_WRONLY | O_APPEND);
    if (file < 0) return false;
    fflush(stdout);
    SavedOutput = dup(STDOUT_FILENO);
    dup2(file, STDOUT_FILENO);
    close(file);
    return true;
  }
  void RestoreStandardOutput() override {
    if (SavedOutput < 0) return;
    fflush(stdout);
    dup2(SavedOutput, STDOUT_FILENO);
    close(SavedOutput);
    SavedOutput = -1;
  }

 private:
  fs::path PathOf(std::string leaf) const {
    std::replace(leaf.begin(), leaf.end(), '\\', '/');
    return leaf.empty() ? scratch.Path : scratch.Path / leaf;
  }
  // A folder shut to new files would keep a user other than root from emptying it.
  void LetInAgain() {
    std::error_code gone;
    for (const fs::path& folder : Shut) fs::permissions(folder, fs::perms::owner_all, gone);
    Shut.clear();
  }

  ScratchFolder scratch{"posix-conformance"};
  std::vector<fs::path> Shut;
  int SavedOutput = -1;
};

std::unique_ptr<FilesPlace> MakePosixPlace() { return std::make_unique<PosixPlace>(); }

INSTANTIATE_TEST_SUITE_P(Posix, FilesConformance,
                         testing::Combine(testing::Values(&MakePosixPlace), testing::ValuesIn(FilesPromises())),
                         FilesPromiseName);

}  // namespace
