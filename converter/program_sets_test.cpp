// Sets of word files end to end (--lengths): each member against the one-file run of its
// length, from files and pipes, unpacked back into one list, and every refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// Packs and unpacks sets of GRIDLEX files by running the built program in a scratch folder and
// judging it from outside, by exit code, screen rows, standard error and the files it leaves. The
// expected bytes of a set mostly come from the program itself: ExpectSetAsOneFileRuns packs one
// list with --lengths and again once per length, then compares the files. Runs within one test
// share dir, so some steps clear it and others count on what is already there. The last two tests
// tell a refusal before any screen from a failure shown on the result screen.
class ProgramSets : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-sets"};
  fs::path dir = scratch.Path;
};

// The line runs only if the cd succeeds; its exit code is the result, or -1 when the shell did not
// end normally. For a pipeline that is the code of the last stage. LEXPAK is set in a command of
// its own, since $LEXPAK would be expanded before an assignment in front of the same command takes
// effect.
int Shell(const fs::path& dir, const std::string& line) {
  const std::string command = "cd '" + dir.string() + "' && LEXPAK='" + LEXPAK_PROGRAM + "' && " + line;
  const int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Lines of every kind the rules know: a byte-order mark, scores after ";" and after a blank,
// UTF-8 that composes, a ";" beyond a short word, blanks and tabs, lines too short and too long.
const std::string MixedList =
    "\xEF\xBB\xBF"
    "abbey;60\r\nabbot 40\r\nabc;70\r\nabide\t+70\r\nab;99\r\ncafe\xCC\x81;80\r\ncaf\xC3\xA9s;55\r\n"
    "  \xC3\xA4pfel 90\r\nacorn;;99\r\nactor;-5\r\nadapt;50;extra\r\n\r\n   \r\nabcdefghij;75\r\nabcd;5x\r\n"
    "abcdefghijk\r\nx\r\nxy;100\r\nxyz\xC5\x93;60\r\nBARK\r\nbark\r\nbarn\r\n";

// Packs list (a path in dir) as a set and as one file a length, and compares every member's
// bytes and the counter.
void ExpectSetAsOneFileRuns(const fs::path& dir, const std::string& list, const std::string& lengths,
                            const std::vector<int>& each, const std::string& shown,
                            const std::vector<std::string>& more = {}) {
  SCOPED_TRACE(list + " " + lengths);
  std::vector<std::string> arguments = {list, "set", "--lengths=" + lengths};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const ProgramRun set = RunLexpak(dir, arguments);
  // An ASSERT in a helper leaves only the helper: the failure is recorded and the calling test
  // goes on with its next call.
  ASSERT_EQ(set.ExitCode, 0) << set.Row(11);
  // The screen shows the lengths in ascending form, whatever order they were typed in:
  // 20,1-2,9-12,5 comes back as 1-2,5,9-12,20.
  EXPECT_EQ(set.Row(9), "\u2514\u2500\u25BASET{" + shown + "}");
  EXPECT_EQ(set.Row(15), "ASCII to GRIDLEX conversion complete...");
  // The one-file runs take their length from the digits that end the output name, so one12 is
  // packed with length 12. A length of the set that the caller leaves out of each is not compared.
  for (const int n : each) {
    std::vector<std::string> one = {list, "one" + std::to_string(n)};
    one.insert(one.end(), more.begin(), more.end());
    const ProgramRun run = RunLexpak(dir, one);
    ASSERT_EQ(run.ExitCode, 0) << n;
    EXPECT_EQ(ReadBytes(dir / ("set" + std::to_string(n))), ReadBytes(dir / ("one" + std::to_string(n)))) << n;
    // Packing counts the lines read, not the words stored, so the set and its one-file runs show
    // the same number whatever the length.
    EXPECT_EQ(set.Row(12), run.Row(12)) << n;
  }
  // Nothing but the members and the one-file outputs: no temporary file stayed behind.
  for (const std::string& name : FolderNames(dir)) EXPECT_NE(name[0], '.') << name;
}

TEST_F(ProgramSets, EachMemberHoldsTheBytesOfItsOneFileRunOnRealLists) {
  const std::vector<std::string> lists = {"/usr/share/dict/words", "/usr/share/dict/ngerman", "/usr/share/dict/french"};
  bool any = false;
  for (const std::string& list : lists) {
    if (!fs::exists(list)) continue;
    any = true;
    // Members of the list before are cleared, so that none of them can pass for a member this list
    // failed to write. The second call below keeps the files of the first and so also packs over
    // old members.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    ExpectSetAsOneFileRuns(dir, list, "3-15", {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "3-15");
    ExpectSetAsOneFileRuns(dir, list, "20,1-2,9-12,5", {1, 2, 5, 9, 10, 11, 12, 20}, "1-2,5,9-12,20");
  }
  if (!any) GTEST_SKIP() << "no word list installed";
}

// The bytes of set4 follow from the order of the list: CAFÉ, ABCD and BARK share no beginning with
// the word stored before, so each follows a carriage return; bark repeats BARK and is dropped;
// BARN shares BAR, so only N is stored after a line feed.
TEST_F(ProgramSets, EachMemberHoldsTheBytesOfItsOneFileRunOnEveryKindOfLine) {
  WriteBytes(dir / "mixed.txt", MixedList);
  // Length 12 is one more than the longest word of the list, abcdefghijk, so the set also has to
  // write a member without words.
  ExpectSetAsOneFileRuns(dir, "mixed.txt", "1-12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, "1-12");
  ExpectSetAsOneFileRuns(dir, "mixed.txt", "2-11", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "2-11", {"--min-score=50"});
  // Over old files, which the set replaces.
  ExpectSetAsOneFileRuns(dir, "mixed.txt", "4", {4}, "4");
  // CAFE and a combining accent is one word of four letters, the last É.
  EXPECT_EQ(ReadBytes(dir / "set4"), "\rCAF\x90\rABCD\rBARK\nN\n");
}

TEST_F(ProgramSets, ASetFromAPipeIsTheSetFromTheFile) {
  std::string list;
  // Each word is 2 to 10 equal letters and then the number i, so no two lines are alike: 0 gives
  // aa0, 8 gives iiiiiiiiii8. Lengths run from 3 to 15, so some lines belong to no member of 3-12.
  // At about 769,000 bytes the list is far more than a pipe holds by default on Linux.
  for (int i = 0; i < 60000; ++i)
    list += std::string(static_cast<size_t>(2 + i % 9), 'a' + i % 26) + std::to_string(i) + "\r\n";
  WriteBytes(dir / "list.txt", list);
  ASSERT_EQ(Shell(dir, "$LEXPAK list.txt file --lengths=3-12 > /dev/null"), 0);
  ASSERT_EQ(Shell(dir, "cat list.txt | $LEXPAK - pipe --lengths=3-12 > screen.txt"), 0);
  size_t total = 0;
  for (int n = 3; n <= 12; ++n) {
    EXPECT_EQ(ReadBytes(dir / ("pipe" + std::to_string(n))), ReadBytes(dir / ("file" + std::to_string(n)))) << n;
    total += ReadBytes(dir / ("pipe" + std::to_string(n))).size();
  }
  // Ten pairs of empty members would compare equal too; the total shows that they hold real words.
  EXPECT_GT(total, 300000u);
  EXPECT_NE(ReadBytes(dir / "screen.txt").find("[60000]"), std::string::npos);
}

// Unpacking a set gives the one-file outputs one after another, and the sum of their counters.
TEST_F(ProgramSets, UnpacksASetIntoTheOneFileOutputsInAscendingOrder) {
  const std::string list = "/usr/share/dict/words";
  if (!fs::exists(list)) GTEST_SKIP() << "no word list installed";
  ASSERT_EQ(RunLexpak(dir, {list, "w", "--lengths=2-6,9"}).ExitCode, 0);
  WriteBytes(dir / "w7", "\n");  // an empty member adds nothing
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string row8;
  };
  const std::vector<Case> cases = {
      {"every word", {"/"}, "\u250C\u2500 W{2-7,9}  /"},
      {"with a letter", {"/q"}, "\u250C\u2500 W{2-7,9}  /Q"},
      {"as UTF-8 with line feeds", {"/", "--utf8", "--lf"}, "\u250C\u2500 W{2-7,9}  /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"w", "out.txt", "--lengths=9,2-7"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun set = RunLexpak(dir, arguments);
    ASSERT_EQ(set.ExitCode, 0) << set.Row(11);
    EXPECT_EQ(set.Row(8), c.row8);
    EXPECT_EQ(set.Row(15), "GRIDLEX to ASCII conversion complete...");
    std::string words;
    int64_t count = 0;
    for (const int n : {2, 3, 4, 5, 6, 7, 9}) {
      std::vector<std::string> one = {"w" + std::to_string(n), "one.txt"};
      one.insert(one.end(), c.options.begin(), c.options.end());
      const ProgramRun run = RunLexpak(dir, one);
      ASSERT_EQ(run.ExitCode, 0);
      words += ReadBytes(dir / "one.txt");
      // The row reads like [123]: substr drops the first bracket and stoll stops at the second. w7
      // adds no words but does add to the sum, since a file with only the end byte counts 2
      // (UnpacksEachKindOfFile in program_test.cpp).
      count += std::stoll(run.Row(12).substr(1));
    }
    EXPECT_EQ(ReadBytes(dir / "out.txt"), words);
    EXPECT_EQ(set.Row(12), "[" + std::to_string(count) + "]");
  }
}

TEST_F(ProgramSets, RefusesWithOneLineAndOpensNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a stem that ends in a digit",
       {"list.txt", "words5", "--lengths=3-5"},
       "lexpak: words5: the stem of a set cannot end in a digit (its digits would be read as part of every length)\n"},
      {"unpacking a stem that ends in a digit",
       {"w5", "out.txt", "/", "--lengths=3"},
       "lexpak: w5: the stem of a set cannot end in a digit (its digits would be read as part of every length)\n"},
      {"an empty stem", {"list.txt", "", "--lengths=3"}, "lexpak: --lengths: the stem of the set is empty\n"},
      {"no stem", {"list.txt", "--lengths=3"}, "lexpak: --lengths: the stem of the set is empty\n"},
      {"standard output",
       {"list.txt", "-", "--lengths=3"},
       "lexpak: -: a set is files: its stem cannot be standard input or output\n"},
      {"a folder",
       {"list.txt", "sub/", "--lengths=3"},
       "lexpak: sub/: the stem of a set cannot be a folder (it ends in a separator)\n"},
      {"an empty list", {"list.txt", "w", "--lengths="}, "lexpak: --lengths=: the value is empty\n"},
      {"a length of 0",
       {"list.txt", "w", "--lengths=0-3"},
       "lexpak: --lengths=0-3: a word length must be from 1 to 32767\n"},
      {"65 lengths", {"list.txt", "w", "--lengths=1-65"}, "lexpak: --lengths=1-65: a set holds at most 64 lengths\n"},
      {"with --length",
       {"list.txt", "w", "--lengths=3", "--length=3"},
       "lexpak: --lengths=3: --lengths and --length cannot be given together\n"},
  };
  WriteBytes(dir / "list.txt", WorkedList);
  WriteBytes(dir / "w5", WorkedFile);
  fs::create_directory(dir / "sub");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(run.Errors, c.error);
    // These refusals come before the screen is painted, unlike the failures of the next test,
    // which show a result screen with their number.
    EXPECT_EQ(run.Row(3), "") << "a screen was shown";
    EXPECT_EQ(FolderNames(dir), (std::vector<std::string>{"list.txt", "sub", "w5"}));
    // With the stem sub/ a member would be sub/3, which the listing of dir alone would not show.
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
  }
}

