/*
 * Runs the library's file operations against real files in a scratch folder and compares three
 * things after a call: the returned result, the program error number and the handle's position. A
 * double stands between library and host; it counts the calls of each service and raises a fault
 * at a chosen one, so a test first sets the fault and clears the counts, then makes the call.
 * Preparation and inspection go around the double, straight to the host or the disk, and so
 * neither use up a fault nor disturb the counts. A final test replaces the disk with files in
 * memory to compare a slow stream with an ordinary file.
 */
#include "dos/dos_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/default_host.h"
#include "host/scratch_folder.h"
#include "testing/faulty_files.h"
#include "testing/memory_files.h"

namespace {

namespace fs = std::filesystem;

// The library over a real host in a temporary folder, with the double between them.
class DosFilesTest : public ::testing::Test {
 protected:
  // The double hides the host's read-ahead window, so that every byte goes through the calls
  // these tests count and fail.
  void SetUp() override {
    faulty.HideReadAhead();
    // Tests that need the host's read-ahead point Host at files instead; the window stays hidden
    // for as long as Host is the double.
    dos.Host = &faulty;
  }
  // Many tests leave handles open, and a failed ASSERT leaves a test before its own closes. The
  // closes go to the host itself, so a fault still set in the double cannot stop them, and their
  // answers are ignored because most of these handles were not opened.
  void TearDown() override {
    for (int16_t h = 5; h < 20; ++h) files.Close(h);
  }

