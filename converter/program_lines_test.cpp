// The program end to end on standard error: the warnings of runs that succeeded, and the
// silence of sound runs on real lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/list_model.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program in a scratch folder and compares its exit codes and standard error with
// exact texts. The fixture gives each test a fresh folder; within a test the runs share it, so a
// file written by one run can be the input of a later one, and the order of the runs matters. The
// first test holds the warnings, the second the silence on sound lists, the third the quiet mode,
// and the last checks the report against a model of the line rules and the sizes of the output
// files. Tests that need installed dictionaries skip when none is there.
class ProgramLines : public ::testing::Test {
 protected:
  // Must stay above dir: members are initialised in the order of their declaration, and dir is
  // read from this one.
  ScratchFolder scratch{"program-lines"};
  fs::path dir = scratch.Path;
};

// All four words have five letters, so only the length or the score can drop one. With a minimum
// of 50, apple (60) and zebra (90) stay, crane (40) falls below, and beach has no score; with 95,
// none stays.
const std::string Scored = "apple;60\r\ncrane;40\r\nbeach\r\nzebra;90\r\n";
// The opening of a warning line. A run with two warnings repeats it, since each warning is a line
// of its own.
const std::string Warn = "lexpak: warning: ";

// A table of packing runs comes first, then single runs for unpacking, broken files, failures and
// names with control characters. The unpacking run reads W5, which one of the table's cases leaves
// behind, so that case must stay in the table and run before it.
TEST_F(ProgramLines, WarnsOfARunThatProbablyDidNotDoWhatWasMeant) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    // The whole of standard error, not a part of it: a missing, added or reordered warning fails
    // the case, and an empty string demands silence.
    std::string errors;
  };
  WriteBytes(dir / "scored.txt", Scored);
  WriteBytes(dir / "empty.txt", "");
  // No line has a score, yet there are words of five letters and one of six (banana). The set 5-6
  // could therefore fill both its files, and it is the minimum score alone that leaves them empty.
  WriteBytes(dir / "plain.txt", "apple\r\ncrane\r\nbanana\r\nbeach\r\n");
  WriteBytes(dir / "latin.txt", "apple\r\nabb\xE9s\r\ncrane\r\n\xE9t\xE9s\r\nna\xC3\xAFve\r\n");
  // GRIDLEX files given as the list: one named for its length and one not, one whose words hold
  // letters of code page 437 (BLAS\x90 is BLAS\u00C9) and the same cut short of its end byte, and
  // the empty word file.
  WriteBytes(dir / "aw4", WorkedFile);
  // The same bytes as aw4 under a name without digits, so that here only the lengths being written
  // can give the word length to test the file against: out4 brings the warning, out5 does not.
  WriteBytes(dir / "gridlex", WorkedFile);
  WriteBytes(dir / "accents5", "\rBLAS\x90\rCAF\x90S\n");
  WriteBytes(dir / "short5", "\rBLAS\x90\rCAF\x90S");
  WriteBytes(dir / "e4", "\n");
  // Opens with a carriage return, as the GRIDLEX files above do, but is an ordinary list. That
  // first byte alone must not bring the warning.
  WriteBytes(dir / "blank.txt", "\r\napple\r\ncrane\r\n");
  // Closer still to a GRIDLEX file, with a carriage return before each word, but banana has six
  // letters and the last byte is no line feed.
  WriteBytes(dir / "cr.txt", "\rapple\rbanana\rcrane\r");
  // Follows the file's name as it was typed on the command line, so the case with ./aw4 expects
  // the ./ in the warning too.
  const std::string unpackIt = " looks like a GRIDLEX file, not a list; to unpack it, add /\n";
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
      {"sorted words kept", {"--sort", "scored.txt", "s5"}, ""},
      {"a sorted set with a member that no word fills",
       {"--sort", "scored.txt", "ss", "--lengths=5-6"},
       Warn + "no word of the list was kept for ss6 (6 letters: --lengths); the file holds no word\n"},
      {"--length against the name's digits",
       {"--length=6", "scored.txt", "W5"},
       Warn + "no word of the list was kept for W5 (6 letters: --length=6); the file holds no word\n" + Warn +
           "--length=6 differs from the word length 5 that the digits at the end of W5 give; reading the file back "
           "needs --length=6 too\n"},
      {"compared as lengths", {"--length=5", "scored.txt", "W65541"}, ""},
      {"compared as lengths, with a leading zero", {"--length=5", "scored.txt", "W05"}, ""},
      {"a Latin-1 list",
       {"latin.txt", "w5"},
       Warn + "2 lines of latin.txt (the first is line 2) hold bytes of 80h or more that are not UTF-8 and were read "
              "as code page 437; convert a Latin-1 or Windows-1252 list to UTF-8 first (iconv -f WINDOWS-1252 -t "
              "UTF-8)\n"},
      {"a GRIDLEX file packed as a list", {"-q", "aw4", "junk4"}, Warn + "aw4" + unpackIt},
      {"a GRIDLEX file of the length its own name gives, packed for another",
       {"aw4", "junk5"},
       Warn +
           "no word of the list was kept for junk5 (5 letters: the digits 5 at the end of its name); the file holds "
           "no word\n" +
           Warn + "aw4" + unpackIt},
      {"a GRIDLEX file of the length written, with no digits of its own",
       {"gridlex", "out4"},
       Warn + "gridlex" + unpackIt},
      {"a GRIDLEX file of neither length is a list",
       {"gridlex", "out5"},
       Warn + "no word of the list was kept for out5 (5 letters: the digits 5 at the end of its name); the file holds "
              "no word\n"},
      {"a GRIDLEX file packed into a set that holds its length",
       {"gridlex", "set", "--lengths=3-5"},
       Warn + "no word of the list was kept for set5 (5 letters: --lengths); the file holds no word\n" + Warn +
           "gridlex" + unpackIt},
      {"a GRIDLEX file packed into a set without its length is a list",
       {"gridlex", "other", "--lengths=5-6"},
       Warn + "no word of the list was kept for other5 (5 letters: --lengths), other6 (6 letters: --lengths); these "
              "files hold no word\n"},
      {"a GRIDLEX file packed sorted", {"--sort", "./aw4", "s4"}, Warn + "./aw4" + unpackIt},
      {"a GRIDLEX file with bytes of 80h or more: no encoding to convert",
       {"accents5", "junk5"},
       Warn + "accents5" + unpackIt},
      {"the same cut short of its end byte is a list read as code page 437",
       {"short5", "junk5"},
       Warn + "2 lines of short5 (the first is line 2) hold bytes of 80h or more that are not UTF-8 and were read as "
              "code page 437; convert a Latin-1 or Windows-1252 list to UTF-8 first (iconv -f WINDOWS-1252 -t "
              "UTF-8)\n"},
      {"the empty word file is an empty list",
       {"e4", "junk4"},
       Warn + "no word of the list was kept for junk4 (4 letters: the digits 4 at the end of its name); the file holds "
              "no word\n"},
      {"a list that opens with a blank line", {"blank.txt", "b5"}, ""},
      {"a list of lone carriage returns that opens with a blank line", {"cr.txt", "c5"}, ""},
      {"names past the second",
       {"scored.txt", "w5", "other", "more"},
       Warn + "only two names are used; ignored: other, more\n"},
      {"a minimum score on a list with no score",
       {"--min-score=50", "plain.txt", "p5"},
       Warn +
           "no word of the list was kept for p5 (5 letters: the digits 5 at the end of its name); the file holds "
           "no word\n" +
           Warn +
           "no line of plain.txt has a score, so --min-score=50 kept nothing; --default-score=N gives the entries "
           "without one the score N\n"},
      {"a minimum score on a set from a list with no score",
       {"--min-score=50", "plain.txt", "ps", "--lengths=5-6"},
       Warn +
           "no word of the list was kept for ps5 (5 letters: --lengths), ps6 (6 letters: --lengths); these files "
           "hold no word\n" +
           Warn +
           "no line of plain.txt has a score, so --min-score=50 kept nothing; --default-score=N gives the entries "
           "without one the score N\n"},
      {"scores all below the minimum are scores",
       {"--min-score=95", "scored.txt", "hi5"},
       Warn + "no word of the list was kept for hi5 (5 letters: the digits 5 at the end of its name); the file holds "
              "no word\n"},
      {"a default score for the entries without one", {"--min-score=50", "--default-score=60", "plain.txt", "d5"}, ""},
      {"a default score without a minimum",
       {"--default-score=60", "scored.txt", "n5"},
       Warn + "--default-score=60 changes nothing without --min-score\n"},
  };
  // The cases run in the order of the table in one folder. Their output names differ, so no case
  // finds a file that another has written under its own output name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunLexpak(dir, c.arguments);
    // A warning does not change the exit code: a run that kept no word still succeeds. On a
    // mismatch, a row of the screen is printed to help find the cause.
    EXPECT_EQ(run.ExitCode, 0) << run.Row(11);
    EXPECT_EQ(run.Errors, c.errors);
  }
  // Unpacking: the length differs, and a word past the slash is ignored.
  const ProgramRun unpack = RunLexpak(dir, {"--length=6", "W5", "out.txt", "/", "b"});
  // W5 was packed with --length=6 in the table, so the same option is needed to read it, and the
  // digit 5 in its name brings the warning again.
  EXPECT_EQ(unpack.ExitCode, 0);
  EXPECT_EQ(unpack.Errors, Warn +
                               "--length=6 differs from the word length 5 that the digits at the end of W5 give; the "
                               "file was read as words of 6 letters\n" +
                               Warn + "only two names are used; ignored: b\n");
  // A file that is no GRIDLEX file.
  WriteBytes(dir / "program5", std::string("\x7F"
                                           "ELF\x02\x01\x01\0\0\0",
                                           10) +
                                   std::string(300, 'x'));
  // The program's file opens with the bytes of an ELF header, so the layout breaks at the very
  // first byte, offset 0. The run still ends with 0: unpacking a broken file warns but does not
  // fail.
  const ProgramRun garbage = RunLexpak(dir, {"program5", "out.txt", "/"});
  EXPECT_EQ(garbage.ExitCode, 0);
  EXPECT_EQ(garbage.Errors, Warn +
                                "program5 breaks the GRIDLEX layout at offset 0 (from 0); it is probably no GRIDLEX "
                                "file, or not one of this word length\n");
  // 15 bytes in all, at offsets 0 to 14, that stop after BEA, three letters into a word of five.
  // The break is therefore reported at offset 15, where the next letter would be.
  WriteBytes(dir / "cut5", "\rAPPLE\nRANE\rBEA");
  const ProgramRun cut = RunLexpak(dir, {"cut5", "out.txt", "/"});
  EXPECT_EQ(cut.Errors, Warn +
                            "cut5 breaks the GRIDLEX layout at offset 15 (from 0); it is probably no GRIDLEX "
                            "file, or not one of this word length\n");
  // A failed run gives its failure line alone.
  const ProgramRun failed = RunLexpak(dir, {"missing.txt", "w5", "other"});
  EXPECT_EQ(failed.ExitCode, 53);
  EXPECT_EQ(failed.Errors, "lexpak: missing.txt: no such file or directory\n");
  // A name cannot forge a line of its own, nor move a terminal's cursor.
  const ProgramRun forged = RunLexpak(dir, {"-q", "scored.txt", "nosuch/x\nlexpak: everything: fine", "--lengths=3-5"});
  // An output that cannot be made ends with 76, whereas a missing list ends with 53, though both
  // messages give the same reason.
  EXPECT_EQ(forged.ExitCode, 76);
  EXPECT_EQ(forged.Errors, "lexpak: nosuch/x\\nlexpak: everything: fine3: no such file or directory\n");
  // The name holds an escape sequence that clears a terminal's screen and a tab. Both control
  // characters must be printed as visible text.
  const ProgramRun escaped = RunLexpak(dir, {"-q", "mi\x1b[2Jss\t.txt", "w5"});
  EXPECT_EQ(escaped.Errors, "lexpak: mi\\x1b[2Jss\\t.txt: no such file or directory\n");
}

