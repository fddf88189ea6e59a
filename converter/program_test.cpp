// The program end to end: the built binary run in a temporary folder, its plain-text screen,
// its exit code and the files it leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/list_model.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"
#include "textutil/cp437_text.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program on lists and GRIDLEX files of known bytes and checks the screen rows, the
// exit code and the files it leaves. The tests go from packing and unpacking single files, through
// failures and their numbers, to names, pipes and the replacement of old outputs; the last ones
// pack and unpack whole lists and compare the words with a model. RunLexpak takes the arguments as
// a list, while Shell serves the steps that need pipes, redirection or a umask. Cases of one table
// share a folder, so several loops remove old outputs first.
class Program : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, so scratch has to stand before dir,
  // which takes its path.
  ScratchFolder scratch{"program"};
  fs::path dir = scratch.Path;
};

TEST_F(Program, PacksTheWorkedExampleIntoItsTwentyOneBytes) {
  WriteBytes(dir / "words.txt", WorkedList);
  ProgramRun run = RunLexpak(dir, {"words.txt", "words4"});
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "words4"), WorkedFile);
  EXPECT_EQ(WorkedFile.size(), 21u);
  EXPECT_EQ(run.Row(8), "\u250C\u2500 WORDS.TXT");
  EXPECT_EQ(run.Row(9), "\u2514\u2500\u25BAWORDS4");
  // Packing counts lines, so this is 8 although the list yields six words, as the wc -l case of
  // ConvertsThroughStandardInputAndOutput shows.
  EXPECT_EQ(run.Row(12), "[8]");
  EXPECT_EQ(run.Row(15), "ASCII to GRIDLEX conversion complete...");
  EXPECT_EQ(ReadBytes(dir / "words.txt"), WorkedList);
}

TEST_F(Program, UnpacksTheWorkedExampleWithAndWithoutALetter) {
  struct Case {
    std::vector<std::string> arguments;
    std::string words;
    std::string row8;
  };
  const std::vector<Case> cases = {
      {{"words4", "out.txt", "/"}, WorkedWords, "\u250C\u2500 WORDS4  /"},
      {{"words4", "out.txt", "/*"}, WorkedWords, "\u250C\u2500 WORDS4  /"},
      {{"words4", "out.txt", "/c"}, "COAT\r\nCOAX\r\n", "\u250C\u2500 WORDS4  /C"},
      {{"/C", "words4", "out.txt"}, "COAT\r\nCOAX\r\n", "\u250C\u2500 WORDS4  /C"},
      {{"words4", "out.txt", "/z"}, "", "\u250C\u2500 WORDS4  /Z"},
  };
  WriteBytes(dir / "words4", WorkedFile);
  for (const Case& c : cases) {
    // Without this the words of the case before could pass for the result of this one, as the
    // first two cases expect the same bytes.
    fs::remove(dir / "out.txt");
    ProgramRun run = RunLexpak(dir, c.arguments);
    EXPECT_EQ(run.ExitCode, 0) << c.row8;
    EXPECT_EQ(ReadBytes(dir / "out.txt"), c.words) << c.row8;
    EXPECT_EQ(run.Row(8), c.row8);
    EXPECT_EQ(run.Row(9), "\u2514\u2500\u25BAOUT.TXT");
    EXPECT_EQ(run.Row(12), "[10]") << c.row8;  // the counter counts cycles, not words
    EXPECT_EQ(run.Row(15), "GRIDLEX to ASCII conversion complete...");
  }
}

