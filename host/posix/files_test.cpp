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
#include <string>
#include <vector>

#include "host/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class PosixFilesTest : public ::testing::Test {
 protected:
  std::string Name(const std::string& leaf) const { return (folder / leaf).string(); }
  void Put(const std::string& leaf, const std::string& content) const {
    std::ofstream(folder / leaf, std::ios::binary) << content;
  }
  std::string Get(const std::string& leaf) const {
    std::ifstream in(folder / leaf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  ScratchFolder scratch{"posix-files"};
  fs::path folder = scratch.Path;
};

struct Expected {
  uint16_t FailureCode;
  int16_t DeviceError;
};

void ExpectAnswer(const HostAnswer& answer, Expected expected, const std::string& title) {
  EXPECT_EQ(answer.FailureCode, expected.FailureCode) << title;
  EXPECT_EQ(answer.DeviceError, expected.DeviceError) << title;
}

TEST_F(PosixFilesTest, HostFailuresBecomeDosCodes) {
  Put("A.TXT", "abc");
  Put("RO.TXT", "abc");
  fs::permissions(folder / "RO.TXT", fs::perms::owner_read | fs::perms::others_read);
  fs::create_directory(folder / "DIR");
  PosixFiles files;
  struct Case {
    const char* Title;
    HostAnswer Answer;
    Expected Want;
  };
  const std::vector<Case> cases = {
      {"open missing file", files.Open(Name("NONE"), HostAccess::ReadOnly), {2, -1}},
      {"open in a missing folder", files.Open(Name("NODIR/A.TXT"), HostAccess::ReadOnly), {3, -1}},
      {"open below a file", files.Open(Name("A.TXT/B"), HostAccess::ReadOnly), {3, -1}},
      {"open a directory to read", files.Open(Name("DIR"), HostAccess::ReadOnly), {5, -1}},
      {"open a directory to write", files.Open(Name("DIR"), HostAccess::ReadWrite), {5, -1}},
      {"open a read-only file to write", files.Open(Name("RO.TXT"), HostAccess::ReadWrite), {5, -1}},
      {"create over a directory", files.Create(Name("DIR"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"create over a read-only file", files.Create(Name("RO.TXT"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"create in a missing folder", files.Create(Name("NODIR/A"), AttrArchive, InPlace::Allowed), {3, -1}},
      {"find a directory", files.FindFirst(Name("DIR"), AttrReadOnly | AttrHidden | AttrSystem), {2, -1}},
      {"find in a missing folder", files.FindFirst(Name("NODIR/A"), AttrHidden), {3, -1}},
      {"attributes of a missing file", files.GetAttributes(Name("NONE")), {2, -1}},
      {"read from a standard handle", files.Read(0, nullptr, 0), {6, -1}},
      {"write to a standard handle", files.Write(1, "x", 1), {6, -1}},
      {"close an unknown handle", files.Close(40), {6, -1}},
      {"seek an unknown handle", files.Seek(-1, 0, SeekFromStart), {6, -1}},
  };
  for (const auto& c : cases) ExpectAnswer(c.Answer, c.Want, c.Title);
  EXPECT_EQ(Get("RO.TXT"), "abc");
  files.Open(Name("NODIR/A.TXT"), HostAccess::ReadOnly);
  EXPECT_EQ(files.ExtendedError().Value, 3);
}

TEST_F(PosixFilesTest, NoHandleLeftGivesCode4) {
  Put("A.TXT", "abc");
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  PosixFiles files;
  rlimit low = saved;
  low.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  HostAnswer answer;
  for (int i = 0; i < 20 && answer.FailureCode == 0; ++i) answer = files.Open(Name("A.TXT"), HostAccess::ReadOnly);
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(answer.FailureCode, 4);
}

TEST_F(PosixFilesTest, HandlesStartAfterTheStandardOnesAndAreReused) {
  Put("A.TXT", "abc");
  PosixFiles files;
  const int64_t first = files.Open(Name("A.TXT"), HostAccess::ReadOnly).Value;
  const int64_t second = files.Open(Name("A.TXT"), HostAccess::ReadOnly).Value;
  EXPECT_EQ(first, 5);
  EXPECT_EQ(second, 6);
  EXPECT_EQ(files.Close(5).FailureCode, 0);
  EXPECT_EQ(files.Open(Name("A.TXT"), HostAccess::ReadOnly).Value, 5);
  EXPECT_EQ(files.Close(5).FailureCode, 0);
  EXPECT_EQ(files.Close(5).FailureCode, 6);
}

TEST_F(PosixFilesTest, AttributesAndTheSearchMask) {
  Put("A.TXT", "a");
  Put(".HID", "a");
  Put("RO.TXT", "a");
  fs::permissions(folder / "RO.TXT", fs::perms::owner_read);
  fs::create_directory(folder / "DIR");
  PosixFiles files;
  EXPECT_EQ(files.GetAttributes(Name("A.TXT")).Value, AttrArchive);
  EXPECT_EQ(files.GetAttributes(Name("RO.TXT")).Value, AttrArchive | AttrReadOnly);
  EXPECT_EQ(files.GetAttributes(Name(".HID")).Value, AttrArchive | AttrHidden);
  EXPECT_EQ(files.GetAttributes(Name("DIR")).Value, AttrDirectory);
  EXPECT_EQ(files.FindFirst(Name(".HID"), AttrArchive).FailureCode, 2);
  EXPECT_EQ(files.FindFirst(Name(".HID"), AttrHidden).FailureCode, 0);
  EXPECT_EQ(files.FindFirst(Name("DIR"), AttrDirectory).FailureCode, 0);
  // A new file asked to be read-only still takes its writes, and is read-only afterwards.
  const auto handle = static_cast<int16_t>(files.Create(Name("NEW"), AttrReadOnly, InPlace::Allowed).Value);
  EXPECT_EQ(files.Write(handle, "x", 1).Value, 1);
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  EXPECT_EQ(files.Open(Name("NEW"), HostAccess::ReadWrite).FailureCode, 5);
  EXPECT_EQ(files.Commit(true).FailureCode, 0);
  EXPECT_EQ(Get("NEW"), "x");
}

TEST_F(PosixFilesTest, RunningProgramIsASharingViolation) {
  PosixFiles files;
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

TEST_F(PosixFilesTest, PositionsGoPastTwoGigabytes) {
  PosixFiles files;
  const auto handle = static_cast<int16_t>(files.Create(Name("BIG"), AttrArchive, InPlace::Allowed).Value);
  const int64_t far = int64_t{3} << 30;
  EXPECT_EQ(files.Seek(handle, far, SeekFromStart).Value, far);
  EXPECT_EQ(files.Write(handle, "z", 1).Value, 1);
  EXPECT_EQ(files.Seek(handle, 0, SeekFromEnd).Value, far + 1);
  EXPECT_EQ(files.Seek(handle, -1, SeekFromCurrent).Value, far);
  char byte = 0;
  EXPECT_EQ(files.Read(handle, &byte, 1).Value, 1);
  EXPECT_EQ(byte, 'z');
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  EXPECT_EQ(files.Commit(true).FailureCode, 0);
  EXPECT_EQ(fs::file_size(folder / "BIG"), static_cast<uintmax_t>(far + 1));
}

// A file held in memory, the yardstick the buffered host is measured against.
struct ModelFile {
  std::string Bytes;
  int64_t Position = 0;
};

enum class Step : uint8_t { Read, Write, SeekStart, SeekCurrent, SeekEnd };

struct Action {
  Step Kind;
  int64_t Amount;  // bytes to read or write, or the seek's offset
};

// A fixed mix of reads, writes and moves of every size around the small buffers used below.
std::vector<Action> Script(uint32_t seed, size_t steps) {
  std::vector<Action> script;
  uint32_t state = seed;
  const auto next = [&state](uint32_t range) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % range;
  };
  for (size_t i = 0; i < steps; ++i) {
    switch (next(8)) {
      case 0:
      case 1:
      case 2:
        script.push_back({Step::Read, static_cast<int64_t>(next(40))});
        break;
      case 3:
      case 4:
        script.push_back({Step::Write, static_cast<int64_t>(1 + next(30))});
        break;
      case 5:
        script.push_back({Step::SeekStart, static_cast<int64_t>(next(300))});
        break;
      case 6:
        script.push_back({Step::SeekCurrent, static_cast<int64_t>(next(41)) - 20});
        break;
      default:
        script.push_back({Step::SeekEnd, -static_cast<int64_t>(next(20))});
        break;
    }
  }
  return script;
}

HostAnswer Apply(ModelFile& file, const Action& action, char* target, const char* data) {
  HostAnswer answer;
  const auto size = static_cast<int64_t>(file.Bytes.size());
  switch (action.Kind) {
    case Step::Read: {
      const int64_t count = std::max<int64_t>(0, std::min(action.Amount, size - file.Position));
      std::copy_n(file.Bytes.data() + std::min(file.Position, size), count, target);
      file.Position += count;
      answer.Value = count;
      return answer;
    }
    case Step::Write: {
      const auto end = static_cast<size_t>(file.Position + action.Amount);
      if (file.Bytes.size() < end) file.Bytes.resize(end, '\0');
      std::copy_n(data, action.Amount, file.Bytes.data() + file.Position);
      file.Position += action.Amount;
      answer.Value = action.Amount;
      return answer;
    }
    default: {
      const int64_t base = action.Kind == Step::SeekStart ? 0 : action.Kind == Step::SeekCurrent ? file.Position : size;
      if (base + action.Amount < 0) {
        answer.FailureCode = 1;
        return answer;
      }
      file.Position = base + action.Amount;
      answer.Value = file.Position;
      return answer;
    }
  }
}

HostAnswer Apply(PosixFiles& files, int16_t handle, const Action& action, char* target, const char* data) {
  const auto count = static_cast<uint32_t>(action.Amount);
  switch (action.Kind) {
    case Step::Read:
      return files.Read(handle, target, count);
    case Step::Write:
      return files.Write(handle, data, count);
    case Step::SeekStart:
      return files.Seek(handle, action.Amount, SeekFromStart);
    case Step::SeekCurrent:
      return files.Seek(handle, action.Amount, SeekFromCurrent);
    default:
      return files.Seek(handle, action.Amount, SeekFromEnd);
  }
}

TEST_F(PosixFilesTest, BufferedHandlesAgreeWithUnbufferedOnesAfterEveryCall) {
  std::string start;
  for (int i = 0; i < 150; ++i) start += static_cast<char>('a' + i % 26);
  const std::vector<size_t> bufferSizes = {0, 1, 7, 64, DefaultFileBufferSize};
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    const std::vector<Action> script = Script(seed, 400);
    ModelFile model{start, 0};
    std::vector<std::unique_ptr<PosixFiles>> hosts;
    std::vector<int16_t> handles;
    for (size_t b = 0; b < bufferSizes.size(); ++b) {
      const std::string leaf = "F" + std::to_string(b);
      Put(leaf, start);
      hosts.push_back(std::make_unique<PosixFiles>(bufferSizes[b]));
      handles.push_back(static_cast<int16_t>(hosts.back()->Open(Name(leaf), HostAccess::ReadWrite).Value));
    }
    char data[64];
    for (size_t i = 0; i < script.size(); ++i) {
      for (char& c : data) c = static_cast<char>('A' + (i % 26));
      char wanted[64] = {};
      const HostAnswer expected = Apply(model, script[i], wanted, data);
      for (size_t b = 0; b < hosts.size(); ++b) {
        char got[64] = {};
        const HostAnswer answer = Apply(*hosts[b], handles[b], script[i], got, data);
        ASSERT_EQ(answer.Value, expected.Value) << "seed " << seed << " step " << i << " buffer " << bufferSizes[b];
        ASSERT_EQ(answer.FailureCode, expected.FailureCode) << "seed " << seed << " step " << i;
        ASSERT_EQ(std::string(got, 64), std::string(wanted, 64)) << "seed " << seed << " step " << i;
        ASSERT_EQ(hosts[b]->Seek(handles[b], 0, SeekFromCurrent).Value, model.Position)
            << "seed " << seed << " step " << i << " buffer " << bufferSizes[b];
      }
    }
    for (size_t b = 0; b < hosts.size(); ++b) {
      EXPECT_EQ(hosts[b]->Close(handles[b]).FailureCode, 0);
      EXPECT_EQ(Get("F" + std::to_string(b)), model.Bytes) << "seed " << seed << " buffer " << bufferSizes[b];
    }
  }
}

TEST_F(PosixFilesTest, BufferedReadsCostNoCallWithinWhatWasRead) {
  Put("A", "abcdef");
  PosixFiles files(4);
  const auto handle = static_cast<int16_t>(files.Open(Name("A"), HostAccess::ReadOnly).Value);
  char bytes[4] = {};
  EXPECT_EQ(files.Read(handle, bytes, 2).Value, 2);
  // Bytes changed behind the handle's back show that the buffer serves the next read.
  Put("A", "ABCDEF");
  EXPECT_EQ(files.Seek(handle, -1, SeekFromCurrent).Value, 1);
  EXPECT_EQ(files.Read(handle, bytes, 3).Value, 3);
  EXPECT_EQ(std::string(bytes, 3), "bcd");
  EXPECT_EQ(files.Read(handle, bytes, 2).Value, 2);
  EXPECT_EQ(std::string(bytes, 2), "EF");
}

// A reader that keeps the window's bytes for later finds them as they were after the host has
// read on past them, and the reads go on as before; a host that does not lend offers nothing
// to keep.
TEST_F(PosixFilesTest, LentWindowBytesStayAsTheyWereAfterLaterReads) {
  Put("A", "abcdefghijkl");
  for (const bool lends : {true, false}) {
    PosixFiles files(4);
    files.LendsReadAhead = lends;
    const auto handle = static_cast<int16_t>(files.Open(Name("A"), HostAccess::ReadOnly).Value);
    char byte = 0;
    ASSERT_EQ(files.Read(handle, &byte, 1).Value, 1);
    const HostReadAhead first = *files.Window;
    ASSERT_EQ(std::string(first.Next, first.End), "bcd");
    EXPECT_EQ(static_cast<bool>(first.Keep), lends);
    const std::shared_ptr<const char[]> keep = first.Keep;
    char bytes[6] = {};
    ASSERT_EQ(files.Read(handle, bytes, 6).Value, 6);
    EXPECT_EQ(std::string(bytes, 6), "bcdefg");
    if (lends) {
      EXPECT_EQ(std::string(first.Next, first.End), "bcd") << "a lent buffer was written";
    }
    ASSERT_EQ(files.Read(handle, bytes, 5).Value, 5);
    EXPECT_EQ(std::string(bytes, 5), "hijkl");
    files.Close(handle);
  }
}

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

TEST_F(PosixFilesTest, ReadsAndWritesMixOnOneHandle) {
  Put("A", "0123456789");
  PosixFiles files(4);
  const auto handle = static_cast<int16_t>(files.Open(Name("A"), HostAccess::ReadWrite).Value);
  char bytes[8] = {};
  EXPECT_EQ(files.Read(handle, bytes, 3).Value, 3);
  EXPECT_EQ(files.Write(handle, "ab", 2).Value, 2);
  EXPECT_EQ(files.Read(handle, bytes, 2).Value, 2);
  EXPECT_EQ(std::string(bytes, 2), "56");
  EXPECT_EQ(files.Seek(handle, 0, SeekFromStart).Value, 0);
  EXPECT_EQ(files.Read(handle, bytes, 8).Value, 8);
  EXPECT_EQ(std::string(bytes, 8), "012ab567");
  EXPECT_EQ(files.Seek(handle, 12, SeekFromStart).Value, 12);
  EXPECT_EQ(files.Write(handle, "Z", 1).Value, 1);
  EXPECT_EQ(files.Seek(handle, 0, SeekFromEnd).Value, 13);
  EXPECT_EQ(files.Close(handle).FailureCode, 0);
  EXPECT_EQ(Get("A"), std::string("012ab56789\0\0Z", 13));
}

}  // namespace

namespace {

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A created file is written under a hidden name beside its own, and takes its name only when
// the run commits; otherwise it goes, and the name keeps what it held.
TEST_F(PosixFilesTest, CreatedFilesTakeTheirNamesOnlyWhenCommitted) {
  Put("OLD", "old");
  fs::permissions(folder / "OLD", fs::perms(0604));
  struct Case {
    const char* what;
    std::string leaf;
    bool keep;
    std::vector<std::string> after;
    std::string content;  // of leaf afterwards, "" when absent
  };
  const std::vector<Case> cases = {
      {"an old file replaced", "OLD", true, {"OLD"}, "new"},
      {"an old file kept", "OLD", false, {"OLD"}, "new"},
      {"a new file made", "NEW", true, {"NEW", "OLD"}, "new"},
      {"a new file not made", "OTHER", false, {"NEW", "OLD"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PosixFiles files;
    const HostAnswer created = files.Create(Name(c.leaf), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    const auto handle = static_cast<int16_t>(created.Value);
    EXPECT_EQ(files.Write(handle, "new", 3).Value, 3);
    EXPECT_EQ(files.Close(handle).FailureCode, 0);
    // Until the commit the name is untouched and the new bytes wait under a hidden name.
    const std::vector<std::string> during = Entries(folder);
    EXPECT_EQ(
        std::count_if(during.begin(), during.end(), [](const std::string& n) { return n.starts_with(".lexpak-"); }), 1);
    EXPECT_EQ(files.Commit(c.keep).FailureCode, 0);
    EXPECT_EQ(Entries(folder), c.after);
    EXPECT_EQ(Get(c.leaf), c.content);
  }
  EXPECT_EQ(fs::status(folder / "OLD").permissions(), fs::perms(0604));
  {
    // A host that ends without a commit ends a run that did not succeed.
    PosixFiles files;
    const auto handle = static_cast<int16_t>(files.Create(Name("OLD"), AttrArchive, InPlace::Allowed).Value);
    files.Write(handle, "lost", 4);
  }
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"NEW", "OLD"}));
  EXPECT_EQ(Get("OLD"), "new");
}

// An interrupt before the commit removes every hidden file and commits nothing: the run ends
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

// What a create of each kind of name does, as WritesInPlace tells it beforehand for the names
// that are written where they are whatever their folder takes. An old file in a folder that
// takes no new file is found by the create itself: written in place where that is allowed (one
// output), refused where it is not (a member of a set), the old bytes kept.
TEST_F(PosixFilesTest, WritesInPlaceSaysWhetherACreateWritesUnderAHiddenName) {
  Put("OLD", "old");
  ASSERT_EQ(mkfifo((folder / "FIFO").c_str(), 0600), 0);
  fs::create_directory(folder / "SHUT");
  Put("SHUT/OLD", "old");
  fs::permissions(folder / "SHUT", fs::perms::owner_read | fs::perms::owner_exec);
  const bool folderRefuses = access((folder / "SHUT").c_str(), W_OK) != 0;  // not so for root
  struct Case {
    const char* what;
    std::string name;
    int64_t inPlace;
  };
  const std::vector<Case> cases = {
      {"a new file", Name("NEW"), 0},    {"an old file", Name("OLD"), 0},
      {"standard output", "-", 1},       {"a device", "/dev/null", 1},
      {"a named pipe", Name("FIFO"), 1}, {"an old file in a folder that takes no new file", Name("SHUT/OLD"), 0},
  };
  PosixFiles files;
  for (const Case& c : cases) {
    const std::vector<std::string> before = Entries(folder);
    EXPECT_EQ(files.WritesInPlace(c.name).Value, c.inPlace) << c.what;
    EXPECT_EQ(Entries(folder), before) << c.what;
  }
  if (folderRefuses) {
    const HostAnswer refused = files.Create(Name("SHUT/OLD"), AttrArchive, InPlace::Refused);
    EXPECT_EQ(refused.FailureCode, AccessDeniedCode);
    EXPECT_EQ(static_cast<PlainCause>(files.FailureCause().Value), PlainCause::PermissionDenied);
    EXPECT_EQ(Get("SHUT/OLD"), "old");
    const HostAnswer inPlace = files.Create(Name("SHUT/OLD"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(inPlace.FailureCode, 0);
    EXPECT_EQ(Get("SHUT/OLD"), "");  // emptied where it is: the folder takes no temporary file
    files.Close(static_cast<int16_t>(inPlace.Value));
  }
  fs::permissions(folder / "SHUT", fs::perms::owner_all);
}

// Devices and pipes are written in place; a pipe has no length, and bytes read from it can be
// gone back over across its reads as far as a line.
TEST_F(PosixFilesTest, StreamsAreWrittenInPlaceAndHaveNoLength) {
  PosixFiles files(16);
  const HostAnswer device = files.Create("/dev/null", AttrArchive, InPlace::Allowed);
  ASSERT_EQ(device.FailureCode, 0);
  EXPECT_EQ(files.Write(static_cast<int16_t>(device.Value), "x", 1).Value, 1);
  EXPECT_EQ(files.Close(static_cast<int16_t>(device.Value)).FailureCode, 0);
  EXPECT_EQ(files.Commit(true).FailureCode, 0);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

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
  const int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  ASSERT_EQ(write(ends[1], "xyz", 3), 3);
  close(ends[1]);
  {
    PosixFiles files;
    EXPECT_EQ(files.FindFirst("-", AttrArchive).FailureCode, 0);
    const HostAnswer opened = files.Open("-", HostAccess::ReadOnly);
    ASSERT_EQ(opened.FailureCode, 0);
    const auto handle = static_cast<int16_t>(opened.Value);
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

TEST_F(PosixFilesTest, ANamePartTooLongIsABadName) {
  PosixFiles files;
  const std::string tooLong(300, 'x');
  EXPECT_EQ(files.FindFirst(Name(tooLong), AttrArchive).FailureCode, 19);
  EXPECT_EQ(files.Create(Name(tooLong), AttrArchive, InPlace::Allowed).FailureCode, 19);
  EXPECT_EQ(files.Open(Name(tooLong), HostAccess::ReadOnly).FailureCode, 19);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{});
}

}  // namespace