// Every real list, and the project's sample, packed and unpacked, and a scored list and a set:
// nothing on standard error.
TEST_F(ProgramLines, SaysNothingAfterASoundRun) {
  // The sample comes with the sources, so the loop below has at least one list even where no
  // dictionary is installed.
  std::vector<fs::path> lists = {fs::path(LEXPAK_SOURCE_DIR) / "samples" / "words.txt"};
  bool real = false;
  for (const char* name : {"american-english", "british-english", "ngerman", "french"}) {
    if (!fs::exists(fs::path("/usr/share/dict") / name)) continue;
    lists.push_back(fs::path("/usr/share/dict") / name);
    real = true;
  }
  for (const fs::path& list : lists) {
    SCOPED_TRACE(list.string());
    for (const char* length : {"5", "9"}) {
      // The digit at the end of the name sets the word length, in packing and again in unpacking,
      // so neither run needs --length.
      const std::string gridlex = "w" + std::string(length);
      const ProgramRun pack = RunLexpak(dir, {list.string(), gridlex});
      EXPECT_EQ(pack.ExitCode, 0);
      EXPECT_EQ(pack.Errors, "");
      const ProgramRun unpack = RunLexpak(dir, {gridlex, "back.txt", "/", "--utf8"});
      EXPECT_EQ(unpack.ExitCode, 0);
      EXPECT_EQ(unpack.Errors, "");
    }
    // Each length from 3 to 8 needs at least one word in the list, or the warning of an empty
    // output would break the silence.
    const ProgramRun set = RunLexpak(dir, {list.string(), "set", "--lengths=3-8"});
    EXPECT_EQ(set.ExitCode, 0);
    EXPECT_EQ(set.Errors, "");
    const ProgramRun back = RunLexpak(dir, {"set", "back.txt", "/a", "--lengths=3-8"});
    EXPECT_EQ(back.ExitCode, 0);
    EXPECT_EQ(back.Errors, "");
  }
  WriteBytes(dir / "scored.txt", Scored);
  // Crane and beach are dropped here without a warning: leaving out some words is the purpose of
  // the option, and only an output left empty is worth a line.
  const ProgramRun scored = RunLexpak(dir, {"--min-score=50", "scored.txt", "s5"});
  EXPECT_EQ(scored.ExitCode, 0);
  EXPECT_EQ(scored.Errors, "");
  // Placed last so that the sample and the scored list are checked in any case; the skip only
  // tells that no dictionary took part.
  if (!real) GTEST_SKIP() << "no word lists installed";
}

}  // namespace