// Packing cases: list bytes and word length in, GRIDLEX bytes and counter out.
TEST_F(Program, PacksEachKindOfLine) {
  struct Case {
    const char* what;
    std::string list;
    std::string gridlexName;
    std::string file;
    std::string counter;
  };
  // A word is stored as what differs from the word before: with nothing in common, a carriage
  // return and the whole word; with a shared beginning, a line feed and the rest. So apple, angel,
  // angle become CR APPLE, LF NGEL (A is shared) and LF LE (ANG is shared), and a last line feed
  // ends the file. Only neighbours are compared, so a second apple after angel is stored again.
  // Length 5 for w65541 fits a number taken modulo 65536: 65541 - 65536 = 5, while w65536 leaves 0
  // and is refused in the failure test.
  const std::vector<Case> cases = {
      {"empty list", "", "w5", "\n", ""},
      {"no word of the length", "ab\r\nabcdef\r\n\r\n   \r\n", "w5", "\n", "[4]"},
      {"text after the word, blanks before", "  apple pie\r\nangel\r\n", "w5", "\rAPPLE\nNGEL\n", "[2]"},
      {"same word in other case is dropped", "apple\r\nAPPLE\r\nApple\r\n", "w5", "\rAPPLE\n", "[3]"},
      {"non-neighbours are each stored", "apple\r\nangel\r\napple\r\n", "w5", "\rAPPLE\nNGEL\nPPLE\n", "[3]"},
      {"accented letters are upper-cased", "\x84pfel\r\n\x8Epfel\r\n", "w5", "\r\x8EPFEL\n", "[2]"},
      {"one-letter words", "a\r\nA\r\nb\r\na\r\n", "w1", "\rA\rB\rA\n", "[4]"},
      {"last line without a line end", "apple\r\nangel", "w5", "\rAPPLE\nNGEL\n", "[2]"},
      {"byte 26 ending the last line", "apple\r\nangel\x1A", "w5", "\rAPPLE\nNGEL\n", "[2]"},
      // Line ends of this host: line feed alone, carriage return alone.
      {"line feeds alone", "apple\nangel\nangle\n", "w5", "\rAPPLE\nNGEL\nLE\n", "[3]"},
      {"carriage returns alone", "apple\rangel\r", "w5", "\rAPPLE\nNGEL\n", "[2]"},
      // A tab ends the word like a blank, so a tab-separated list packs its first column.
      {"tab-separated columns", "BARK\t50\r\nBARN\t7\r\n\tBEAD\r\n", "w4", "\rBARK\nN\nEAD\n", "[3]"},
      {"word length from the end of the name", "apple\r\nangel\r\n", "lists.5", "\rAPPLE\nNGEL\n", "[2]"},
      {"only the last digits count", "apple\r\nangel\r\n", "w65541", "\rAPPLE\nNGEL\n", "[2]"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / "list.txt", c.list);
    fs::remove(dir / c.gridlexName);
    ProgramRun run = RunLexpak(dir, {"list.txt", c.gridlexName});
    EXPECT_EQ(run.ExitCode, 0) << c.what;
    EXPECT_EQ(ReadBytes(dir / c.gridlexName), c.file) << c.what;
    // An empty list shows no counter at all, rather than [0], and still gives a file that holds
    // the end byte.
    EXPECT_EQ(run.Row(12), c.counter) << c.what;
    EXPECT_EQ(run.Row(15), "ASCII to GRIDLEX conversion complete...") << c.what;
  }
}

TEST_F(Program, UnpacksEachKindOfFile) {
  struct Case {
    const char* what;
    std::string file;
    std::string name;
    std::string words;
    std::string counter;
  };
  // A record of k letters read with length n keeps the first n - k letters of the word before, as
  // far as it has that many, and adds its own. With length 4, EF after ABCD keeps AB and gives
  // ABEF, and C after AB keeps both letters and gives ABC. With length 5, N after BARK keeps all
  // four and gives BARKN.
  const std::vector<Case> cases = {
      {"empty file", "", "w5", "", "[1]"},
      {"end byte only", "\n", "w5", "", "[2]"},
      {"suffix record first", "\nAB\nC\n", "w4", "AB\r\nABC\r\n", "[4]"},
      {"record ended by its length", "\rABCDEF\n", "w4", "ABCD\r\nABEF\r\n", "[4]"},
      {"lower case comes out upper", "\rbark\nn\n", "w4", "BARK\r\nBARN\r\n", "[5]"},
      {"read with another length", "\rBARK\nN\n", "w5", "BARK\r\nBARKN\r\n", "[4]"},
      {"last suffix without end byte is lost", "\rBARK\nN", "w4", "BARK\r\n", "[4]"},
      {"separators after the end byte", "\rBARK\n\x1A \r", "w4", "BARK\r\n", "[7]"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir / c.name, c.file);
    fs::remove(dir / "out.txt");
    ProgramRun run = RunLexpak(dir, {c.name, "out.txt", "/"});
    EXPECT_EQ(run.ExitCode, 0) << c.what;
    EXPECT_EQ(ReadBytes(dir / "out.txt"), c.words) << c.what;
    // The counters fit one count for each piece read, where a piece ends at a separator, at the
    // full word length or at the end of the file. For BARK and N with length 4 the pieces are CR,
    // BARK, LF, N with its LF, and the end: 5. With length 5 BARK and its LF are one piece, so the
    // count is 4.
    EXPECT_EQ(run.Row(12), c.counter) << c.what;
  }
}

