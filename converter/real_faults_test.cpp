// Real faults against the built program: a full disk, a disk that fills in the middle of the
// output, access denied to an unprivileged user, missing folders, folders in place of files,
// files past 2 GiB, and Ctrl-C in a terminal or on a list still coming through a FIFO. Each
// ends with the number on the result screen and the same exit code (or by the signal), leaves
// the input as it was, and leaves the old output byte for byte, or none, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

std::string Frame(int number) { return "???  " + std::to_string(number) + "  ???"; }

bool CommandExists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The six-letter words AAAAAA, AAAAAB, ... in order, count of them, each ended by CR LF.
std::string CountingList(size_t count) {
  std::string list;
  std::string word(6, 'a');
  for (size_t i = 0; i < count; ++i) {
    list += word + "\r\n";
    for (size_t at = word.size(); at-- > 0;) {
      if (word[at] != 'z') {
        ++word[at];
        break;
      }
      word[at] = 'a';
    }
  }
  return list;
}

std::string Upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return text;
}

constexpr int64_t TwoGiB = int64_t{1} << 31;

// A file of zeros (a hole that takes no disk) past 2 GiB, with the worked example's records
// at its end: every zero separates records, and only the words at the end come out.
void MakeSparseFile(const fs::path& path, int64_t zeros) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, WorkedFile.data(), WorkedFile.size(), zeros), static_cast<ssize_t>(WorkedFile.size()));
  close(fd);
  ASSERT_EQ(static_cast<int64_t>(fs::file_size(path)), zeros + static_cast<int64_t>(WorkedFile.size()));
}

class RealFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // An unprivileged user may enter and read, but not write, the folder.
    fs::permissions(dir, fs::perms(0755));
  }
  void TearDown() override {
    for (const fs::path& point : mounts) umount2(point.c_str(), MNT_DETACH);
  }

  ScratchFolder scratch{"faults"};
  fs::path dir = scratch.Path;
  std::vector<fs::path> mounts;
};

TEST_F(RealFaults, AnOutputOnAFullDeviceEndsWith61) {
  // Small enough to sit in the write buffer until the close, and large enough to fill it.
  struct Case {
    const char* what;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"the worked example, stored at the close", WorkedFile},
      {"many words, stored while writing", std::string()},
  };
  WriteBytes(dir / "list.txt", CountingList(30000));
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "many6"}).ExitCode, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = c.file.empty() ? "many6" : "worked4";
    if (!c.file.empty()) WriteBytes(dir / name, c.file);
    const std::optional<std::string> before = ReadIfFile(dir / name);
    const ProgramRun run = RunLexpak(dir, {name, "/dev/full", "/"});
    EXPECT_EQ(run.ExitCode, 61);
    EXPECT_EQ(run.Row(7), "GRIDLEX to ASCII conversion failed...");
    EXPECT_EQ(run.Row(11), "Disk  is full...");
    EXPECT_EQ(run.Row(13), Frame(61));
    EXPECT_EQ(ReadIfFile(dir / name), before);
  }
}

// Whatever is in the folder besides the names given.
std::vector<std::string> Others(const fs::path& folder, const std::vector<std::string>& names) {
  std::vector<std::string> others;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (std::find(names.begin(), names.end(), name) == names.end()) others.push_back(name);
  }
  return others;
}