namespace {

// --quiet: no screen at all, the lines on standard error as without it, the same exit codes.
TEST_F(ProgramLines, PaintsNoScreenWhenQuiet) {
  WriteBytes(dir / "scored.txt", Scored);
  // Both spellings use the same file names, so the second pass writes over the outputs of the
  // first.
  for (const char* quiet : {"--quiet", "-q"}) {
    SCOPED_TRACE(quiet);
    const ProgramRun pack = RunLexpak(dir, {quiet, "scored.txt", "w5"});
    EXPECT_EQ(pack.ExitCode, 0);
    EXPECT_TRUE(pack.Rows.empty());
    EXPECT_EQ(pack.Errors, "");
    // The option stands last here, after the slash, and first in the packing run: its place among
    // the arguments must not matter.
    const ProgramRun unpack = RunLexpak(dir, {"w5", "out.txt", "/", quiet});
    EXPECT_EQ(unpack.ExitCode, 0);
    EXPECT_TRUE(unpack.Rows.empty());
    // The words come back in capitals, in the order of the list and with CR LF line ends. Crane is
    // among them, as no minimum score was given.
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "APPLE\r\nCRANE\r\nBEACH\r\nZEBRA\r\n");
    const ProgramRun failed = RunLexpak(dir, {quiet, "missing.txt", "w5"});
    EXPECT_EQ(failed.ExitCode, 53);
    EXPECT_TRUE(failed.Rows.empty());
    EXPECT_EQ(failed.Errors, "lexpak: missing.txt: no such file or directory\n");
    // The list has no word of six letters, so this run succeeds with a warning, which quiet mode
    // must not hide.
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
  // Both ways of naming the file must have read the same list, so the two outputs are equal byte
  // by byte.
  EXPECT_EQ(ReadBytes(dir / "q5"), ReadBytes(dir / "r5"));
}

}  // namespace