// Every failure of the driver: its screen, its number and its exit code.
TEST_F(Program, EndsEachFailureOnTheResultScreenWithItsNumber) {
  struct Case {
    std::vector<std::string> arguments;
    // Serves both as the exit code and as the number shown between the question marks.
    int number;
    std::string title;
    std::string row9;
    std::string message;
    std::string error;  // the one line on standard error
  };
  const std::string packFailed = "ASCII to GRIDLEX conversion failed...";
  const std::string unpackFailed = "GRIDLEX to ASCII conversion failed...";
  const std::string badSpec = "Input/output file specifications missing or invalid...";
  const std::string noDigits =
      "no digits at the end of the GRIDLEX name to give the word length (--length=N gives one)\n";
  const std::string noLength =
      "the digits at the end of the GRIDLEX name give no word length from 1 to 32767 (--length=N gives one)\n";
  WriteBytes(dir / "list.txt", "apple\r\n");
  WriteBytes(dir / "long.txt", "apple\r\n" + std::string(2048, 'a') + "\r\n");
  fs::create_directory(dir / "folder");
  fs::create_directory(dir / "folder5");
  // The number tells which part failed: 255 for names that are missing or unusable, 53 for an
  // input file that is not there, 76 for a folder on the way that is not there, for input and
  // output alike, and 75 for an output that cannot be accessed. A folder named as a file therefore
  // gives 53 as the list and 75 as the output. Row 9 repeats the arguments upper-cased, two blanks
  // apart, with the slashes of a path turned round; when both names are absent, their blanks still
  // stand before /B.
  const std::vector<Case> cases = {
      {{},
       255,
       packFailed,
       "",
       badSpec,
       "lexpak: two file names are needed, the list and then the GRIDLEX file (lexpak --help)\n"},
      {{"list.txt"},
       255,
       packFailed,
       "LIST.TXT",
       badSpec,
       "lexpak: two file names are needed, the list and then the GRIDLEX file (lexpak --help)\n"},
      {{"/b"},
       255,
       unpackFailed,
       "    /B",
       badSpec,
       "lexpak: two file names are needed, the GRIDLEX file and then the list (lexpak --help)\n"},
      {{"a\tb"},
       255,
       packFailed,
       "A\u25CBB",
       badSpec,
       "lexpak: two file names are needed, the list and then the GRIDLEX file (lexpak --help)\n"},
      {{"list.txt", "words5.dat"}, 255, packFailed, "LIST.TXT  WORDS5.DAT", badSpec, "lexpak: words5.dat: " + noDigits},
      {{"list.txt", "w0"}, 255, packFailed, "LIST.TXT  W0", badSpec, "lexpak: w0: " + noLength},
      {{"list.txt", "w65536"}, 255, packFailed, "LIST.TXT  W65536", badSpec, "lexpak: w65536: " + noLength},
      {{"list.txt", "w32768"}, 255, packFailed, "LIST.TXT  W32768", badSpec, "lexpak: w32768: " + noLength},
      {{"w5", "out.txt", "/"},
       53,
       unpackFailed,
       "W5  OUT.TXT  /",
       "File W5 not found...",
       "lexpak: w5: no such file or directory\n"},
      {{"missing.txt", "w5"},
       53,
       packFailed,
       "MISSING.TXT  W5",
       "File MISSING.TXT not found...",
       "lexpak: missing.txt: no such file or directory\n"},
      {{"folder", "w5"}, 53, packFailed, "FOLDER  W5", "File FOLDER not found...", "lexpak: folder: is a directory\n"},
      {{"nowhere/list.txt", "w5"},
       76,
       packFailed,
       "NOWHERE\\LIST.TXT  W5",
       "Path NOWHERE\\LIST.TXT not found...",
       "lexpak: nowhere/list.txt: no such file or directory\n"},
      {{"list.txt", "nowhere/w5"},
       76,
       packFailed,
       "LIST.TXT  NOWHERE\\W5",
       "Path NOWHERE\\W5 not found...",
       "lexpak: nowhere/w5: no such file or directory\n"},
      {{"list.txt", "folder5"},
       75,
       packFailed,
       "LIST.TXT  FOLDER5",
       "File FOLDER5 access error...",
       "lexpak: folder5: is a directory\n"},
  };
  for (const Case& c : cases) {
    ProgramRun run = RunLexpak(dir, c.arguments);
    const std::string what = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(run.ExitCode, c.number) << what;
    EXPECT_EQ(run.Row(7), c.title) << what;
    EXPECT_EQ(run.Row(9), c.row9) << what;
    EXPECT_EQ(run.Row(11), c.message) << what;
    EXPECT_EQ(run.Row(13), "???  " + std::to_string(c.number) + "  ???") << what;
    EXPECT_EQ(run.Row(22), "Contact ORBELAN for assistance...") << what;
    EXPECT_EQ(run.Errors, c.error) << what;
  }
  // No failure before the output step creates the output.
  EXPECT_FALSE(fs::exists(dir / "w5"));
  EXPECT_FALSE(fs::exists(dir / "out.txt"));
  EXPECT_EQ(ReadBytes(dir / "list.txt"), "apple\r\n");
}