TEST_F(RealFaults, ADiskThatFillsInTheMiddleLeavesTheOldOutput) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path small = dir / "small";
  fs::create_directory(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "this container does not permit mounting a tmpfs";
  }
  mounts.push_back(small);

  // Both outputs are several times larger than the disk.
  const std::string list = CountingList(120000);
  WriteBytes(dir / "list.txt", list);
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "clean6"}).ExitCode, 0);
  ASSERT_EQ(RunLexpak(dir, {"clean6", "clean.txt", "/"}).ExitCode, 0);
  const std::string packed = *ReadIfFile(dir / "clean6");
  const std::string unpacked = *ReadIfFile(dir / "clean.txt");
  ASSERT_GT(packed.size(), 3 * 65536u);
  ASSERT_EQ(unpacked, Upper(list));

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string output;  // in the small folder
    std::string clean;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"packing", {"list.txt", "small/full6"}, "full6", packed, "ASCII to GRIDLEX conversion failed..."},
      {"unpacking", {"clean6", "small/full.txt", "/"}, "full.txt", unpacked, "GRIDLEX to ASCII conversion failed..."},
  };
  for (const Case& c : cases) {
    for (const std::optional<std::string>& old :
         {std::optional<std::string>(), std::optional<std::string>("old\r\n")}) {
      SCOPED_TRACE(std::string(c.what) + (old ? ", over an old output" : ", no old output"));
      if (old) WriteBytes(small / c.output, *old);
      const ProgramRun run = RunLexpak(dir, c.arguments);
      EXPECT_EQ(run.ExitCode, 61);
      EXPECT_EQ(run.Row(7), c.title);
      EXPECT_EQ(run.Row(13), Frame(61));
      EXPECT_EQ(ReadIfFile(small / c.output), old);
      EXPECT_EQ(Others(small, {c.output}), std::vector<std::string>{});
      fs::remove(small / c.output);
    }
  }
  EXPECT_EQ(ReadIfFile(dir / "list.txt"), list);
  EXPECT_EQ(ReadIfFile(dir / "clean6"), packed);
}

// A file system whose inodes run out while the run goes on, because another program makes
// files beside it: the temporary file's create fails, and no old output is written in place
// for it, one file or a set's member.
TEST_F(RealFaults, InodesThatRunOutNeverLeaveAnOldOutputWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path small = dir / "few";
  fs::create_directory(small);
  // The folder itself, the list and three old outputs, and room for two more files.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=1m,nr_inodes=7") != 0) {
    GTEST_SKIP() << "this container does not permit mounting a tmpfs";
  }
  mounts.push_back(small);
  WriteBytes(small / "list.txt", WorkedList);
  const std::vector<std::string> olds = {"w3", "w4", "w5"};
  for (const std::string& name : olds) WriteBytes(small / name, "old " + name);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"one file", {"-q", "few/list.txt", "few/w4"}, "lexpak: few/w4: no space left on device\n"},
      {"a set", {"-q", "few/list.txt", "few/w", "--lengths=3-5"}, "lexpak: few/w3: no space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The other program takes the inodes left, as it would between any two steps of the run.
    std::vector<fs::path> taken;
    for (int i = 0; fs::space(small).available > 0 && i < 8; ++i) {
      const fs::path other = small / ("other" + std::to_string(i));
      if (!std::ofstream(other)) break;
      taken.push_back(other);
    }
    ASSERT_FALSE(taken.empty());
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 75);
    EXPECT_EQ(run.Errors, c.line);
    for (const std::string& name : olds) EXPECT_EQ(ReadIfFile(small / name), "old " + name) << name;
    for (const fs::path& other : taken) fs::remove(other);
    std::vector<std::string> names = olds;
    names.push_back("list.txt");
    EXPECT_EQ(Others(small, names), std::vector<std::string>{});
  }
}

// The screen's text that cannot reach standard output (a full disk) is told on standard error;
// the conversion it shows stands, with its own exit code.
TEST_F(RealFaults, AScreenThatCannotBeWrittenIsToldAndTheRunStands) {
  WriteBytes(dir / "list.txt", WorkedList);
  const std::vector<std::string> toFull = {"sh", "-c", "exec \"$0\" \"$@\" > /dev/full"};
  const ProgramRun run = RunLexpak(dir, {"list.txt", "w4"}, toFull);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Errors,
            "lexpak: warning: the screen could not be written to standard output: no space left on device\n");
  EXPECT_EQ(ReadIfFile(dir / "w4"), WorkedFile);
  const ProgramRun failed = RunLexpak(dir, {"missing.txt", "w4"}, toFull);
  EXPECT_EQ(failed.ExitCode, 53);
  EXPECT_EQ(failed.Errors,
            "lexpak: missing.txt: no such file or directory\n"
            "lexpak: warning: the screen could not be written to standard output: no space left on device\n");
  // Quiet, there is no screen to write.
  EXPECT_EQ(RunLexpak(dir, {"-q", "list.txt", "w4"}, toFull).Errors, "");
}

