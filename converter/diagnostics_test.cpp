/*
 * Pins the exact text of the diagnostic lines by comparing whole strings, closing line feed
 * included. No conversion is run: the failure tests fill a Conversion record by hand and pass it
 * to FailureLine, together with the typed words that turn upper-cased names back into the user's
 * spelling. The record points to a DosLibrary and that library to an in-memory host, which
 * supplies the name limit, so both must outlive the record. The remaining tests need no record and
 * check name lookup and the escaping of control characters.
 */
#include "converter/diagnostics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "testing/memory_files.h"
#include "wordlist/conversion.h"

namespace {

// Every number the program can end with, and the line it then writes: what the host found
// where it said, else what the number means, else the converter's own reason.
TEST(FailureLine, SaysInPlainWordsWhyEachFailureNumberHappened) {
  // The rows below fill this struct by position, so a field added or moved here shifts the meaning
  // of every row.
  struct Case {
    const char* what;
    int16_t number;
    // None means the host gave no reason, and the number alone then picks the wording. With 61,
    // None gives "no space left on device" while QuotaExceeded gives "disk quota exceeded". Number
    // 87 is an exception: it reads "the file is read-only" even with PermissionDenied.
    HostCause cause;
    // Set only in the rows with number 255, where it alone tells one reason from another.
    Refusal refused;
    // Changes the wording only for NamesMissing: Pack asks for the list first, Unpack for the
    // GRIDLEX file first.
    ConvertDirection mode;
    // Not always the name in the line: the row for 83 sets W5 and expects list.txt, and the row
    // for missing names when unpacking sets LIST.TXT and expects no name.
    std::string name;  // CurrentFileName
    std::string line;
  };
  // Lower case on purpose: the record holds LIST.TXT, so a match also proves that the typed
  // spelling was looked up.
  const std::string head = "lexpak: list.txt: ";
  // Several numbers appear twice, once with a cause from the host and once without, to hold both
  // the host's wording and the fallback in place.
  const std::vector<Case> cases = {
      {"write fault", 25, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "write fault on the device\n"},
      {"out of paper", 27, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "the device is out of paper\n"},
      {"bad handle", 52, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "bad file handle\n"},
      {"missing", 53, HostCause::NoSuchFile, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no such file or directory\n"},
      {"a folder as the input", 53, HostCause::IsAFolder, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "is a directory\n"},
      {"missing, host silent", 53, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no such file or directory\n"},
      {"device error", 57, HostCause::InputOutput, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "input/output error\n"},
      {"device error, host silent", 57, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "input/output error\n"},
      {"name taken", 58, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT", head + "file exists\n"},
      {"disk full", 61, HostCause::NoSpace, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no space left on device\n"},
      {"quota", 61, HostCause::QuotaExceeded, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "disk quota exceeded\n"},
      {"short write, host silent", 61, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no space left on device\n"},
      {"short read", 62, HostCause::None, Refusal::None, ConvertDirection::Unpack, "LIST.TXT",
       head + "a read gave fewer bytes than the file should hold\n"},
      {"name too long for the file system", 64, HostCause::NameTooLong, Refusal::None, ConvertDirection::Pack,
       "LIST.TXT", head + "file name too long\n"},
      {"folder takes no new file", 67, HostCause::PermissionDenied, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "permission denied\n"},
      {"folder takes no new file, host silent", 67, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "permission denied: the folder takes no new file\n"},
      {"unknown unit", 68, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "unknown device\n"},
      {"write-protected", 70, HostCause::ReadOnlyFileSystem, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "read-only file system\n"},
      {"write-protected, host silent", 70, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "read-only file system\n"},
      {"not ready", 71, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "the device is not ready\n"},
      {"unknown media", 72, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "unknown media type\n"},
      {"not available", 73, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "the service is not available\n"},
      {"other device", 74, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "not on the same device\n"},
      {"denied", 75, HostCause::PermissionDenied, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "permission denied\n"},
      {"a folder as the output", 75, HostCause::IsAFolder, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "is a directory\n"},
      {"path", 76, HostCause::NoSuchFile, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no such file or directory\n"},
      {"path, host silent", 76, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "no such file or directory (a folder on the way is missing)\n"},
      {"drive", 77, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT", head + "no such drive\n"},
      {"handles", 78, HostCause::TooManyOpenFiles, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "too many open files\n"},
      {"a long line, named by the list and counted from 1", 83, HostCause::None, Refusal::None, ConvertDirection::Pack,
       "W5", head + "line 3 is longer than the 2047 bytes a line may have\n"},
      {"locked", 85, HostCause::Locked, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "a part of the file is locked by another program\n"},
      {"in use", 86, HostCause::InUse, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "the file is in use by another program\n"},
      {"read-only old output, whatever the host said", 87, HostCause::PermissionDenied, Refusal::None,
       ConvertDirection::Pack, "LIST.TXT", head + "the file is read-only\n"},
      {"anything else", 127, HostCause::None, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "the system refused the operation (error 127)\n"},
      {"anything else, host said", 127, HostCause::OutOfMemory, Refusal::None, ConvertDirection::Pack, "LIST.TXT",
       head + "out of memory\n"},
      {"no names, packing", 255, HostCause::None, Refusal::NamesMissing, ConvertDirection::Pack, "",
       "lexpak: two file names are needed, the list and then the GRIDLEX file (lexpak --help)\n"},
      {"no names, unpacking", 255, HostCause::None, Refusal::NamesMissing, ConvertDirection::Unpack, "LIST.TXT",
       "lexpak: two file names are needed, the GRIDLEX file and then the list (lexpak --help)\n"},
      {"no digits", 255, HostCause::None, Refusal::NoLengthDigits, ConvertDirection::Pack, "LIST.TXT",
       head + "no digits at the end of the GRIDLEX name to give the word length (--length=N gives one)\n"},
      {"digits out of range", 255, HostCause::None, Refusal::LengthRange, ConvertDirection::Pack, "LIST.TXT",
       head + "the digits at the end of the GRIDLEX name give no word length from 1 to 32767 (--length=N gives one)\n"},
      {"same file", 255, HostCause::None, Refusal::SameFile, ConvertDirection::Pack, "LIST.TXT",
       head + "the two names are the same file\n"},
      {"a set in place", 255, HostCause::None, Refusal::SetInPlace, ConvertDirection::Pack, "LIST.TXT",
       head +
           "a set is never written in place (a device, a pipe, or an old file in a folder that takes no new file)\n"},
  };
  auto disk = std::make_shared<MemoryDisk>();
  MemoryFiles files(disk);
  // Far above the length of both names, so the row with number 64 gets its text from NameTooLong
  // and not from the limit check that the next test covers.
  files.NameLimit = 4095;
  DosLibrary dos;
  dos.Host = &files;
  // Each pair holds the form the conversion's name is matched against, then the form to print.
  // Matching ignores case, so "list.txt" is found for LIST.TXT.
  const std::vector<TypedWord> words = {{"list.txt", "list.txt"}, {"w5", "w5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new record for each row, so that no cause or refusal carries over from the row before.
    Conversion conversion;
    conversion.Dos = &dos;
    conversion.ConvertMode = c.mode;
    conversion.InputName = "LIST.TXT";
    conversion.OutputName = "W5";
    conversion.ErrorNumber = c.number;
    conversion.FailureCause = c.cause;
    conversion.Refused = c.refused;
    conversion.CurrentFileName = c.name;
    conversion.ProgressCount = 2;
    EXPECT_EQ(FailureLine(conversion, words), c.line);
  }
}

// One record is changed step by step, so the order of the three checks matters.
TEST(FailureLine, NamesTheNamePastTheLimitAndNothingAfterSuccess) {
  auto disk = std::make_shared<MemoryDisk>();
  MemoryFiles files(disk);
  // LIST.TXT is exactly 8 bytes and still fits; LONGERNAME5 has 11 and does not. A name as long as
  // the limit must not be blamed.
  files.NameLimit = 8;
  DosLibrary dos;
  dos.Host = &files;
  Conversion conversion;
  conversion.Dos = &dos;
  conversion.ConvertMode = ConvertDirection::Pack;
  conversion.InputName = "LIST.TXT";
  conversion.OutputName = "LONGERNAME5";
  // The current file is the input, yet the line expected below names the output: the name past the
  // limit is chosen over the current one.
  conversion.CurrentFileName = "LIST.TXT";
  // No error number has been set yet, which counts as success.
  EXPECT_EQ(FailureLine(conversion, {}), "");
  conversion.ErrorNumber = 64;
  EXPECT_EQ(FailureLine(conversion, {{"longerName5", "longerName5"}}),
            "lexpak: longerName5: the name is longer than the 8 bytes a name may have on this system\n");
  // The error number is still 64, so the empty line shows that the usage screen takes precedence
  // over a number.
  conversion.ConvertMode = ConvertDirection::Usage;
  EXPECT_EQ(FailureLine(conversion, {}), "");
}

TEST(TypedName, GivesBackTheSpellingTheUserTyped) {
  // The first word is the beginning of the second, so a lookup that accepted a partial match would
  // return "Lists/words" for the longer name.
  const std::vector<TypedWord> words = {{"Lists\\words", "Lists/words"}, {"Lists\\words5", "Lists/words5"}, {"-", "-"}};
  EXPECT_EQ(TypedName(words, "LISTS\\WORDS5"), "Lists/words5");
  EXPECT_EQ(TypedName(words, "-"), "-");
  // A name without a matching word comes back unchanged, still in upper case.
  EXPECT_EQ(TypedName(words, "OTHER"), "OTHER");
}

// Every name on standard error is one line however it is spelled: a line feed, a tab or an
// escape in it is written as its C escape, in the failure line, the refusals and the rest.
TEST(Diagnostics, NoNameStartsALineOfItsOwn) {
  // The line feed is a real one in both forms: the lookup has to match the raw name, and escaping
  // applies to what is returned.
  const std::vector<TypedWord> words = {{"NOSUCH/X\nLEXPAK: FINE5", "nosuch/x\nlexpak: fine5"}};
  EXPECT_EQ(TypedName(words, "NOSUCH/X\nLEXPAK: FINE5"), "nosuch/x\\nlexpak: fine5");
  // Only the escape byte is rewritten, as the four characters \x1b; the printable "[31m" after it
  // stays as it is.
  EXPECT_EQ(RefusalLine("--colour=\x1b[31m", "no such option"), "lexpak: --colour=\\x1b[31m: no such option\n");
  // The tab inside the text is escaped, but the line feed that ends the line is real.
  EXPECT_EQ(UncaughtLine("bad\tthing"), "lexpak: bad\\tthing\n");
}

}  // namespace