TEST_F(Program, ShowsTheUsageScreenForAQuestionMarkAnywhere) {
  // In the second call x and y would otherwise be file names, and there is no x to read, so exit
  // code 0 shows that /? is dealt with before the names.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"/?"}, {"x", "/?", "y"}, {"/?", "--lf"}}) {
    ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, 0) << arguments[0];
    EXPECT_EQ(run.Row(6), "LEXPAK.EXE filename1 filename2 [/[*|{a...z}]]") << arguments[0];
    EXPECT_EQ(run.Row(4), std::string(25, ' ') + "LEXPAK.EXE 5.00 - 02/01/1992") << arguments[0];
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

// Names reach the program upper-cased; the files are still found by their own spelling.
TEST_F(Program, FindsFilesWhateverTheCaseOfTheirNames) {
  WriteBytes(dir / "Words.txt", WorkedList);
  // The list is found although its name is typed in another case, while the new file takes the
  // spelling typed, List4. The next run then finds it as list4.
  ProgramRun pack = RunLexpak(dir, {"WORDS.TXT", "List4"});
  EXPECT_EQ(pack.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "List4"), WorkedFile);
  ProgramRun unpack = RunLexpak(dir, {"list4", "Out.txt", "/b"});
  EXPECT_EQ(unpack.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "Out.txt"), "BARK\r\nBARN\r\nBEAD\r\nBEAM\r\n");
  EXPECT_EQ(unpack.Row(8), "\u250C\u2500 LIST4  /B");
}

TEST_F(Program, AcceptsFoldersAndUtf8Names) {
  fs::create_directories(dir / "lists" / "w\xC3\xB6rter");
  WriteBytes(dir / "lists" / "w\xC3\xB6rter" / "in.txt", WorkedList);
  // One name is relative and has a two-byte UTF-8 letter in it, the other is absolute. The screen
  // turns that letter from ö into Ö, which upper-casing ASCII alone would not do.
  ProgramRun run = RunLexpak(dir, {"lists/w\xC3\xB6rter/in.txt", (dir / "lists" / "w4").string()});
  EXPECT_EQ(run.ExitCode, 0) << run.Row(11);
  EXPECT_EQ(ReadBytes(dir / "lists" / "w4"), WorkedFile);
  EXPECT_EQ(run.Row(8), "\u250C\u2500 LISTS\\W\u00D6RTER\\IN.TXT");
}