TEST_F(RealFaults, AccessDeniedToAnUnprivilegedUser) {
  if (geteuid() != 0 || !CommandExists("setpriv")) GTEST_SKIP() << "needs root and setpriv";
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  // The folder belongs to root: nobody may read in it but not create. The open folder is
  // nobody's to write.
  fs::create_directory(dir / "open");
  fs::permissions(dir / "open", fs::perms(0777));
  WriteBytes(dir / "words4", WorkedFile);
  WriteBytes(dir / "locked4", WorkedFile);
  fs::permissions(dir / "locked4", fs::perms::none);
  WriteBytes(dir / "open/old.txt", "old words\r\n");
  fs::permissions(dir / "open/old.txt", fs::perms(0444));
  // Nobody may write this file but not make one beside it: it is written in place.
  WriteBytes(dir / "shared.txt", "old words\r\n");
  fs::permissions(dir / "shared.txt", fs::perms(0666));

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    fs::path output;
    std::optional<std::string> outputBefore;
    int number;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"an input nobody may read",
       {"locked4", "open/a.txt", "/"},
       "open/a.txt",
       std::nullopt,
       75,
       "File LOCKED4 access error..."},
      // The create is refused; only the open after it is tested, and it finds no file.
      {"a folder nobody may write",
       {"words4", "new.txt", "/"},
       "new.txt",
       std::nullopt,
       67,
       "File or device I/O error 67 ..."},
      {"a read-only output",
       {"words4", "open/old.txt", "/"},
       "open/old.txt",
       "old words\r\n",
       75,
       "File OPEN\\OLD.TXT access error..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments, nobody);
    EXPECT_EQ(run.ExitCode, c.number);
    EXPECT_EQ(run.Row(11), c.message);
    EXPECT_EQ(run.Row(13), Frame(c.number));
    EXPECT_EQ(ReadIfFile(dir / c.output), c.outputBefore);
  }
  const ProgramRun inPlace = RunLexpak(dir, {"words4", "shared.txt", "/"}, nobody);
  EXPECT_EQ(inPlace.ExitCode, 0) << inPlace.Row(11);
  EXPECT_EQ(ReadIfFile(dir / "shared.txt"), WorkedWords);
  EXPECT_EQ(Others(dir, {"words4", "locked4", "open", "shared.txt"}), std::vector<std::string>{});
  EXPECT_EQ(Others(dir / "open", {"old.txt"}), std::vector<std::string>{});
  fs::permissions(dir / "locked4", fs::perms(0644));
  EXPECT_EQ(ReadIfFile(dir / "locked4"), WorkedFile);
  EXPECT_EQ(ReadIfFile(dir / "words4"), WorkedFile);
}