// Failures while the set is prepared: its number, the member named, and every old file kept.
TEST_F(ProgramSets, FailsWhileThePreparedSetKeepsEveryOldFile) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    std::string row11;
    std::string error;
  };
  // In the first two cases the member at fault is the middle one, w4 of 3-5 and fifo3 of 2-4, so
  // work on the member before it must leave no trace. Unpacking 3-5 likewise has w3 and w4 in
  // place and fails on w5. A folder that is not there gives 76, a file 53.
  const std::vector<Case> cases = {
      {"the list as a member",
       {"w4", "w", "--lengths=3-5"},
       255,
       "Input/output file specifications missing or invalid...",
       "lexpak: w4: the two names are the same file\n"},
      {"a member written in place",
       {"w4", "fifo", "--lengths=2-4"},
       255,
       "Input/output file specifications missing or invalid...",
       "lexpak: fifo3: a set is never written in place (a device, a pipe, or an old file in a folder that takes no "
       "new file)\n"},
      {"a folder missing",
       {"w4", "nosuch/w", "--lengths=3"},
       76,
       "Path NOSUCH\\W3 not found...",
       "lexpak: nosuch/w3: no such file or directory\n"},
      {"unpacking a member missing",
       {"w", "out.txt", "/", "--lengths=3-5"},
       53,
       "File W5 not found...",
       "lexpak: w5: no such file or directory\n"},
      {"unpacking into a member",
       {"w", "w4", "/", "--lengths=3-4"},
       255,
       "Input/output file specifications missing or invalid...",
       "lexpak: w4: the two names are the same file\n"},
  };
  WriteBytes(dir / "w3", "old three\r\n");
  WriteBytes(dir / "w4", WorkedFile);
  WriteBytes(dir / "out.txt", "old list\r\n");
  // A blocking open of this pipe for writing would wait for a reader, and there is none, so the
  // program has to turn it down before such an open.
  ASSERT_EQ(mkfifo((dir / "fifo3").c_str(), 0600), 0);
  const std::vector<std::string> names = FolderNames(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, c.exitCode);
    EXPECT_EQ(run.Row(13), "???  " + std::to_string(c.exitCode) + "  ???");
    EXPECT_EQ(run.Row(11), c.row11);
    EXPECT_EQ(run.Errors, c.error);
    EXPECT_EQ(FolderNames(dir), names);
    EXPECT_EQ(ReadBytes(dir / "w3"), "old three\r\n");
    EXPECT_EQ(ReadBytes(dir / "w4"), WorkedFile);
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "old list\r\n");
  }
}

}  // namespace