  // A leaf may contain DOS backslashes, as in "NODIR\\A.TXT"; they are passed on as written, and
  // it is left to the host to take them as separators.
  std::string Name(const std::string& leaf) const { return (folder / leaf).string(); }
  // Binary mode keeps CR, LF and 1Ah as given. The stream is a temporary that closes at the end of
  // the statement, so the bytes are on disk before the library opens the file. An old file is
  // replaced.
  void Put(const std::string& leaf, const std::string& content) const {
    std::ofstream(folder / leaf, std::ios::binary) << content;
  }
  // Reads the file under its name, past the library: a file made by DosCreate shows its contents
  // here only after DosCommit. A missing file gives "", the same as an empty one.
  std::string Get(const std::string& leaf) const {
    std::ifstream in(folder / leaf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The check is an EXPECT, so a failed open does not stop the test: it goes on with handle -1.
  int16_t OpenFile(const std::string& leaf, DosAccess access = DosAccess::ReadWrite) {
    int16_t handle = 0;
    DosOpen(dos, Name(leaf), handle, access);
    EXPECT_EQ(DosErrorNumber(dos), 0) << leaf;
    return handle;
  }
  // The position as the host keeps it, asked behind the double's back.
  int64_t Position(int16_t handle) { return files.Seek(handle, 0, SeekFromCurrent).Value; }
  // Replaces the whole fault list and starts the counts again, so call is counted from 1 for the
  // named service beginning with the next operation. Without the reset, calls made while the test
  // was being prepared would shift the fault.
  void Fail(HostService service, int64_t call, uint16_t code) {
    faulty.Faults = {HostFault{.Service = service, .Call = call, .FailureCode = code}};
    faulty.Calls = {};
  }
  // The same, but the answer carries a device error, which makes DosCall throw and ends the
  // operation through its catch. Code 0 is a real device error; only a negative value means none.
  void Device(HostService service, int64_t call, int16_t code) {
    faulty.Faults = {HostFault{.Service = service, .Call = call, .DeviceError = code}};
    faulty.Calls = {};
  }

  // The order of these members matters: files and faulty refer to what host owns, so host must be
  // built before them, and scratch, declared first, is destroyed last, after the host.
  ScratchFolder scratch{"dos-files"};
  fs::path folder = scratch.Path;
  std::unique_ptr<HostFiles> host = MakeHostFiles({});  // the files of the machine the tests run on
  HostFiles& files = *host;
  FaultyFiles faulty{files};
  DosLibrary dos;
};

// Result alone cannot tell absence from failure: a missing file gives 0 with Number 0, a missing
// folder gives 0 with Number 76.
struct ExistsCase {
  const char* Title;
  std::string Leaf;
  int16_t Result;
  int16_t Number;
};

// The directory counts as absent because the search attributes leave directories out, so the host
// answers plain "file not found", which is not recorded.
TEST_F(DosFilesTest, FileExistsOnRealFiles) {
  Put("WORDS.TXT", "a");
  Put(".HIDDEN", "a");
  Put("EMPTY", "");
  fs::create_directory(folder / "DIR");
  const std::vector<ExistsCase> cases = {
      {"ordinary file", "WORDS.TXT", -1, 0},    {"hidden file", ".HIDDEN", -1, 0},
      {"empty file", "EMPTY", -1, 0},           {"directory counts as absent", "DIR", 0, 0},
      {"missing file", "NONE.TXT", 0, 0},       {"missing folder", "NODIR\\A.TXT", 0, 76},
      {"wildcards are literal", "*.TXT", 0, 0}, {"file as a folder", "WORDS.TXT\\A", 0, 76},
  };
  for (const auto& c : cases) {
    // A stale number is planted first, so an expected 0 proves that the operation cleared the
    // record and did not merely leave it alone.
    DosSetError(dos, 99);
    EXPECT_EQ(DosFileExists(dos, Name(c.Leaf)), c.Result) << c.Title;
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << c.Title;
  }
  // The bare "" is passed because Name("") would give the folder's own path. MakeDosName refuses
  // it before any search is made.
  EXPECT_EQ(DosFileExists(dos, ""), 0);
  EXPECT_EQ(DosErrorNumber(dos), 64);
}

// The file exists, so an answer of 0 can come only from the fault.
TEST_F(DosFilesTest, FileExistsRecordsEveryFailureButFileNotFound) {
  Put("A", "a");
  // Codes 2 and 18 share the number 53, yet only 2 is the quiet answer that leaves 0; 18 is
  // recorded. Code 40 lies past the table's last index, 33, and takes its last entry, 127.
  const std::vector<std::pair<uint16_t, int16_t>> cases = {{2, 0}, {18, 53}, {3, 76}, {15, 77}, {40, 127}};
  for (const auto& [code, number] : cases) {
    Fail(HostService::FindFirst, 1, code);
    EXPECT_EQ(DosFileExists(dos, Name("A")), 0) << code;
    EXPECT_EQ(DosErrorNumber(dos), number) << code;
  }
  // Device errors have a numbering of their own: 2 as a failure code was silent above, while 2 as
  // a device error abandons the search and leaves 71.
  Device(HostService::FindFirst, 1, 2);
  EXPECT_EQ(DosFileExists(dos, Name("A")), 0);
  EXPECT_EQ(DosErrorNumber(dos), 71);
}

// The expected handle follows from Number: at least 5 when it is 0, otherwise -1.
struct OpenCase {
  const char* Title;
  std::string Leaf;
  DosAccess Access;
  int16_t Number;
};

TEST_F(DosFilesTest, OpenOnRealFiles) {
  Put("A.TXT", "abc");
  Put("RO.TXT", "abc");
  // The permissions are replaced, not added to, so the file has no write bit: the same file must
  // then refuse ReadWrite and accept ReadOnly.
  fs::permissions(folder / "RO.TXT", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(folder / "DIR");
  const std::vector<OpenCase> cases = {
      {"read and write", "A.TXT", DosAccess::ReadWrite, 0},
      {"read only", "A.TXT", DosAccess::ReadOnly, 0},
      {"read-only file for writing", "RO.TXT", DosAccess::ReadWrite, 75},
      {"read-only file for reading", "RO.TXT", DosAccess::ReadOnly, 0},
      {"missing file", "NONE.TXT", DosAccess::ReadOnly, 53},
      {"missing folder", "NODIR\\A.TXT", DosAccess::ReadOnly, 76},
      {"directory", "DIR", DosAccess::ReadOnly, 75},
  };
  for (const auto& c : cases) {
    int16_t handle = 0;
    DosOpen(dos, Name(c.Leaf), handle, c.Access);
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << c.Title;
    if (c.Number != 0) {
      EXPECT_EQ(handle, -1) << c.Title;
      continue;
    }
    // Handles 0 to 4 are the standard ones, which DosClose refuses, so a usable handle starts at
    // 5.
    EXPECT_GE(handle, 5) << c.Title;
    DosClose(dos, handle);
    EXPECT_EQ(DosErrorNumber(dos), 0) << c.Title;
  }
  // Starting from 9 shows that DosOpen itself stored the -1, although the name was refused before
  // the host was asked.
  int16_t handle = 9;
  DosOpen(dos, "", handle);
  EXPECT_EQ(DosErrorNumber(dos), 64);
  EXPECT_EQ(handle, -1);
}

TEST_F(DosFilesTest, OpenFailuresFromTheHost) {
  Put("A.TXT", "abc");
  // Unlike the existence test, an open records code 2 as 53. None of these codes is an access
  // denial, so RefineOpenDenial passes them on unchanged.
  const std::vector<std::pair<uint16_t, int16_t>> cases = {{4, 78}, {2, 53}, {12, 127}};
  for (const auto& [code, number] : cases) {
    Fail(HostService::Open, 1, code);
    int16_t handle = 9;
    DosOpen(dos, Name("A.TXT"), handle);
    EXPECT_EQ(DosErrorNumber(dos), number) << code;
    EXPECT_EQ(handle, -1) << code;
  }
  // Device error 0 checks the lower bound: it must abandon the open and leave 70, not be taken for
  // "no error".
  Device(HostService::Open, 1, 0);
  int16_t handle = 9;
  DosOpen(dos, Name("A.TXT"), handle);
  EXPECT_EQ(DosErrorNumber(dos), 70);
  EXPECT_EQ(handle, -1);
}

// The open succeeds and the denial comes from the write, whose failure code goes into the record
// without the refining that opens and creates apply.
TEST_F(DosFilesTest, WriteOnAReadOnlyHandleIsDenied) {
  Put("A.TXT", "abc");
  const int16_t handle = OpenFile("A.TXT", DosAccess::ReadOnly);
  DosWrite(dos, handle, "x");
  EXPECT_EQ(DosErrorNumber(dos), 75);
  EXPECT_EQ(Get("A.TXT"), "abc");
}

TEST_F(DosFilesTest, CreateEmptiesOrMakesTheFileAndLeavesItClosed) {
  Put("OLD.TXT", "old contents");
  for (const std::string leaf : {"OLD.TXT", "NEW.TXT"}) {
    DosCreate(dos, Name(leaf));
    EXPECT_EQ(DosErrorNumber(dos), 0) << leaf;
    // The new or emptied file stands under its name only after a commit that keeps it, so the
    // checks on disk must follow this call.
    DosCommit(dos, true);
    EXPECT_EQ(DosErrorNumber(dos), 0) << leaf;
    EXPECT_TRUE(fs::exists(folder / leaf)) << leaf;
    EXPECT_EQ(fs::file_size(folder / leaf), 0u) << leaf;
  }
  // Nothing was left open: the first handle is free again.
  EXPECT_EQ(OpenFile("OLD.TXT"), 5);
}

// A read-only file gives 87 here but 75 when opened for writing, because RefineCreateDenial gives
// that denial a code of its own. A directory keeps the plain 75.
TEST_F(DosFilesTest, CreateFailuresOnRealFiles) {
  Put("RO.TXT", "keep");
  fs::permissions(folder / "RO.TXT", fs::perms::owner_read);
  fs::create_directory(folder / "DIR");
  const std::vector<std::pair<std::string, int16_t>> cases = {
      {"RO.TXT", 87}, {"DIR", 75}, {"NODIR\\A.TXT", 76}, {"", 64}};
  for (const auto& [leaf, number] : cases) {
    DosCreate(dos, leaf.empty() ? leaf : Name(leaf));
    EXPECT_EQ(DosErrorNumber(dos), number) << leaf;
  }
  // A refused create must not have emptied the old file on its way to failing.
  EXPECT_EQ(Get("RO.TXT"), "keep");
}

// A close that fails right after the create, by a device error or a failure code (a full
// disk found at the close of a network file), means the new file cannot be kept.
TEST_F(DosFilesTest, CreateFailsWhenItsCloseFails) {
  // The host's create succeeds and its close is struck, so the number can only come from the
  // second step of DosCreate.
  Device(HostService::Close, 1, 10);
  DosCreate(dos, Name("NEW.TXT"));
  EXPECT_EQ(DosErrorNumber(dos), 25);
  // Fail also restarts the counts, so the close inside the second create is again call 1.
  Fail(HostService::Close, 1, ShortWriteCode);
  DosCreate(dos, Name("NEW2.TXT"));
  EXPECT_EQ(DosErrorNumber(dos), FailureCodeTable[ShortWriteCode]);
}

TEST_F(DosFilesTest, CloseRefusesTheStandardHandles) {
  for (const int16_t handle : {0, 1, 2, 3, 4}) {
    faulty.Calls = {};
    DosClose(dos, handle);
    EXPECT_EQ(DosErrorNumber(dos), 52) << handle;
    EXPECT_EQ(faulty.CallsOf(HostService::Close), 0) << handle;
  }
  faulty.Calls = {};
  // DosClose compares the handle as unsigned: -1 becomes 65535, which is above 4, so the value
  // left by a failed open goes to the host, and it is the host that refuses it.
  DosClose(dos, -1);
  EXPECT_EQ(DosErrorNumber(dos), 52);
  EXPECT_EQ(faulty.CallsOf(HostService::Close), 1);

  Put("A.TXT", "a");
  const int16_t handle = OpenFile("A.TXT");
  DosClose(dos, handle);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  // The number is no longer open, so the second close gets the host's refusal. The library keeps
  // no list of open handles itself.
  DosClose(dos, handle);
  EXPECT_EQ(DosErrorNumber(dos), 52);
}

TEST_F(DosFilesTest, AtEndReadsAByteAndGivesItBack) {
  Put("EMPTY", "");
  // The byte 1Ah is data for this test, not an end mark: at position 1 the answer must still be 0.
  Put("AB", "a\x1A");
  const int16_t empty = OpenFile("EMPTY");
  // A read that brings no byte is the end of the file and not a failure, so the answer is -1 with
  // number 0.
  EXPECT_EQ(DosAtEnd(dos, empty), -1);
  EXPECT_EQ(DosErrorNumber(dos), 0);

  const int16_t ab = OpenFile("AB");
  for (const int64_t position : {0, 1}) {
    files.Seek(ab, position, SeekFromStart);
    EXPECT_EQ(DosAtEnd(dos, ab), 0) << position;
    EXPECT_EQ(DosErrorNumber(dos), 0);
    EXPECT_EQ(Position(ab), position);
  }
  // At position 2 the probe brings nothing, and no move back may follow: one would leave the
  // position at 1.
  files.Seek(ab, 2, SeekFromStart);
  EXPECT_EQ(DosAtEnd(dos, ab), -1);
  EXPECT_EQ(Position(ab), 2);
}

TEST_F(DosFilesTest, AtEndFailures) {
  Put("AB", "ab");
  const int16_t handle = OpenFile("AB");
  // A failed probe also answers -1, so a loop that reads until the end stops; only the error
  // number tells a failure from a true end.
  Fail(HostService::Read, 1, 6);
  EXPECT_EQ(DosAtEnd(dos, handle), -1);
  EXPECT_EQ(DosErrorNumber(dos), 52);
  Device(HostService::Read, 1, 11);
  EXPECT_EQ(DosAtEnd(dos, handle), -1);
  EXPECT_EQ(DosErrorNumber(dos), 57);
  // The move back is not examined, but a device error in it still abandons the test.
  Fail(HostService::Seek, 1, 6);
  EXPECT_EQ(DosAtEnd(dos, handle), 0);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  // The answer is set to 0 only after the move back returns. A device error in that move throws
  // first, so the result is -1 although a byte was there.
  Device(HostService::Seek, 1, 2);
  EXPECT_EQ(DosAtEnd(dos, handle), -1);
  EXPECT_EQ(DosErrorNumber(dos), 71);
}

TEST_F(DosFilesTest, ReadBytesFillsTheTargetOrSaysWhatWasMissing) {
  Put("ABC", "abc");
  const int16_t handle = OpenFile("ABC");
  std::string two = "..";
  DosReadBytes(dos, handle, two);
  EXPECT_EQ(two, "ab");
  EXPECT_EQ(DosErrorNumber(dos), 0);
  // One byte is left for a target of two: "ab" becomes "cb", and since a file is not a stream no
  // second read is tried and the short count is recorded as 62.
  DosReadBytes(dos, handle, two);
  EXPECT_EQ(two, "cb");  // only the front is overwritten
  EXPECT_EQ(DosErrorNumber(dos), 62);
  std::string one = "z";
  DosReadBytes(dos, handle, one);
  EXPECT_EQ(one, "z");
  EXPECT_EQ(DosErrorNumber(dos), 62);
  EXPECT_EQ(Position(handle), 3);

  faulty.Calls = {};
  std::string none;
  // An empty target is refused before the host is reached, so the number is 83 and not the 62 that
  // the end of the file would give.
  DosReadBytes(dos, handle, none);
  EXPECT_EQ(DosErrorNumber(dos), 83);
  EXPECT_EQ(faulty.CallsOf(HostService::Read), 0);

  // With bytes ahead of the position again, "z" surviving both faults below shows that nothing
  // reached the target.
  files.Seek(handle, 0, SeekFromStart);
  Device(HostService::Read, 1, 4);
  DosReadBytes(dos, handle, one);
  EXPECT_EQ(DosErrorNumber(dos), 57);
  Fail(HostService::Read, 1, 6);
  DosReadBytes(dos, handle, one);
  EXPECT_EQ(DosErrorNumber(dos), 52);
  EXPECT_EQ(one, "z");
}

struct LineStep {
  std::string Line;
  int16_t Number;
  int64_t Position;  // after the call
};

// BufferSize limits the line as well as the storage: a line that fills the whole buffer is
// returned in pieces, with 83 for the full one.
struct LineCase {
  const char* Title;
  std::string Content;
  size_t BufferSize;
  std::vector<LineStep> Steps;
};

std::string Repeat(size_t count, char c) { return std::string(count, c); }

// Most cases sit on a boundary. With a buffer of 4, "abcdef\n" gives "abcd" with 83 at position 4,
// then "ef" with 0 at 7, while "abc\r\n" fits because only its CR needs the fourth byte; the LF is
// then looked for beyond the buffer and skipped. After 2048 letters, the CR LF left over is read
// as an empty line. One 1Ah is dropped at the end of a line, so "c\x1A\x1A" keeps one.
std::vector<LineCase> LineCases() {
  return {
      {"CR LF", "ab\r\ncd\r\n", 2048, {{"ab", 0, 4}, {"cd", 0, 8}, {"", 62, 8}}},
      {"LF alone", "ab\ncd\n", 2048, {{"ab", 0, 3}, {"cd", 0, 6}, {"", 62, 6}}},
      {"CR alone keeps the next byte", "ab\rcd\r", 2048, {{"ab", 0, 3}, {"cd", 0, 6}, {"", 62, 6}}},
      {"CR, CR LF", "ab\r\r\ncd", 2048, {{"ab", 0, 3}, {"", 0, 5}, {"cd", 0, 7}}},
      {"LF, CR", "ab\n\rcd", 2048, {{"ab", 0, 3}, {"", 0, 4}, {"cd", 0, 6}}},
      {"last line without an end", "ab\r\ncd", 2048, {{"ab", 0, 4}, {"cd", 0, 6}, {"", 62, 6}}},
      {"empty file", "", 2048, {{"", 62, 0}, {"", 62, 0}}},
      {"a lone 1Ah", "\x1A", 2048, {{"", 0, 1}, {"", 62, 1}}},
      {"one trailing 1Ah dropped", "ab\x1A\r\nc\x1A\x1A", 2048, {{"ab", 0, 5}, {"c\x1A", 0, 8}}},
      {"longest line", Repeat(2047, 'x') + "\r\n", 2048, {{Repeat(2047, 'x'), 0, 2049}, {"", 62, 2049}}},
      {"line of the buffer's size",
       Repeat(2048, 'x') + "\r\nab",
       2048,
       {{Repeat(2048, 'x'), 83, 2048}, {"", 0, 2050}, {"ab", 0, 2052}}},
      {"long line goes on", "abcdef\n", 4, {{"abcd", 83, 4}, {"ef", 0, 7}}},
      {"CR last read, LF next", "abc\r\nde", 4, {{"abc", 0, 5}, {"de", 0, 7}}},
      {"CR last read, other next", "abc\rde", 4, {{"abc", 0, 4}, {"de", 0, 6}}},
      {"CR last read and last in file", "abc\r", 4, {{"abc", 0, 4}, {"", 62, 4}}},
      {"buffer of one byte", "a\r\n", 1, {{"a", 83, 1}, {"", 0, 3}, {"", 62, 3}}},
      {"CR at the end of the first step", Repeat(63, 'y') + "\r\nz", 2048, {{Repeat(63, 'y'), 0, 65}, {"z", 0, 66}}},
      {"line past several steps",
       Repeat(1500, 'w') + "\n" + Repeat(700, 'v') + "\r",
       2048,
       {{Repeat(1500, 'w'), 0, 1501}, {Repeat(700, 'v'), 0, 2202}}},
  };
}

// Each line case runs through the double (every read reaches the host) and straight on the
// host (lines are taken from the bytes it has read ahead): both must give the same.
TEST_F(DosFilesTest, ReadLineEndsLinesAtCrLfCrOrLf) {
  for (HostFiles* host : {static_cast<HostFiles*>(&faulty), static_cast<HostFiles*>(&files)}) {
    dos.Host = host;
    for (const auto& c : LineCases()) {
      Put("LIST", c.Content);
      const int16_t handle = OpenFile("LIST");
      std::string buffer(c.BufferSize, ' ');
      for (size_t i = 0; i < c.Steps.size(); ++i) {
        const LineStep& step = c.Steps[i];
        EXPECT_EQ(DosReadLine(dos, handle, buffer), step.Line) << c.Title << ", line " << i;
        EXPECT_EQ(DosErrorNumber(dos), step.Number) << c.Title << ", line " << i;
        // The position counts only the bytes taken as lines. Bytes the host has read ahead must
        // not show in it.
        EXPECT_EQ(Position(handle), step.Position) << c.Title << ", line " << i;
        // The buffer must keep its size, since that size is the limit for the next line.
        EXPECT_EQ(buffer.size(), c.BufferSize) << c.Title;
      }
      // The file is closed before the next case writes new contents under the same name.
      DosClose(dos, handle);
    }
  }
}

// The packing pass asks DosAtEnd before every line; the two must leave each other's position.
TEST_F(DosFilesTest, ReadLineAndAtEndAlternate) {
  for (HostFiles* host : {static_cast<HostFiles*>(&faulty), static_cast<HostFiles*>(&files)}) {
    dos.Host = host;
    for (const auto& c : LineCases()) {
      Put("LIST", c.Content);
      const int16_t handle = OpenFile("LIST");
      std::string buffer(c.BufferSize, ' ');
      std::vector<std::string> lines;
      while (DosAtEnd(dos, handle) == 0) {
        lines.push_back(DosReadLine(dos, handle, buffer));
        // If the position stopped advancing the loop would not end; this bound leaves the test at
        // the first line too many.
        ASSERT_LE(lines.size(), c.Steps.size()) << c.Title;
      }
      EXPECT_EQ(DosErrorNumber(dos), 0) << c.Title;
      EXPECT_EQ(Position(handle), static_cast<int64_t>(c.Content.size())) << c.Title;
      std::vector<std::string> expected;
      for (const auto& step : c.Steps) {
        // Steps with 62 are calls made at the end of the file, which DosAtEnd prevents here. So
        // the empty file expects no lines, but a lone 1Ah expects one empty line.
        if (step.Number != 62) expected.push_back(step.Line);
      }
      EXPECT_EQ(lines, expected) << c.Title;
      DosClose(dos, handle);
    }
  }
}

TEST_F(DosFilesTest, ReadLineFailures) {
  Put("LIST", "abc\r\ndef\r\n");
  const int16_t handle = OpenFile("LIST");
  std::string buffer(2048, ' ');
  std::string none;
  faulty.Calls = {};
  // A buffer of no bytes could hold no line; it is refused with 83 and without a read.
  EXPECT_EQ(DosReadLine(dos, handle, none), "");
  EXPECT_EQ(DosErrorNumber(dos), 83);
  EXPECT_EQ(faulty.CallsOf(HostService::Read), 0);

  // Line is what the call still returns beside the error: nothing when the read fails, but "abc"
  // when the move back to the line's end fails, because the line has been cut by then.
  struct Case {
    const char* Title;
    HostFault Fault;
    std::string Line;
    int16_t Number;
  };
  const std::vector<Case> cases = {
      {"read fails", {.Service = HostService::Read, .Call = 1, .FailureCode = 6}, "", 52},
      {"device error in the read", {.Service = HostService::Read, .Call = 1, .DeviceError = 2}, "", 71},
      {"move fails", {.Service = HostService::Seek, .Call = 1, .FailureCode = 6}, "abc", 52},
      {"device error in the move", {.Service = HostService::Seek, .Call = 1, .DeviceError = 10}, "abc", 25},
      {"short read", {.Service = HostService::Read, .Call = 1, .ShortCount = 0}, "", 62},
  };
  for (const auto& c : cases) {
    // The cases leave the handle in different places. The rewind goes to the host itself, so it is
    // not counted as the Seek that a case wants to fail.
    files.Seek(handle, 0, SeekFromStart);
    faulty.Faults = {c.Fault};
    faulty.Calls = {};
    EXPECT_EQ(DosReadLine(dos, handle, buffer), c.Line) << c.Title;
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << c.Title;
  }
}

TEST_F(DosFilesTest, ReadLineProbeAfterATrailingCarriageReturn) {
  Put("LIST", "abc\r\nd");
  const int16_t handle = OpenFile("LIST");
  // Four bytes hold exactly "abc\r", so the first read cannot show whether a LF follows and
  // another read is needed.
  std::string buffer(4, ' ');
  // The second read is the one byte after the carriage return.
  faulty.Faults = {HostFault{.Service = HostService::Read, .Call = 2, .DeviceError = 2}};
  // The line was complete before the extra read, so it is returned although the error is recorded.
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "abc");
  EXPECT_EQ(DosErrorNumber(dos), 71);
  files.Seek(handle, 0, SeekFromStart);
  Fail(HostService::Read, 2, 6);
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "abc");
  EXPECT_EQ(DosErrorNumber(dos), 52);
}

TEST_F(DosFilesTest, LengthLeavesThePositionAlone) {
  Put("A", "abcdefg");
  const int16_t handle = OpenFile("A");
  // Starting inside the file makes the restored position distinct from both the start and the end.
  files.Seek(handle, 3, SeekFromStart);
  EXPECT_EQ(DosLength(dos, handle), 7);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  EXPECT_EQ(Position(handle), 3);

  // DosLength makes three moves: where am I, to the end, and back. A failure in the third still
  // gives -1, although the length is known by then, because the position was not restored.
  for (int64_t call = 1; call <= 3; ++call) {
    Fail(HostService::Seek, call, 6);
    EXPECT_EQ(DosLength(dos, handle), -1) << call;
    EXPECT_EQ(DosErrorNumber(dos), 52) << call;
    Device(HostService::Seek, call, 7);
    EXPECT_EQ(DosLength(dos, handle), -1) << call;
    EXPECT_EQ(DosErrorNumber(dos), 72) << call;
    // Device restarted the counts, so this covers the last call alone: a device error at move 2
    // must leave the count at 2, with no further move tried.
    EXPECT_EQ(faulty.CallsOf(HostService::Seek), call) << call;
  }
  faulty.Faults.clear();
  EXPECT_EQ(DosLength(dos, 3), -1);
  EXPECT_EQ(DosErrorNumber(dos), 52);
}

TEST_F(DosFilesTest, SeekRefusesHandleZeroOnly) {
  Put("A", "abc");
  const int16_t handle = OpenFile("A");
  DosSeek(dos, handle, 2);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  std::string one = " ";
  DosReadBytes(dos, handle, one);
  EXPECT_EQ(one, "c");
  // A position past the end is allowed: 100 in a file of three bytes is no failure, and the host
  // keeps it.
  DosSeek(dos, handle, 100);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  EXPECT_EQ(Position(handle), 100);

  faulty.Calls = {};
  DosSeek(dos, 0, 1);
  EXPECT_EQ(DosErrorNumber(dos), 52);
  EXPECT_EQ(faulty.CallsOf(HostService::Seek), 0);
  // The other standard handles and -1 give the same number as 0, but by the host's refusal, which
  // the count of one call shows.
  for (const int16_t standard : {1, 2, 3, 4, -1}) {
    faulty.Calls = {};
    DosSeek(dos, standard, 1);
    EXPECT_EQ(DosErrorNumber(dos), 52) << standard;
    EXPECT_EQ(faulty.CallsOf(HostService::Seek), 1) << standard;
  }
}

TEST_F(DosFilesTest, WriteStoresTheTextOrSaysWhy) {
  // DosCreate leaves the file closed, so it is opened separately, and the open finds it before any
  // commit.
  DosCreate(dos, Name("OUT"));
  const int16_t handle = OpenFile("OUT");
  DosWrite(dos, handle, "abc");
  EXPECT_EQ(DosErrorNumber(dos), 0);
  faulty.Calls = {};
  DosWrite(dos, handle, "");
  EXPECT_EQ(DosErrorNumber(dos), 83);
  EXPECT_EQ(faulty.CallsOf(HostService::Write), 0);

  // Two of the four bytes are taken. The host reports no failure, so DosWrite must notice the
  // short count itself and record 61.
  faulty.Faults = {HostFault{.Service = HostService::Write, .Call = 1, .ShortCount = 2}};
  faulty.Calls = {};
  DosWrite(dos, handle, "defg");
  EXPECT_EQ(DosErrorNumber(dos), 61);
  // None of these faults may store a byte. In the last row the extended error 33 accompanies the
  // device error, and the number is 85.
  const std::vector<std::pair<HostFault, int16_t>> cases = {
      {{.Service = HostService::Write, .Call = 1, .FailureCode = 6}, 52},
      {{.Service = HostService::Write, .Call = 1, .FailureCode = 5}, 75},
      {{.Service = HostService::Write, .Call = 1, .DeviceError = 10}, 25},
      {{.Service = HostService::Write, .Call = 1, .DeviceError = 0}, 70},
      {{.Service = HostService::Write, .Call = 1, .DeviceError = 9, .ExtendedError = 33}, 85},
  };
  for (const auto& [fault, number] : cases) {
    faulty.Faults = {fault};
    faulty.Calls = {};
    DosWrite(dos, handle, "xyz");
    EXPECT_EQ(DosErrorNumber(dos), number);
  }
  faulty.Faults.clear();
  DosClose(dos, handle);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  // The commit comes after the close, since it ends the run's changes once the files are closed.
  DosCommit(dos, true);
  // "abc" from the first write and "de" from the shortened one.
  EXPECT_EQ(Get("OUT"), "abcde");
}

TEST_F(DosFilesTest, SameFileHoweverSpelled) {
  Put("A.TXT", "a");
  Put("B.TXT", "b");
  // The folder must exist for the detour through SUB and back to lead to the same file.
  fs::create_directory(folder / "SUB");
  const int16_t handle = OpenFile("A.TXT");
  const std::vector<std::pair<std::string, int16_t>> cases = {{Name("A.TXT"), -1},
                                                              {Name("SUB\\..\\A.TXT"), -1},
                                                              {Name("a.txt"), -1},
                                                              {Name("B.TXT"), 0},
                                                              {Name("NONE.TXT"), 0}};
  for (const auto& [name, result] : cases) {
    EXPECT_EQ(DosSameFile(dos, handle, name), result) << name;
    EXPECT_EQ(DosErrorNumber(dos), 0) << name;
  }
  // The result is 0 as for a different file; only the number 52 shows that the handle was refused.
  EXPECT_EQ(DosSameFile(dos, 3, Name("A.TXT")), 0);
  EXPECT_EQ(DosErrorNumber(dos), 52);
}

// A device error at any call of a whole conversion ends the operation that made the call,
// with the device's number and that operation's failure result.
TEST_F(DosFilesTest, DeviceErrorAtEveryCallOfAConversion) {
  Put("IN.TXT", "one\r\ntwo\nthree\rfour");
  struct Outcome {
    bool Done = false;
    std::string Struck;  // the operation the fault struck
    bool FailureResult = false;
  };
  const auto run = [&]() {
    Outcome outcome;
    // Called after each operation, so the first time a fault has been raised, the operation just
    // made is the one it struck. Operations without a result pass true and are judged by the
    // number alone; 71 belongs to device error 2.
    const auto check = [&](const char* operation, bool failureResult) {
      if (faulty.FaultsRaised == 0) return false;
      outcome.Struck = operation;
      outcome.FailureResult = failureResult && DosErrorNumber(dos) == 71;
      return true;
    };
    int16_t in = 0;
    int16_t out = 0;
    // Clears the fault before closing past the double, so that one round leaves neither its fault
    // nor its open files to the next.
    const auto finish = [&]() {
      faulty.Faults.clear();
      files.Close(in);
      files.Close(out);
      return outcome;
    };
    if (check("exists", DosFileExists(dos, Name("IN.TXT")) == 0)) return finish();
    DosOpen(dos, Name("IN.TXT"), in, DosAccess::ReadOnly);
    if (check("open input", in == -1)) return finish();
    DosCreate(dos, Name("OUT.TXT"));
    if (check("create", true)) return finish();
    DosOpen(dos, Name("OUT.TXT"), out);
    if (check("open output", out == -1)) return finish();
    const int64_t length = DosLength(dos, in);
    if (check("length", length == -1)) return finish();
    DosSeek(dos, in, 0);
    if (check("seek", true)) return finish();
    std::string buffer(2048, ' ');
    const std::vector<std::string> expected = {"one", "two", "three", "four"};
    for (size_t i = 0;; ++i) {
      const int16_t end = DosAtEnd(dos, in);
      // -1 means either the end or a failure, so the fault is checked before the value is used to
      // leave the loop.
      if (check("at end", end == -1)) return finish();
      if (end != 0) break;
      const std::string line = DosReadLine(dos, in, buffer);
      // A read struck early returns "", one struck at the move back returns the whole line; both
      // are beginnings of the expected line.
      if (check("read line", expected[i].starts_with(line))) return finish();
      DosWrite(dos, out, line + "\r\n");
      if (check("write", true)) return finish();
    }
    DosClose(dos, in);
    if (check("close input", true)) return finish();
    DosClose(dos, out);
    if (check("close output", true)) return finish();
    DosCommit(dos, true);
    if (check("commit", true)) return finish();
    outcome.Done = true;
    return finish();
  };

  faulty.Faults.clear();
  faulty.AllCalls = 0;
  // A run without faults first proves the conversion correct and counts its host calls, which sets
  // how many rounds follow.
  ASSERT_TRUE(run().Done);
  ASSERT_EQ(Get("OUT.TXT"), "one\r\ntwo\r\nthree\r\nfour\r\n");
  const int64_t clean = faulty.AllCalls;
  ASSERT_GT(clean, 20);
  for (int64_t k = 1; k <= clean; ++k) {
    faulty.Faults = {HostFault{.Service = HostService::Any, .Call = k, .DeviceError = 2}};
    // Both counters must restart: AllCalls so that k counts from this round's first call,
    // FaultsRaised so that the first check does not blame "exists" for the previous round's fault.
    faulty.AllCalls = 0;
    faulty.FaultsRaised = 0;
    const Outcome outcome = run();
    EXPECT_FALSE(outcome.Done) << "call " << k;
    EXPECT_TRUE(outcome.FailureResult) << "call " << k << " in " << outcome.Struck;
  }
}

}  // namespace

namespace {

// Not part of the suite: run under strace to count the system calls of the hot paths, e.g.
//   strace -c -f lexpak_dos_files_test --gtest_also_run_disabled_tests --gtest_filter='*FortyMegabyte*'
constexpr int64_t FortyMegabytes = 40'000'000;

// The double is still the host here, so lines and end tests go through its calls and not through
// the read-ahead window.
TEST_F(DosFilesTest, DISABLED_FortyMegabyteListWrittenAndReadByLines) {
  DosCreate(dos, Name("BIG.TXT"));
  const int16_t out = OpenFile("BIG.TXT");
  int64_t written = 0;
  for (int64_t i = 0; written < FortyMegabytes; ++i) {
    const std::string line = "word" + std::to_string(i) + "\r\n";
    DosWrite(dos, out, line);
    // An ASSERT, because an EXPECT that failed would be repeated for millions of lines.
    ASSERT_EQ(DosErrorNumber(dos), 0);
    written += static_cast<int64_t>(line.size());
  }
  DosClose(dos, out);
  const int16_t in = OpenFile("BIG.TXT", DosAccess::ReadOnly);
  std::string buffer(2048, ' ');
  int64_t lines = 0;
  while (DosAtEnd(dos, in) == 0) {
    DosReadLine(dos, in, buffer);
    ASSERT_EQ(DosErrorNumber(dos), 0);
    ++lines;
  }
  // Lines with numbers of up to six digits fill about 11.9 million bytes; the rest have seven
  // digits and take 13 bytes each, which makes about 3.16 million lines.
  EXPECT_GT(lines, 3'000'000);
}

TEST_F(DosFilesTest, DISABLED_FortyMegabyteFileReadByBytes) {
  {
    // The inner block closes the stream, so its last buffered bytes are on disk before the library
    // measures the file.
    std::ofstream file(folder / "BIG.DAT", std::ios::binary);
    const std::string block(1 << 20, 'x');
    // Whole blocks are written until the target is passed: 39 blocks of 1,048,576 bytes,
    // 40,894,464 in all.
    for (int64_t done = 0; done < FortyMegabytes; done += static_cast<int64_t>(block.size())) file << block;
  }
  const int16_t in = OpenFile("BIG.DAT", DosAccess::ReadOnly);
  const int64_t length = DosLength(dos, in);
  std::string byte = " ";
  for (int64_t position = 0; position < length; ++position) {
    DosReadBytes(dos, in, byte);
    ASSERT_EQ(DosErrorNumber(dos), 0);
  }
  DosReadBytes(dos, in, byte);
  EXPECT_EQ(DosErrorNumber(dos), 62);
}

}  // namespace

namespace {

// Lines taken from the host's read-ahead must leave the handle where every other primitive
// expects it: measuring, positioning, fixed-size reads and writes on the same handle.
TEST_F(DosFilesTest, ReadAheadLinesMixWithEveryOtherPrimitive) {
  dos.Host = &files;
  Put("MIX", "ab\r\ncd\r\nef");
  const int16_t handle = OpenFile("MIX");
  std::string buffer(2048, ' ');
  EXPECT_EQ(DosAtEnd(dos, handle), 0);
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "ab");
  // The measurement moves to the end and back between two lines; the position must be 4, after
  // "ab" and its CR LF, however far the host has read ahead.
  EXPECT_EQ(DosLength(dos, handle), 10);
  EXPECT_EQ(Position(handle), 4);
  std::string two(2, ' ');
  DosReadBytes(dos, handle, two);
  EXPECT_EQ(two, "cd");
  // The fixed-size read stopped at 6, just before CR LF, so the next line is empty without being
  // an error.
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "");
  EXPECT_EQ(DosErrorNumber(dos), 0);
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "ef");
  EXPECT_EQ(DosAtEnd(dos, handle), -1);
  DosSeek(dos, handle, 4);
  DosWrite(dos, handle, "XY");
  EXPECT_EQ(Position(handle), 6);
  // Going back checks that the write is seen: bytes read ahead before it would still give "cd" as
  // the second line.
  DosSeek(dos, handle, 0);
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "ab");
  EXPECT_EQ(DosReadLine(dos, handle, buffer), "XY");
  EXPECT_EQ(Position(handle), 8);
  DosClose(dos, handle);
  EXPECT_EQ(DosErrorNumber(dos), 0);
  // No commit is needed: the file was opened, not made by DosCreate, so the write went into it
  // directly.
  EXPECT_EQ(Get("MIX"), "ab\r\nXY\r\nef");
}