// A folder that takes no new file, for want of permission or on a read-only mount: the line
// gives the cause of the create that decided the failure, not of the open tried after it; an
// old output may be written in place only where the folder refuses for want of permission,
// and only one file, never a member of a set.
TEST_F(RealFaults, TheLineGivesTheCauseOfTheCreateThatFailed) {
  if (geteuid() != 0 || !CommandExists("setpriv")) GTEST_SKIP() << "needs root and setpriv";
  const std::vector<std::string> nobody = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  fs::create_directory(dir / "shut");
  WriteBytes(dir / "list.txt", WorkedList);
  for (const char* name : {"shut/old4", "shut/set4", "shut/set5"}) {
    WriteBytes(dir / name, "old\r\n");
    fs::permissions(dir / name, fs::perms(0666));
  }
  fs::permissions(dir / "shut", fs::perms(0555));
  const fs::path ro = dir / "ro";
  fs::create_directory(ro);
  WriteBytes(ro / "old4", "old\r\n");
  WriteBytes(ro / "set4", "old\r\n");
  const bool mounted = mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, ro.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  if (mounted) mounts.push_back(ro);

  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    bool needsMount;
    int number;
    std::string line;
  };
  const std::string inPlace =
      "a set is never written in place (a device, a pipe, or an old file in a folder that takes no new file)";
  const std::vector<Case> cases = {
      {"one new file where nobody may write",
       {"list.txt", "shut/new4"},
       false,
       67,
       "lexpak: shut/new4: permission denied\n"},
      {"a new set where nobody may write",
       {"list.txt", "shut/new", "--lengths=4-5"},
       false,
       67,
       "lexpak: shut/new4: permission denied\n"},
      {"an old set where nobody may write",
       {"list.txt", "shut/set", "--lengths=4-5"},
       false,
       255,
       "lexpak: shut/set4: " + inPlace + "\n"},
      {"one new file on a read-only mount",
       {"list.txt", "ro/new4"},
       true,
       70,
       "lexpak: ro/new4: read-only file system\n"},
      {"one old file on a read-only mount",
       {"list.txt", "ro/old4"},
       true,
       70,
       "lexpak: ro/old4: read-only file system\n"},
      {"a set on a read-only mount",
       {"list.txt", "ro/set", "--lengths=4-5"},
       true,
       70,
       "lexpak: ro/set4: read-only file system\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsMount && !mounted) {
      std::cerr << "skipped, this container does not permit a read-only bind mount: " << c.what << "\n";
      continue;
    }
    std::vector<std::string> arguments = {"-q"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // A read-only mount refuses root too.
    const ProgramRun run = RunLexpak(dir, arguments, c.needsMount ? std::vector<std::string>{} : nobody);
    EXPECT_EQ(run.ExitCode, c.number);
    EXPECT_EQ(run.Errors, c.line);
  }
  // Nobody may write the folder but the old file: it alone is written in place.
  const ProgramRun one = RunLexpak(dir, {"-q", "list.txt", "shut/old4"}, nobody);
  EXPECT_EQ(one.ExitCode, 0) << one.Errors;
  EXPECT_EQ(ReadIfFile(dir / "shut/old4"), WorkedFile);
  for (const char* name : {"shut/set4", "shut/set5", "ro/old4", "ro/set4"})
    EXPECT_EQ(ReadIfFile(dir / name), "old\r\n");
  EXPECT_EQ(Others(dir / "shut", {"old4", "set4", "set5"}), std::vector<std::string>{});
  EXPECT_EQ(Others(ro, {"old4", "set4"}), std::vector<std::string>{});
  fs::permissions(dir / "shut", fs::perms(0755));
}

TEST_F(RealFaults, MissingFoldersAndFoldersInPlaceOfFiles) {
  WriteBytes(dir / "words.txt", WorkedList);
  WriteBytes(dir / "words4", WorkedFile);
  fs::create_directory(dir / "folder4");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int number;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"packing from a missing folder", {"gone/words.txt", "new4"}, 76, "Path GONE\\WORDS.TXT not found..."},
      {"packing into a missing folder", {"words.txt", "gone/new4"}, 76, "Path GONE\\NEW4 not found..."},
      {"unpacking from a missing folder", {"gone/words4", "new.txt", "/"}, 76, "Path GONE\\WORDS4 not found..."},
      {"unpacking into a missing folder", {"words4", "gone/new.txt", "/"}, 76, "Path GONE\\NEW.TXT not found..."},
      {"packing from a folder", {"folder4", "new4"}, 53, "File FOLDER4 not found..."},
      {"unpacking from a folder", {"folder4", "new.txt", "/"}, 53, "File FOLDER4 not found..."},
      {"packing into a folder", {"words.txt", "folder4"}, 75, "File FOLDER4 access error..."},
      {"unpacking into a folder", {"words4", "folder4", "/"}, 75, "File FOLDER4 access error..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, c.number);
    EXPECT_EQ(run.Row(11), c.message);
    EXPECT_EQ(run.Row(13), Frame(c.number));
    EXPECT_FALSE(fs::exists(dir / "new4") || fs::exists(dir / "new.txt") || fs::exists(dir / "gone"));
    EXPECT_TRUE(fs::is_directory(dir / "folder4") && fs::is_empty(dir / "folder4"));
  }
  EXPECT_EQ(ReadIfFile(dir / "words.txt"), WorkedList);
  EXPECT_EQ(ReadIfFile(dir / "words4"), WorkedFile);
}

