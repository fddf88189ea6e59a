#include "host/win32/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "host/win32/errors.h"
#include "host/win32/names.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the current one. Under Wine that is the build tree, seen as a drive of
// the host: nothing is written into the prefix's own C: drive.
struct TestFolder {
  TestFolder() {
    std::random_device random;
    for (int attempt = 0; Path.empty() && attempt < 100; ++attempt) {
      const fs::path candidate = fs::current_path() / ("lexpak-win32-files-" + std::to_string(random()));
      if (fs::create_directory(candidate)) Path = candidate;
    }
  }
  ~TestFolder() {
    std::error_code ignored;
    // Read-only files would stop the removal.
    for (const auto& entry : fs::recursive_directory_iterator(Path, ignored)) {
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(Path, ignored);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  fs::path Path;
};

class Win32FilesTest : public ::testing::Test {
 protected:
  // The DOS name of a file of the folder: the folder's path, which is ASCII, and a leaf in
  // code page 437 (which a path of the standard library would take for another code page).
  std::string Name(const std::string& leaf) const { return folder.string() + "\\" + leaf; }
  void Put(const std::string& leaf, const std::string& content) const {
    std::ofstream(folder / leaf, std::ios::binary) << content;
  }
  std::string Get(const std::string& leaf) const {
    std::ifstream in(folder / leaf, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
      names.push_back(WideToUtf8(entry.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
  }

  TestFolder scratch;
  fs::path folder = scratch.Path;
};

struct Expected {
  uint16_t FailureCode;
  int16_t DeviceError;
};

void ExpectAnswer(const HostAnswer& answer, Expected expected, const std::string& what) {
  EXPECT_EQ(answer.FailureCode, expected.FailureCode) << what;
  EXPECT_EQ(answer.DeviceError, expected.DeviceError) << what;
}

TEST_F(Win32FilesTest, WindowsFailuresBecomeDosCodes) {
  Put("A.TXT", "abc");
  Put("RO.TXT", "abc");
  SetFileAttributesW((folder / "RO.TXT").c_str(), FILE_ATTRIBUTE_READONLY);
  fs::create_directory(folder / "DIR");
  Win32Files files;
  struct Case {
    const char* what;
    HostAnswer Answer;
    Expected Want;
  };
  const std::vector<Case> cases = {
      {"open missing file", files.Open(Name("NONE"), HostAccess::ReadOnly), {2, -1}},
      {"open in a missing folder", files.Open(Name("NODIR\\A.TXT"), HostAccess::ReadOnly), {3, -1}},
      {"open below a file", files.Open(Name("A.TXT\\B"), HostAccess::ReadOnly), {3, -1}},
      {"find below a file", files.FindFirst(Name("A.TXT\\B"), 0), {3, -1}},
      {"create below a file", files.Create(Name("A.TXT\\B"), AttrArchive, InPlace::Allowed), {3, -1}},
      {"open a directory to read", files.Open(Name("DIR"), HostAccess::ReadOnly), {5, -1}},
      {"open a read-only file to write", files.Open(Name("RO.TXT"), HostAccess::ReadWrite), {5, -1}},
      {"create over a directory", files.Create(Name("DIR"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"create over a read-only file", files.Create(Name("RO.TXT"), AttrArchive, InPlace::Allowed), {5, -1}},
      {"create in a missing folder", files.Create(Name("NODIR\\A"), AttrArchive, InPlace::Allowed), {3, -1}},
      {"create a name too long", files.Create(Name(std::string(300, 'N')), AttrArchive, InPlace::Allowed), {19, -1}},
      {"find a directory", files.FindFirst(Name("DIR"), AttrReadOnly | AttrHidden | AttrSystem), {2, -1}},
      {"find with wild cards", files.FindFirst(Name("*.TXT"), 0), {2, -1}},
      {"attributes of a missing file", files.GetAttributes(Name("NONE")), {2, -1}},
      {"read from a standard handle", files.Read(0, nullptr, 0), {6, -1}},
      {"write to a standard handle", files.Write(1, "x", 1), {6, -1}},
      {"close an unknown handle", files.Close(40), {6, -1}},
      {"seek an unknown handle", files.Seek(-1, 0, SeekFromStart), {6, -1}},
  };
  for (const auto& c : cases) ExpectAnswer(c.Answer, c.Want, c.what);
  EXPECT_EQ(Get("RO.TXT"), "abc");
}

TEST(Win32Errors, EachWindowsReasonHasItsDosAnswer) {
  struct Case {
    const char* what;
    unsigned long Error;
    Win32Step Step;
    Expected Want;
    int64_t Extended;
  };
  const std::vector<Case> cases = {
      {"file not found", ERROR_FILE_NOT_FOUND, Win32Step::Name, {2, -1}, -1},
      {"path not found", ERROR_PATH_NOT_FOUND, Win32Step::Name, {3, -1}, -1},
      {"no handle left", ERROR_TOO_MANY_OPEN_FILES, Win32Step::Name, {4, -1}, -1},
      {"access denied", ERROR_ACCESS_DENIED, Win32Step::Name, {5, -1}, -1},
      {"invalid handle", ERROR_INVALID_HANDLE, Win32Step::Read, {6, -1}, -1},
      {"out of memory", ERROR_OUTOFMEMORY, Win32Step::Read, {8, -1}, -1},
      {"a file that exists", ERROR_FILE_EXISTS, Win32Step::Name, {5, -1}, -1},
      {"sharing violation on open", ERROR_SHARING_VIOLATION, Win32Step::Name, {5, -1}, 32},
      {"lock violation on open", ERROR_LOCK_VIOLATION, Win32Step::Name, {5, -1}, 33},
      {"lock violation on read", ERROR_LOCK_VIOLATION, Win32Step::Read, {0, 12}, 33},
      {"bad name", ERROR_INVALID_NAME, Win32Step::Name, {19, -1}, -1},
      {"name too long", ERROR_FILENAME_EXCED_RANGE, Win32Step::Name, {19, -1}, -1},
      {"bad path", ERROR_BAD_PATHNAME, Win32Step::Name, {3, -1}, -1},
      {"full disk on write: a short write", ERROR_DISK_FULL, Win32Step::Write, {0, -1}, -1},
      {"full disk on flush", ERROR_DISK_FULL, Win32Step::Flush, {21, -1}, -1},
      {"full disk on creation", ERROR_HANDLE_DISK_FULL, Win32Step::Name, {5, -1}, -1},
      {"write-protected", ERROR_WRITE_PROTECT, Win32Step::Write, {0, 0}, -1},
      {"drive not ready", ERROR_NOT_READY, Win32Step::Name, {0, 2}, -1},
      {"printer out of paper", ERROR_OUT_OF_PAPER, Win32Step::Write, {0, 9}, -1},
      {"general failure on read", ERROR_GEN_FAILURE, Win32Step::Read, {0, 11}, -1},
      {"general failure on write", ERROR_GEN_FAILURE, Win32Step::Write, {0, 10}, -1},
      {"device error on a name", ERROR_IO_DEVICE, Win32Step::Name, {0, 12}, -1},
      {"anything else", ERROR_INVALID_PARAMETER, Win32Step::Name, {1, -1}, -1},
  };
  for (const Case& c : cases) {
    const Win32Failure failure = TranslateWin32Error(c.Error, c.Step);
    ExpectAnswer(failure.Answer, c.Want, c.what);
    EXPECT_EQ(failure.ExtendedError, c.Extended) << c.what;
  }
}

TEST_F(Win32FilesTest, AFileOpenWithoutSharingIsASharingViolation) {
  Put("HELD.TXT", "abc");
  const HANDLE held = CreateFileW((folder / "HELD.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Win32Files files;
  ExpectAnswer(files.Open(Name("HELD.TXT"), HostAccess::ReadOnly), {5, -1}, "open");
  EXPECT_EQ(files.ExtendedError().Value, 32);
  CloseHandle(held);
  const HostAnswer open = files.Open(Name("HELD.TXT"), HostAccess::ReadOnly);
  ExpectAnswer(open, {0, -1}, "open once let go");
  files.Close(static_cast<int16_t>(open.Value));
}

TEST_F(Win32FilesTest, AnOutputTakesItsNameOnlyWhenTheRunCommits) {
  struct Case {
    const char* what;
    bool Keep;
    const char* Want;
  };
  for (const Case& c : {Case{"committed", true, "new"}, Case{"abandoned", false, "old"}}) {
    Put("OUT5", "old");
    Win32Files files;
    const HostAnswer created = files.Create(Name("OUT5"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0) << c.what;
    files.Write(static_cast<int16_t>(created.Value), "new", 3);
    EXPECT_EQ(files.Close(static_cast<int16_t>(created.Value)).FailureCode, 0) << c.what;
    EXPECT_EQ(Get("OUT5"), "old") << c.what << ": before the commit";
    EXPECT_EQ(Entries().size(), 2u) << c.what << ": the hidden file beside the old one";
    ExpectAnswer(files.Commit(c.Keep), {0, -1}, c.what);
    EXPECT_EQ(Get("OUT5"), c.Want) << c.what;
    EXPECT_EQ(Entries(), std::vector<std::string>{"OUT5"}) << c.what;
  }
}

// A path of 250 characters fits, but the hidden file's beside it (20 characters more) would not
// without the long form: the output is still written, and takes its name at the commit.
TEST_F(Win32FilesTest, AnOutputWhoseNameFitsIsWrittenHoweverLongItsHiddenFilesName) {
  const std::string start = Name("");
  ASSERT_LT(start.size(), 200u);
  const std::string sub(250 - start.size() - std::string("\\OUT5").size(), 'd');
  ASSERT_TRUE(fs::create_directory(folder / sub));
  const std::string name = Name(sub + "\\OUT5");
  ASSERT_EQ(name.size(), 250u);
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old file" : "a new file");
    if (old) std::ofstream(folder / sub / "OUT5", std::ios::binary) << "old";
    Win32Files files;
    const HostAnswer created = files.Create(name, AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    EXPECT_EQ(files.Write(static_cast<int16_t>(created.Value), "new", 3).Value, 3);
    EXPECT_EQ(files.Close(static_cast<int16_t>(created.Value)).FailureCode, 0);
    ExpectAnswer(files.Commit(true), {0, -1}, "the commit");
    std::ifstream in(folder / sub / "OUT5", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "new");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder / sub)) ++entries;
    EXPECT_EQ(entries, 1u) << "no hidden file left";
  }
}

TEST_F(Win32FilesTest, ARunThatNeverCommitsLeavesNothingBehind) {
  {
    Win32Files files;
    const HostAnswer created = files.Create(Name("NEW5"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    files.Write(static_cast<int16_t>(created.Value), "abc", 3);
  }
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Win32FilesTest, ANewFileGetsTheTypedSpellingAndAnOldOneIsFoundInAnyCase) {
  Put("words.txt", "abc");
  Win32Files files;
  files.TypedWords = {TypedWord{Name("W\x94rter6"), WideToUtf8((folder / L"W\x00F6rter6").wstring())},
                      TypedWord{Name("words.txt"), Name("words.txt")}};
  // The converter's upper-cased name, in code page 437.
  std::string upper = Name("W\x99RTER6");
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  const HostAnswer created = files.Create(upper, AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  files.Close(static_cast<int16_t>(created.Value));
  ExpectAnswer(files.Commit(true), {0, -1}, "commit");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"W\xC3\xB6rter6", "words.txt"}));
  const HostAnswer found = files.FindFirst(Name("WORDS.TXT"), 0);
  ExpectAnswer(found, {0, -1}, "find");
  EXPECT_EQ(found.Value, AttrArchive);
}

TEST_F(Win32FilesTest, BytesGoThroughTheBufferAndComeBackThroughTheWindow) {
  std::string content;
  for (int i = 0; content.size() < 200'000; ++i) content += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    size_t BufferSize;
  };
  for (const Case& c : {Case{"buffered", DefaultFileBufferSize}, Case{"unbuffered", 0}}) {
    Win32Files files(c.BufferSize);
    const HostAnswer created = files.Create(Name("BIG.TXT"), AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0) << c.what;
    const auto out = static_cast<int16_t>(created.Value);
    for (size_t at = 0, step = 1; at < content.size(); at += step, step = step * 3 % 70'001 + 1) {
      const auto count = static_cast<uint32_t>(std::min(step, content.size() - at));
      ASSERT_EQ(files.Write(out, content.data() + at, count).Value, count) << c.what;
    }
    ASSERT_EQ(files.Seek(out, 0, SeekFromEnd).Value, static_cast<int64_t>(content.size())) << c.what;
    files.Close(out);
    files.Commit(true);
    EXPECT_EQ(Get("BIG.TXT"), content) << c.what;

    const HostAnswer opened = files.Open(Name("BIG.TXT"), HostAccess::ReadOnly);
    ASSERT_EQ(opened.FailureCode, 0) << c.what;
    const auto in = static_cast<int16_t>(opened.Value);
    std::string back;
    char byte = 0;
    while (back.size() < content.size()) {
      if (files.ReadAhead.Handle == in && files.ReadAhead.Next < files.ReadAhead.End) {
        back += *files.ReadAhead.Next++;  // taken without a call, as the line reader does
      } else if (files.Read(in, &byte, 1).Value == 1) {
        back += byte;
      } else {
        break;
      }
    }
    EXPECT_EQ(back, content) << c.what;
    EXPECT_EQ(files.Seek(in, 0, SeekFromCurrent).Value, static_cast<int64_t>(content.size())) << c.what;
    EXPECT_EQ(files.Read(in, &byte, 1).Value, 0) << c.what << ": at the end";
    files.Close(in);
  }
}

TEST_F(Win32FilesTest, TheSameFileIsKnownByVolumeAndIndex) {
  Put("A.TXT", "abc");
  Put("B.TXT", "abc");
  Win32Files files;
  const HostAnswer opened = files.Open(Name("A.TXT"), HostAccess::ReadOnly);
  ASSERT_EQ(opened.FailureCode, 0);
  const auto handle = static_cast<int16_t>(opened.Value);
  EXPECT_EQ(files.SameFile(handle, Name("A.TXT")).Value, 1);
  EXPECT_EQ(files.SameFile(handle, Name("a.txt")).Value, 1);
  EXPECT_EQ(files.SameFile(handle, Name("B.TXT")).Value, 0);
  EXPECT_EQ(files.SameFile(handle, Name("NONE")).Value, 0);
  files.Close(handle);
}

TEST_F(Win32FilesTest, AFileCreatedReadOnlyIsReadOnlyOnceCommitted) {
  Win32Files files;
  const HostAnswer created = files.Create(Name("RO5"), AttrReadOnly, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(files.Write(static_cast<int16_t>(created.Value), "abc", 3).Value, 3);
  files.Close(static_cast<int16_t>(created.Value));
  files.Commit(true);
  EXPECT_EQ(files.GetAttributes(Name("RO5")).Value & AttrReadOnly, AttrReadOnly);
  EXPECT_EQ(Get("RO5"), "abc");
}

TEST_F(Win32FilesTest, ADeviceNamedAsTheOutputIsWrittenInPlace) {
  Win32Files files;
  const HostAnswer created = files.Create("NUL", AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  EXPECT_EQ(files.Write(static_cast<int16_t>(created.Value), "abc\r\n", 5).Value, 5);
  ExpectAnswer(files.Close(static_cast<int16_t>(created.Value)), {0, -1}, "close");
  ExpectAnswer(files.Commit(true), {0, -1}, "commit");
  EXPECT_EQ(files.Seek(static_cast<int16_t>(created.Value), 0, SeekFromStart).FailureCode, 6) << "closed";
}

}  // namespace