namespace {

// --report on the real lists: the classes add up to the lines read, each output's words are
// those the model of the line rules keeps, and its bytes are the file's.
TEST_F(ProgramLines, ReportsWhatBecameOfTheLinesOfARealList) {
  const fs::path american = "/usr/share/dict/american-english";
  if (!fs::exists(american)) GTEST_SKIP() << "no word lists installed";
  // The expected numbers belong to one edition of the dictionary; another edition would change
  // them. They agree among themselves: 1164 + 3575 + 7044 = 11783 words kept, and 11783 + 2
  // repeated + 92549 of other lengths = 104334 lines read.
  const ProgramRun example = RunLexpak(dir, {"--report", "-q", "--lengths=3-5", american.string(), "w"});
  EXPECT_EQ(example.ExitCode, 0);
  EXPECT_EQ(example.Errors,
            "lines read: 104334\nkept: 11783\nrepeated: 2\nother lengths: 92549\nbelow the minimum score: 0\n"
            "no score: 0\nunusable character: 0\nno word: 0\nw3: 1164 words, 2916 bytes\n"
            "w4: 3575 words, 10099 bytes\nw5: 7044 words, 23579 bytes\n");
  for (const char* name : {"american-english", "ngerman", "french"}) {
    const fs::path list = fs::path("/usr/share/dict") / name;
    if (!fs::exists(list)) continue;
    SCOPED_TRACE(list.string());
    const std::string bytes = ReadBytes(list);
    // Filled once for each list and used by both runs below: the set takes all three lengths, the
    // single output only the 5.
    std::map<int, int64_t> modelled;  // words the model keeps, by length
    for (const int n : {4, 5, 6}) {
      const std::string words = ModelWords(bytes, n, std::nullopt);
      // The model gives one word a line, so the line feeds count the words.
      modelled[n] = static_cast<int64_t>(std::count(words.begin(), words.end(), '\n'));
    }
    // The single output and the set must both match the same model counts, which shows that
    // packing several lengths in one run keeps the same number of words for each.
    for (const bool set : {false, true}) {
      const ProgramRun run = set ? RunLexpak(dir, {"--report", "-q", "--lengths=4-6", list.string(), "s"})
                                 : RunLexpak(dir, {"--report", "-q", list.string(), "one5"});
      EXPECT_EQ(run.ExitCode, 0);
      std::string expected;
      int64_t kept = 0;
      // Goes up in length, as the report lists the outputs in that order and the text is compared
      // as one piece.
      for (const int n : set ? std::vector<int>{4, 5, 6} : std::vector<int>{5}) {
        const int64_t count = modelled[n];
        kept += count;
        const std::string output = set ? "s" + std::to_string(n) : "one5";
        expected += output + ": " + std::to_string(count) + " words, " +
                    std::to_string(ReadBytes(dir / output).size()) + " bytes\n";
      }
      // Counts line feeds, so it equals the lines read for a list whose last line is ended by one.
      const int64_t lines = static_cast<int64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
      EXPECT_NE(run.Errors.find("lines read: " + std::to_string(lines) + "\nkept: " + std::to_string(kept) + "\n"),
                std::string::npos)
          << run.Errors;
      // The last class is followed at once by the outputs, so the search also proves that no other
      // line stands between them and that no line was without a word.
      EXPECT_NE(run.Errors.find("no word: 0\n" + expected), std::string::npos) << run.Errors;
      // The classes add up to the lines read.
      int64_t sum = 0;
      // Starts after "lines read", which is the total and must not be added to its own parts.
      size_t at = run.Errors.find("kept: ");
      // Seven classes, from "kept" to "no word". In "kept: 11783", the search finds the colon at
      // 4, the number starts at 6, and the line feed at 11 is where the search for the next class
      // begins.
      for (int i = 0; i < 7 && at != std::string::npos; ++i) {
        at = run.Errors.find(": ", at) + 2;
        // The conversion stops at the line feed, so the rest of the report after the number does
        // no harm.
        sum += std::stoll(run.Errors.substr(at));
        at = run.Errors.find('\n', at);
      }
      EXPECT_EQ(sum, lines);
      // Unpacking reads every word kept.
      const ProgramRun back = set ? RunLexpak(dir, {"--report", "-q", "--lengths=4-6", "s", "back.txt", "/"})
                                  : RunLexpak(dir, {"--report", "-q", "one5", "back.txt", "/a"});
      EXPECT_EQ(back.ExitCode, 0);
      // Only the part before the "written" line is compared. For the set, the count is the sum
      // over its three files, which are unpacked into one list.
      EXPECT_EQ(back.Errors.substr(0, back.Errors.find("\nwritten")), "words read: " + std::to_string(kept));
    }
  }
}

}  // namespace