// A pipe that hands over a few bytes a read: the lines and bytes are those of a file, each
// read of the pipe takes what it brings rather than wait to fill the count, and the host calls
// its hook before every read of the pipe (which may wait).
TEST(DosStreams, AStreamIsReadAsItsBytesComeWithTheLinesAndBytesOfAFile) {
  const std::string list = "APPLE\r\nGRAPE\nLEMON\r\nPEAR";
  const std::string bytes = "abcdefghijkl";
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "a slow pipe" : "a file");
    MemoryFiles files;
    if (stream) {
      files.Disk.PutDevice("LIST");
      files.Disk.PutDevice("BYTES");
      // Sets the node's bytes directly and lets one read bring at most five of them. The device
      // must already have been put on the disk, as at throws for an unknown key.
      const auto fill = [&](const char* name, const std::string& content) {
        MemoryNode& node = *files.Disk.Entries.at(DiskKey(name)).Node;
        node.Bytes = content;
        node.ReadChunk = 5;
      };
      fill("LIST", list);
      fill("BYTES", bytes);
    } else {
      files.Disk.Put("LIST", list);
      files.Disk.Put("BYTES", bytes);
    }
    int waits = 0;
    // The hook receives its context as an untyped pointer, so the lambda captures nothing and
    // reaches the counter through that argument.
    files.WaitHook->Call = [](void* count) { ++*static_cast<int*>(count); };
    files.WaitHook->Context = &waits;
    DosLibrary dos;
    dos.Host = &files;

    int16_t handle = 0;
    DosOpen(dos, "LIST", handle, DosAccess::ReadOnly);
    ASSERT_EQ(DosErrorNumber(dos), 0);
    std::string buffer(2048, ' ');
    std::vector<std::string> lines;
    while (DosAtEnd(dos, handle) != DosTrue) {
      lines.push_back(DosReadLine(dos, handle, buffer));
      EXPECT_EQ(DosErrorNumber(dos), 0) << lines.back();
    }
    EXPECT_EQ(DosErrorNumber(dos), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"APPLE", "GRAPE", "LEMON", "PEAR"}));
    // Five reads of five bytes or fewer; then the end, which the line reader (after PEAR, which no
    // line end closes) and the end-of-file probe each learn by a read that brings nothing.
    EXPECT_EQ(waits, stream ? 7 : 0);

    DosOpen(dos, "BYTES", handle, DosAccess::ReadOnly);
    std::string target(12, ' ');
    // The stream brings 5, 5 and 2 bytes, and DosReadBytes goes on after each short read because
    // the answer is marked as a stream; a file must fill the 12 in one read.
    DosReadBytes(dos, handle, target);
    EXPECT_EQ(DosErrorNumber(dos), 0);
    EXPECT_EQ(target, bytes);
    std::string more(1, '*');
    // At the end of the stream a read brings nothing, which ends the loop that short reads alone
    // would continue; the target keeps its "*".
    DosReadBytes(dos, handle, more);
    EXPECT_EQ(DosErrorNumber(dos), 62) << "read past the end";
    EXPECT_EQ(more, "*");
  }
}

}  // namespace