// The whole program over a file past 2 GiB reads every byte of it, one at a time: minutes in
// an optimised build, far longer in a debug one, so it runs only when asked for.
TEST_F(RealFaults, UnpacksAFilePastTwoGiBToItsEnd) {
  if (std::getenv("LEXPAK_LARGE_FILES") == nullptr) {
    GTEST_SKIP() << "set LEXPAK_LARGE_FILES=1 to read 2 GiB end to end (scripts/check does, in a release build)";
  }
  MakeSparseFile(dir / "large4", TwoGiB);
  const ProgramRun run = RunLexpak(dir, {"large4", "large.txt", "/"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(run.Row(15), "GRIDLEX to ASCII conversion complete...");
  // 2^31 zeros, nine cycles of records and the last one: 2,147,483,658, cut to ten characters.
  EXPECT_EQ(run.Row(12), "[214748365");
  EXPECT_EQ(ReadIfFile(dir / "large.txt"), WorkedWords);
}

// 400 MB of distinct eight-letter words in order, made in blocks: in block b every line holds
// b's five letters and one of the 17,576 three-letter endings. The same block function checks
// the list afterwards.
constexpr size_t BlockLines = 26 * 26 * 26;
constexpr size_t LineBytes = 10;
constexpr size_t BlockCount = 400'000'000 / (BlockLines * LineBytes) + 1;

std::string ListBlock(size_t block) {
  static const std::string endings = [] {
    std::string text;
    for (char a = 'a'; a <= 'z'; ++a)
      for (char b = 'a'; b <= 'z'; ++b)
        for (char c = 'a'; c <= 'z'; ++c) text += std::string("?????") + a + b + c + "\r\n";
    return text;
  }();
  char prefix[5];
  for (size_t at = 5, n = block; at-- > 0; n /= 26) prefix[at] = static_cast<char>('a' + n % 26);
  std::string text = endings;
  for (size_t line = 0; line < BlockLines; ++line) std::memcpy(text.data() + line * LineBytes, prefix, 5);
  return text;
}

std::string Tmux(const std::string& socket, const std::string& arguments) {
  std::string text;
  if (FILE* pipe = popen(("tmux -L " + socket + " " + arguments + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

TEST_F(RealFaults, CtrlCInALongConversionGivesTheCursorBackAndExits130) {
  if (!CommandExists("tmux")) GTEST_SKIP() << "needs tmux";
  const fs::path list = dir / "big.txt";
  {
    std::ofstream out(list, std::ios::binary);
    for (size_t block = 0; block < BlockCount; ++block) out << ListBlock(block);
  }
  const std::string socket = "lexpak-faults-" + std::to_string(getpid());
  // The shell in the pane survives the interrupt (a handler, not an ignore, which the program
  // would inherit) to write down how the program ended.
  WriteBytes(dir / "big8", "old words\r\n");
  const std::string command =
      "trap : INT; cd " + dir.string() + " && " + LEXPAK_PROGRAM + " big.txt big8; echo $? > exit.txt; sleep 60";
  Tmux(socket, "new-session -d -s faults -x 80 -y 25 '" + command + "'");

  // Wait until the counter runs, then interrupt.
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  bool counting = false;
  while (!counting && Clock::now() - started < std::chrono::seconds(60)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string screen = Tmux(socket, "capture-pane -p -t faults");
    counting = screen.find("\n[") != std::string::npos && !fs::exists(dir / "exit.txt");
  }
  ASSERT_TRUE(counting) << "the conversion never showed its counter";
  Tmux(socket, "send-keys -t faults C-c");
  while (!fs::exists(dir / "exit.txt") && Clock::now() - started < std::chrono::seconds(90)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::string cursor = Tmux(socket, "display-message -p -t faults '#{cursor_flag} #{cursor_y} #{cursor_x}'");
  Tmux(socket, "kill-server");

  EXPECT_EQ(ReadIfFile(dir / "exit.txt"), "130\n");
  EXPECT_EQ(cursor, "1 23 0\n");  // visible, at row 24, column 1
  std::ifstream in(list, std::ios::binary);
  std::string block(BlockLines * LineBytes, '\0');
  bool same = fs::file_size(list) == BlockCount * BlockLines * LineBytes;
  for (size_t b = 0; same && b < BlockCount; ++b) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    same = in.good() && block == ListBlock(b);
  }
  EXPECT_TRUE(same) << "the input changed";
  // The old GRIDLEX file is as it was, and the one being written is gone.
  EXPECT_EQ(ReadIfFile(dir / "big8"), "old words\r\n");
  EXPECT_EQ(Others(dir, {"big.txt", "big8", "exit.txt"}), std::vector<std::string>{});
  fs::remove(list);
}

// Ctrl-C while the list still comes through a FIFO: the program is reading, its output half
// written under its temporary name, when the signal comes.
TEST_F(RealFaults, CtrlCOnAListComingThroughAFifoLeavesTheOldOutput) {
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  WriteBytes(dir / "words6", "old words\r\n");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(LEXPAK_PROGRAM, LEXPAK_PROGRAM, "list.fifo", "words6", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int fifo = open((dir / "list.fifo").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string part = CountingList(50000);
  ASSERT_EQ(write(fifo, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  // The temporary file is there once the output is created; the list is not yet at its end.
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  while (Others(dir, {"list.fifo", "words6"}).empty() && Clock::now() - started < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Others(dir, {"list.fifo", "words6"}).size(), 1u) << "no hidden output while converting";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(fifo);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(ReadIfFile(dir / "words6"), "old words\r\n");
  EXPECT_EQ(Others(dir, {"list.fifo", "words6"}), std::vector<std::string>{});
}

// SIGTERM while a set is packed from a FIFO: every member is half written under its hidden
// name when the signal comes, and every old member stays as it was.
TEST_F(RealFaults, SigtermMidSetLeavesEveryOldMember) {
  ASSERT_EQ(mkfifo((dir / "list.fifo").c_str(), 0600), 0);
  const std::vector<std::string> members = {"words4", "words5", "words6"};
  for (const std::string& member : members) WriteBytes(dir / member, "old " + member + "\r\n");
  std::vector<std::string> known = members;
  known.push_back("list.fifo");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(127);
    execl(LEXPAK_PROGRAM, LEXPAK_PROGRAM, "list.fifo", "words", "--lengths=4-6", static_cast<char*>(nullptr));
    _exit(127);
  }
  const int fifo = open((dir / "list.fifo").c_str(), O_WRONLY);
  ASSERT_GE(fifo, 0);
  const std::string part = CountingList(50000);
  ASSERT_EQ(write(fifo, part.data(), part.size()), static_cast<ssize_t>(part.size()));
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  while (Others(dir, known).size() < members.size() && Clock::now() - started < std::chrono::seconds(20)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(Others(dir, known).size(), members.size()) << "no temporary file for every member while converting";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  close(fifo);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  for (const std::string& member : members) EXPECT_EQ(ReadIfFile(dir / member), "old " + member + "\r\n");
  EXPECT_EQ(Others(dir, known), std::vector<std::string>{});
}

}  // namespace