// The output must never be emptied when it is the input under another name.
TEST_F(Program, RefusesToWriteOverItsOwnInput) {
  WriteBytes(dir / "w4", WorkedFile);
  fs::create_symlink(dir / "w4", dir / "link4");
  fs::create_hard_link(dir / "w4", dir / "hard4");
  // Comparing the names as typed would catch only the first of these calls: link4 is a symbolic
  // link and hard4 a second name of the same file. The last call packs w4 into W4 and is refused
  // too, although on a case-sensitive file system no W4 exists. In TakesNamesAsTyped, where the
  // list is another file, W4 is created beside w4.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"w4", "w4", "/"}, {"w4", "link4", "/"}, {"w4", "./hard4", "/"}, {"w4", "W4"}}) {
    ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, 255) << arguments[1];
    EXPECT_EQ(run.Row(13), "???  255  ???") << arguments[1];
    EXPECT_EQ(run.Errors, "lexpak: " + arguments[1] + ": the two names are the same file\n");
    // Opening the output with truncation would empty the input before any of it was read, so the
    // exit code alone would not be enough.
    EXPECT_EQ(ReadBytes(dir / "w4"), WorkedFile) << arguments[1];
  }
}

// A list the user may read but not write converts: the input is opened for reading only.
TEST_F(Program, ConvertsAReadOnlyInput) {
  WriteBytes(dir / "words.txt", WorkedList);
  fs::permissions(dir / "words.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    // root may write anything; run as nobody to see the permission at work.
    if (system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is missing";
    // The unprivileged user has to reach words.txt and create w4 in a folder that belongs to root.
    fs::permissions(dir, fs::perms::all);
    // 65534 is the usual id of nobody on Linux. Clearing the supplementary groups keeps a group of
    // root from lending the run its rights.
    prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  ProgramRun run = RunLexpak(dir, {"words.txt", "w4"}, prefix);
  EXPECT_EQ(run.ExitCode, 0) << run.Row(11);
  EXPECT_EQ(run.Errors, "");
  EXPECT_EQ(ReadBytes(dir / "w4"), WorkedFile);
}

TEST_F(Program, StopsWithDiskFullWhenTheOutputCannotBeStored) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  WriteBytes(dir / "w4", WorkedFile);
  // /dev/full can be opened but answers a write with "no space left", so this failure arises only
  // once bytes are written, after the names have passed their checks.
  ProgramRun run = RunLexpak(dir, {"w4", "/dev/full", "/"});
  EXPECT_EQ(run.ExitCode, 61);
  EXPECT_EQ(run.Row(7), "GRIDLEX to ASCII conversion failed...");
  EXPECT_EQ(run.Row(11), "Disk  is full...");
  EXPECT_EQ(run.Errors, "lexpak: /dev/full: no space left on device\n");
}

// Runs a shell line in dir with the program as $LEXPAK; gives its exit code.
int Shell(const fs::path& dir, const std::string& line) {
  const std::string command = "cd '" + dir.string() + "' && LEXPAK='" + LEXPAK_PROGRAM + "' && " + line;
  const int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A list of many distinct five-letter words, well over one read of a pipe.
std::string ManyWords() {
  std::string list;
  // Only i from 0 to 8999 gives five characters, w1000 to w9999; the other 31000 lines, w10000 to
  // w40999, are six long and add no word to a file of length 5. Every seventh line also carries
  // text after the word, which packing has to ignore. The whole is over 300,000 bytes.
  for (int i = 0; i < 40000; ++i) list += "w" + std::to_string(1000 + i) + (i % 7 == 0 ? "  and more\r\n" : "\r\n");
  return list;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // A folder is read in no fixed order. Sorting by bytes puts capitals before small letters, so
  // the expected lists have W4 before w4.
  std::sort(names.begin(), names.end());
  return names;
}

// "-" reads standard input and writes standard output; the screen then goes to standard error,
// and standard output holds the converted bytes alone.
TEST_F(Program, ConvertsThroughStandardInputAndOutput) {
  WriteBytes(dir / "list.txt", WorkedList);
  WriteBytes(dir / "words4", WorkedFile);
  WriteBytes(dir / "many.txt", ManyWords());
  struct Case {
    const char* what;
    std::string line;
    std::string file;  // what it must hold afterwards
    std::string bytes;
  };
  // Where the GRIDLEX side is a file, its digits give the length even if the list comes from a
  // pipe, as with piped4; where it is "-", --length has to. The redirections differ because the
  // screen moves to standard error only when the converted bytes take standard output. The cat
  // that feeds the FIFO runs in the background, since its open waits for a reader, and that reader
  // is the program started after it.
  const std::vector<Case> cases = {
      {"packing a piped list", "cat list.txt | $LEXPAK - piped4 > screen.txt 2>&1", "piped4", WorkedFile},
      {"unpacking into a pipe", "$LEXPAK words4 - / 2> screen.txt | cat > out.txt", "out.txt", WorkedWords},
      {"unpacking to standard output in a file", "$LEXPAK words4 - / > out.txt 2> screen.txt", "out.txt", WorkedWords},
      {"unpacking through /dev/stdout", "$LEXPAK words4 /dev/stdout / > out.txt 2> screen.txt", "out.txt", WorkedWords},
      {"unpacking through /proc/self/fd/1", "$LEXPAK words4 /proc/self/fd/1 / > out.txt 2> screen.txt", "out.txt",
       WorkedWords},
      {"counting the lines", "$LEXPAK words4 - / 2> screen.txt | wc -l | tr -d ' ' > out.txt", "out.txt", "6\n"},
      // A GRIDLEX side named "-" has no digits: the length comes from the option.
      {"unpacking standard input with a length", "$LEXPAK - out.txt / --length=4 < words4 > screen.txt", "out.txt",
       WorkedWords},
      {"packing into standard output with a length", "$LEXPAK --length 4 list.txt - > out4 2> screen.txt", "out4",
       WorkedFile},
      {"a pipe at both ends",
       "cat list.txt | $LEXPAK --length=4 - - 2> screen.txt | $LEXPAK --length=4 - out.txt / 2>> screen.txt", "out.txt",
       WorkedWords},
      {"unpacking a GRIDLEX file through a FIFO",
       "mkfifo fifo4 && (cat words4 > fifo4 &) && $LEXPAK fifo4 out.txt / > screen.txt", "out.txt", WorkedWords},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(dir / c.file);
    // mkfifo fails when the name already exists.
    fs::remove(dir / "fifo4");
    EXPECT_EQ(Shell(dir, c.line), 0);
    EXPECT_EQ(ReadBytes(dir / c.file), c.bytes);
    // In a line that ends in cat or tr the exit code is that of the last stage and not the
    // program's, so this text on the screen is what shows that the conversion went through.
    EXPECT_NE(ReadBytes(dir / "screen.txt").find("conversion complete..."), std::string::npos)
        << ReadBytes(dir / "screen.txt");
  }
  EXPECT_NE(ReadBytes(dir / "screen.txt").find("[10]"), std::string::npos) << "the counter of the file itself";
  ASSERT_EQ(Shell(dir, "$LEXPAK words4 - / > out.txt 2> screen.txt"), 0);
  EXPECT_NE(ReadBytes(dir / "screen.txt").find("\u250C\u2500 WORDS4  /\n\u2514\u2500\u25BA-\n"), std::string::npos);

  // Lines that cross the pipe's reads, and GRIDLEX bytes through a FIFO, give what files give.
  ASSERT_EQ(Shell(dir, "$LEXPAK many.txt file5 > /dev/null"), 0);
  ASSERT_EQ(Shell(dir, "cat many.txt | $LEXPAK - pipe5 > /dev/null"), 0);
  EXPECT_EQ(ReadBytes(dir / "pipe5"), ReadBytes(dir / "file5"));
  ASSERT_EQ(Shell(dir, "$LEXPAK file5 file.txt / > file-screen.txt"), 0);
  ASSERT_EQ(
      Shell(dir, "rm -f fifo5 && mkfifo fifo5 && (cat file5 > fifo5 &) && $LEXPAK fifo5 fifo.txt / > fifo-screen.txt"),
      0);
  EXPECT_EQ(ReadBytes(dir / "fifo.txt"), ReadBytes(dir / "file.txt"));
  std::string fileScreen = ReadBytes(dir / "file-screen.txt");
  std::string fifoScreen = ReadBytes(dir / "fifo-screen.txt");
  // The screens name different files above the counter, so they are compared from the first
  // bracket on: the same count and the same rows after it.
  EXPECT_EQ(fifoScreen.substr(fifoScreen.find('[')), fileScreen.substr(fileScreen.find('[')));

  // Without digits in its name the GRIDLEX side of "-" has no word length.
  EXPECT_EQ(Shell(dir, "$LEXPAK - out.txt / < words4 > screen.txt"), 255);
  // Input and output the same file, however they are reached.
  EXPECT_EQ(Shell(dir, "$LEXPAK - words4 < words4 > screen.txt"), 255);
  // The shell opens words4 for reading only, so a change to it could come only from the program's
  // output.
  EXPECT_EQ(ReadBytes(dir / "words4"), WorkedFile);
}

// Each argument is one name, blanks and all; an empty one is a missing name; an output is
// written under the spelling typed; a name part longer than the system allows is a bad name.
TEST_F(Program, TakesNamesAsTyped) {
  fs::create_directory(dir / "My Puzzles");
  WriteBytes(dir / "My Puzzles" / "word list.txt", WorkedList);
  // The blank in "WORDS 4" parts the name from its digits but does not end the name, and the 4
  // still gives the word length.
  ProgramRun blanks = RunLexpak(dir, {"My Puzzles/word list.txt", "My Puzzles/WORDS 4"});
  EXPECT_EQ(blanks.ExitCode, 0) << blanks.Row(11);
  EXPECT_EQ(ReadBytes(dir / "My Puzzles" / "WORDS 4"), WorkedFile);
  EXPECT_EQ(blanks.Row(8), "\u250C\u2500 MY PUZZLES\\WORD LIST.TXT");
  EXPECT_EQ(blanks.Row(9), "\u2514\u2500\u25BAMY PUZZLES\\WORDS 4");

  WriteBytes(dir / "w4", "old\r\n");
  // w4 exists and ends in a digit, so the refusal comes from the empty names beside it. Its old
  // bytes, checked below, show that it was not written in the calls that name it as output.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"", "", "w4"}, {"", "w4"}, {"My Puzzles/word list.txt", ""}}) {
    ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, 255) << arguments.size();
    EXPECT_EQ(run.Row(13), "???  255  ???");
  }
  EXPECT_EQ(ReadBytes(dir / "w4"), "old\r\n");

  // Unlike an input, an output is not matched to an existing file in another case: W4 becomes a
  // new file and w4 keeps its bytes.
  ProgramRun other = RunLexpak(dir, {"My Puzzles/word list.txt", "W4"});
  EXPECT_EQ(other.ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "W4"), WorkedFile);
  EXPECT_EQ(ReadBytes(dir / "w4"), "old\r\n");
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"My Puzzles", "W4", "w4"}));

  // 300 bytes is over the 255 that common Linux file systems allow for one part of a name. The
  // long part is tried as the list, as the output and inside an existing folder, and each gives 64
  // rather than the 53 or 76 of a name that is not found.
  const std::string longPart(300, 'x');
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {longPart + ".txt", "w4"}, {"w4", longPart + ".txt", "/"}, {"W4", "My Puzzles/" + longPart, "/"}}) {
    ProgramRun run = RunLexpak(dir, arguments);
    EXPECT_EQ(run.ExitCode, 64) << arguments[1];
    // The message names the long name, which runs on over the row of the number.
    EXPECT_EQ(run.Row(13).substr(0, 12), "???  64  ???");
  }
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"My Puzzles", "W4", "w4"}));
}

