// The program end to end on standard error: the warnings of runs that succeeded, and the
// silence of sound runs on real lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

class ProgramLines : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-lines"};
  fs::path dir = scratch.Path;
};

const std::string Scored = "apple;60\r\ncrane;40\r\nbeach\r\nzebra;90\r\n";
const std::string Warn = "lexpak: warning: ";

TEST_F(ProgramLines, WarnsOfARunThatProbablyDidNotDoWhatWasMeant) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string errors;
  };
  WriteBytes(dir / "scored.txt", Scored);
  WriteBytes(dir / "empty.txt", "");
  const std::vector<Case> cases = {
      {"the minimum score taken for the name's digits",
       {"--min-score=50", "scored.txt", "sc5_m50"},
       Warn + "no word of the list was kept for sc5_m50 (50 letters: the digits 50 at the end of its name); the file "
              "holds no word\n"},
      {"a length no word has",
       {"--length=6", "scored.txt", "six"},
       Warn + "no word of the list was kept for six (6 letters: --length=6); the file holds no word\n"},
      {"members of a set that no word fills",
       {"scored.txt", "set", "--lengths=4-6"},
       Warn + "no word of the list was kept for set4 (4 letters: --lengths), set6 (6 letters: --lengths); these "
              "files hold no word\n"},
      {"an empty list keeps nothing and was meant to", {"empty.txt", "e5"}, ""},
      {"--length against the name's digits",
       {"--length=6", "scored.txt", "W5"},
       Warn + "no word of the list was kept for W5 (6 letters: --length=6); the file holds no word\n" + Warn +
           "--length=6 differs from the word length 5 that the digits at the end of W5 give; reading the file back "
           "needs --length=6 too\n"},
      {"compared as lengths", {"--length=5", "scored.txt", "W65541"}, ""},
      {"compared as lengths, with a leading zero", {"--length=5", "scored.txt", "W05"}, ""},
      {"names past the second",
       {"scored.txt", "w5", "other", "more"},
       Warn + "only two names are used; ignored: other, more\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 0) << run.Row(11);
    EXPECT_EQ(run.Errors, c.errors);
  }
  // Unpacking: the length differs, and a word past the slash is ignored.
  const ProgramRun unpack = RunLexpak(dir, {"--length=6", "W5", "out.txt", "/", "b"});
  EXPECT_EQ(unpack.ExitCode, 0);
  EXPECT_EQ(unpack.Errors, Warn +
                               "--length=6 differs from the word length 5 that the digits at the end of W5 give; the "
                               "file was read as words of 6 letters\n" +
                               Warn + "only two names are used; ignored: b\n");
  // A failed run gives its failure line alone.
  const ProgramRun failed = RunLexpak(dir, {"missing.txt", "w5", "other"});
  EXPECT_EQ(failed.ExitCode, 53);
  EXPECT_EQ(failed.Errors, "lexpak: missing.txt: no such file or directory\n");
}

// Every real list, packed and unpacked, and a scored list and a set: nothing on standard error.
TEST_F(ProgramLines, SaysNothingAfterASoundRun) {
  std::vector<fs::path> lists;
  for (const char* name : {"american-english", "ngerman", "french"}) {
    if (fs::exists(fs::path("/usr/share/dict") / name)) lists.push_back(fs::path("/usr/share/dict") / name);
  }
  if (lists.empty()) GTEST_SKIP() << "no word lists installed";
  for (const fs::path& list : lists) {
    SCOPED_TRACE(list.string());
    for (const char* length : {"5", "9"}) {
      const std::string gridlex = "w" + std::string(length);
      const ProgramRun pack = RunLexpak(dir, {list.string(), gridlex});
      EXPECT_EQ(pack.ExitCode, 0);
      EXPECT_EQ(pack.Errors, "");
      const ProgramRun unpack = RunLexpak(dir, {gridlex, "back.txt", "/", "--utf8"});
      EXPECT_EQ(unpack.ExitCode, 0);
      EXPECT_EQ(unpack.Errors, "");
    }
    const ProgramRun set = RunLexpak(dir, {list.string(), "set", "--lengths=3-8"});
    EXPECT_EQ(set.ExitCode, 0);
    EXPECT_EQ(set.Errors, "");
    const ProgramRun back = RunLexpak(dir, {"set", "back.txt", "/a", "--lengths=3-8"});
    EXPECT_EQ(back.ExitCode, 0);
    EXPECT_EQ(back.Errors, "");
  }
  WriteBytes(dir / "scored.txt", Scored);
  const ProgramRun scored = RunLexpak(dir, {"--min-score=50", "scored.txt", "s5"});
  EXPECT_EQ(scored.ExitCode, 0);
  EXPECT_EQ(scored.Errors, "");
}

}  // namespace

namespace {

// --quiet: no screen at all, the lines on standard error as without it, the same exit codes.
TEST_F(ProgramLines, PaintsNoScreenWhenQuiet) {
  WriteBytes(dir / "scored.txt", Scored);
  for (const char* quiet : {"--quiet", "-q"}) {
    SCOPED_TRACE(quiet);
    const ProgramRun pack = RunLexpak(dir, {quiet, "scored.txt", "w5"});
    EXPECT_EQ(pack.ExitCode, 0);
    EXPECT_TRUE(pack.Rows.empty());
    EXPECT_EQ(pack.Errors, "");
    const ProgramRun unpack = RunLexpak(dir, {"w5", "out.txt", "/", quiet});
    EXPECT_EQ(unpack.ExitCode, 0);
    EXPECT_TRUE(unpack.Rows.empty());
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "APPLE\r\nCRANE\r\nBEACH\r\nZEBRA\r\n");
    const ProgramRun failed = RunLexpak(dir, {quiet, "missing.txt", "w5"});
    EXPECT_EQ(failed.ExitCode, 53);
    EXPECT_TRUE(failed.Rows.empty());
    EXPECT_EQ(failed.Errors, "lexpak: missing.txt: no such file or directory\n");
    const ProgramRun warned = RunLexpak(dir, {quiet, "scored.txt", "w6"});
    EXPECT_EQ(warned.ExitCode, 0);
    EXPECT_TRUE(warned.Rows.empty());
    EXPECT_EQ(warned.Errors, Warn +
                                 "no word of the list was kept for w6 (6 letters: the digits 6 at the end of its "
                                 "name); the file holds no word\n");
    // The usage screen was asked for.
    const ProgramRun usage = RunLexpak(dir, {quiet, "/?"});
    EXPECT_EQ(usage.ExitCode, 0);
    EXPECT_EQ(usage.Row(6), "LEXPAK.EXE filename1 filename2 [/[*|{a...z}]]");
  }
  // A file named -q is given as ./-q or after --.
  WriteBytes(dir / "-q", Scored);
  EXPECT_EQ(RunLexpak(dir, {"./-q", "q5"}).ExitCode, 0);
  EXPECT_EQ(RunLexpak(dir, {"--", "-q", "r5"}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "q5"), ReadBytes(dir / "r5"));
}

}  // namespace