// The output replaces the old file as a whole and takes its permission bits; a symbolic link
// stays a link to the replaced file; another hard link keeps the old content; a read-only old
// output is refused and kept.
TEST_F(Program, ReplacesTheOldOutputWhole) {
  WriteBytes(dir / "list.txt", WorkedList);
  WriteBytes(dir / "kept4", "old\r\n");
  fs::permissions(dir / "kept4", fs::perms(0640));
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "kept4"}).ExitCode, 0);
  EXPECT_EQ(ReadBytes(dir / "kept4"), WorkedFile);
  // A new file under the common umask 022 would get 0644, so 0640 here points to the bits of the
  // old file.
  EXPECT_EQ(fs::status(dir / "kept4").permissions(), fs::perms(0640));

  // With no old file to take bits from, the umask decides: 0666 without the bits of 027 is 0640.
  ASSERT_EQ(Shell(dir, "umask 027 && $LEXPAK list.txt new4 > /dev/null"), 0);
  EXPECT_EQ(fs::status(dir / "new4").permissions(), fs::perms(0640));

  fs::create_directory(dir / "lists");
  WriteBytes(dir / "lists" / "real4", "old\r\n");
  // The target is relative, so it is resolved from dir, where the link lies. The file to replace
  // is in lists, and the link itself must not be replaced.
  fs::create_symlink("lists/real4", dir / "link4");
  fs::create_hard_link(dir / "lists" / "real4", dir / "hard4");
  ASSERT_EQ(RunLexpak(dir, {"list.txt", "link4"}).ExitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir / "link4"));
  EXPECT_EQ(ReadBytes(dir / "lists" / "real4"), WorkedFile);
  // real4 and hard4 were two names of one file. The old bytes under hard4 show that real4 now
  // leads to a new file; writing into the old one would have changed both.
  EXPECT_EQ(ReadBytes(dir / "hard4"), "old\r\n");

  WriteBytes(dir / "ro4", "old\r\n");
  fs::permissions(dir / "ro4", fs::perms(0444));
  ProgramRun readOnly = RunLexpak(dir, {"list.txt", "ro4"});
  // Renaming a new file over ro4 needs write permission for the folder only, so the read-only bits
  // would not stop it by themselves. The refusal has to come from a look at the old file, and it
  // is expected whichever user runs the test.
  EXPECT_EQ(readOnly.ExitCode, 75);
  EXPECT_EQ(ReadBytes(dir / "ro4"), "old\r\n");

  // Nothing but the files named is ever left.
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"hard4", "kept4", "link4", "list.txt", "lists", "new4", "ro4"}));
  // The file replaced through link4 lies in lists, so a temporary file could be left there as well
  // as in dir.
  EXPECT_EQ(Names(dir / "lists"), (std::vector<std::string>{"real4"}));
}

// The reference: what a list should unpack to after packing with word length n (list_model.h).
std::string ExpectedWords(const std::string& list, int n) { return ModelWords(list, n, std::nullopt); }

// The unpacked words are not the input list again: packing keeps only words of length n,
// upper-cases them and drops a word equal to the one before. The expected words therefore come
// from the model, worked out from the same bytes the program reads. The length travels in the file
// name, so dict5 is packed and read back with 5. back.txt is written anew for each length, over
// the words of the one before.
void RoundTrip(const fs::path& dir, const fs::path& list, const std::vector<int>& lengths) {
  const std::string bytes = ReadBytes(list);
  for (int n : lengths) {
    const std::string name = "dict" + std::to_string(n);
    ProgramRun pack = RunLexpak(dir, {list.string(), name});
    ASSERT_EQ(pack.ExitCode, 0) << list << " " << n << " " << pack.Row(11);
    ProgramRun unpack = RunLexpak(dir, {name, "back.txt", "/"});
    ASSERT_EQ(unpack.ExitCode, 0) << list << " " << n;
    EXPECT_EQ(ReadBytes(dir / "back.txt"), ExpectedWords(bytes, n)) << list << " " << n;
  }
}

TEST_F(Program, RoundTripsRealWordLists) {
  const fs::path american = "/usr/share/dict/american-english";
  const fs::path german = "/usr/share/dict/ngerman";
  if (!fs::exists(american) && !fs::exists(german)) GTEST_SKIP() << "no word lists installed";
  if (fs::exists(american)) RoundTrip(dir, american, {1, 2, 5, 8, 15});
  if (fs::exists(german)) {
    // With -c iconv leaves out characters that code page 437 does not have instead of stopping at
    // the first one. The model then reads de.txt, the converted list, just as the program does.
    const std::string command = "iconv -c -f UTF-8 -t CP437 " + german.string() + " > " + (dir / "de.txt").string();
    ASSERT_EQ(system(command.c_str()), 0);
    RoundTrip(dir, dir / "de.txt", {4, 7, 12});
  }
}

TEST_F(Program, RoundTripsTheShippedSample) {
  const fs::path sample = fs::path(LEXPAK_SOURCE_DIR) / "samples" / "words.txt";
  // The sample belongs to the source tree, so its absence fails the test, whereas a system word
  // list that is not installed only leads to a skip.
  ASSERT_TRUE(fs::exists(sample));
  RoundTrip(dir, sample, {3, 5, 7});
}

}  // namespace
