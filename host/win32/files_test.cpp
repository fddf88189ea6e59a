/*
 * Checks the Windows file services against real files on disk, and the translation of Windows
 * error codes by a table alone. TestFolder owns a folder on disk; the fixture and Win32Place each
 * hold one and build both DOS names and std::filesystem paths from it. The tests lay down and read
 * back files through the standard library or plain Windows calls, and pass the host only DOS
 * names, so the host's work is judged from outside. Win32Place gives the shared conformance suite
 * the same means, and can also point the process's standard output at a file. The suite is
 * instantiated at the end, with one test for each promise.
 */
#include "host/win32/files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/files_conformance.h"
#include "host/win32/errors.h"
#include "host/win32/names.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder under the current one. Under Wine that is the build tree, seen as a drive of
// the host: nothing is written into the prefix's own C: drive.
struct TestFolder {
  // create_directory answers false when the folder is already there, and another random number is
  // tried; other failures throw. Path stays empty until a folder has really been made, which is
  // what ends the loop.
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
      // This sets the whole attribute set, so the read-only bit goes along with the others.
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // The error_code form reports a failed removal in ignored instead of throwing out of the
    // destructor.
    fs::remove_all(Path, ignored);
  }
  // A copy would remove the same folder a second time, while the other owner may still be using
  // it.
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  fs::path Path;
};

// GoogleTest builds a new fixture for each test, so no test sees the files of another.
class Win32FilesTest : public ::testing::Test {
 protected:
  // The DOS name of a file of the folder: the folder's path, which is ASCII, and a leaf in
  // code page 437 (which a path of the standard library would take for another code page).
  std::string Name(const std::string& leaf) const { return folder.string() + "\\" + leaf; }
  // The stream is a temporary, closed at the end of the statement: the file is complete, and no
  // handle of the test's own is left on it, when Put returns.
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
    // A directory is listed in no promised order; sorting lets a test compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Must stay declared before folder: members are initialised in order of declaration, and folder
  // copies the path made here.
  TestFolder scratch;
  fs::path folder = scratch.Path;
};

TEST(Win32Errors, EachWindowsReasonHasItsDosAnswer) {
  struct Case {
    const char* what;
    unsigned long Error;
    // The same Windows error can need another answer at another step: a lock violation gives {5,
    // -1} on a name but {0, 12} on a read, and a full disk {0, -1} on a write but {21, -1} on a
    // flush.
    Win32Step Step;
    Expected Want;
    // Here only sharing and lock violations carry a value, 32 and 33, which are Windows' own
    // numbers for them; the other rows expect -1.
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
  // Share mode 0 refuses every other open for reading, writing or deleting until this handle is
  // closed.
  const HANDLE held = CreateFileW((folder / "HELD.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  Win32Files files;
  ExpectAnswer(files.Open(Name("HELD.TXT"), HostAccess::ReadOnly), {5, -1}, "open");
  // Access denied also answers 5, so the extended error is what tells a sharing violation apart.
  EXPECT_EQ(files.ExtendedError().Value, 32);
  CloseHandle(held);
  const HostAnswer open = files.Open(Name("HELD.TXT"), HostAccess::ReadOnly);
  ExpectAnswer(open, {0, -1}, "open once let go");
  files.Close(static_cast<int16_t>(open.Value));
}

// A path of 250 characters fits, but the temporary file's beside it (20 characters more) would not
// without the long form: the output is still written, and renamed into place at the commit.
TEST_F(Win32FilesTest, AnOutputWhoseNameFitsIsWrittenHoweverLongItsTemporaryFilesName) {
  // The name of an empty leaf is the folder's path with its closing backslash.
  const std::string start = Name("");
  // Keeps the unsigned subtraction below from wrapping: the longest start allowed, 199, still
  // leaves 250 - 199 - 5 = 46 letters.
  ASSERT_LT(start.size(), 200u);
  // With a start of 60 characters, sub gets 250 - 60 - 5 = 185 letters, and 60 + 185 + 5 makes 250
  // again.
  const std::string sub(250 - start.size() - std::string("\\OUT5").size(), 'd');
  ASSERT_TRUE(fs::create_directory(folder / sub));
  const std::string name = Name(sub + "\\OUT5");
  ASSERT_EQ(name.size(), 250u);
  for (const bool old : {false, true}) {
    SCOPED_TRACE(old ? "over an old file" : "a new file");
    // The first pass leaves OUT5 holding "new"; without other content here, a commit that replaced
    // nothing would still pass the second time.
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
    EXPECT_EQ(entries, 1u) << "no temporary file left";
  }
}

TEST_F(Win32FilesTest, ANewFileGetsTheTypedSpellingAndAnOldOneIsFoundInAnyCase) {
  Put("words.txt", "abc");
  Win32Files files;
  // Each pair is the DOS name in code page 437, where 0x94 is ö, and the same word as typed, in
  // UTF-8.
  files.TypedWords = {TypedWord{Name("W\x94rter6"), WideToUtf8((folder / L"W\x00F6rter6").wstring())},
                      TypedWord{Name("words.txt"), Name("words.txt")}};
  // The converter's upper-cased name, in code page 437.
  std::string upper = Name("W\x99RTER6");
  // Only a to z are changed, the folder's path included; the Ö was written above by hand as 0x99,
  // since it lies outside that range.
  for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  const HostAnswer created = files.Create(upper, AttrArchive, InPlace::Allowed);
  ASSERT_EQ(created.FailureCode, 0);
  files.Close(static_cast<int16_t>(created.Value));
  ExpectAnswer(files.Commit(true), {0, -1}, "commit");
  // The created file has the typed spelling, with ö as the UTF-8 bytes C3 B6. It sorts first
  // because "W" is a smaller byte than "w".
  EXPECT_EQ(Entries(), (std::vector<std::string>{"W\xC3\xB6rter6", "words.txt"}));
  const HostAnswer found = files.FindFirst(Name("WORDS.TXT"), 0);
  ExpectAnswer(found, {0, -1}, "find");
  EXPECT_EQ(found.Value, AttrArchive);
}

// The Windows machine's files for the conformance suite (host/files_conformance.h): a test
// folder of its own.
struct Win32Place final : FilesPlace {
  Win32Place() {
    DeviceName = "NUL";
    NamesIgnoreCase = true;
    Why["RefuseNewFiles"] = "a folder refuses new files by its access list, which Wine does not keep";
    Unkept["a file created read-only is not opened for writing before the commit"] =
        "the temporary file takes the read-only attribute only at the rename, so it opens for writing until then";
    Unkept["a search and an open of a name part too long are a bad name"] =
        "under Wine both answer file not found (2); only the create measures the name itself";
  }
  // Runs before the members are destroyed, so the redirected file is closed before scratch removes
  // the folder.
  ~Win32Place() override { RestoreStandardOutput(); }

  std::unique_ptr<HandleFiles> Host(size_t bufferSize) override { return std::make_unique<Win32Files>(bufferSize); }
  std::string Name(const std::string& leaf) override { return folder.string() + "\\" + leaf; }
  void Put(const std::string& leaf, const std::string& bytes) override {
    std::ofstream(folder / leaf, std::ios::binary) << bytes;
  }
  // Nothing for a missing file or a folder, which keeps them apart from an empty file's empty
  // string.
  std::optional<std::string> Get(const std::string& leaf) override {
    if (!fs::is_regular_file(folder / leaf)) return std::nullopt;
    std::ifstream in(folder / leaf, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Names(const std::string& sub) override {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sub.empty() ? folder : folder / sub))
      names.push_back(WideToUtf8(entry.path().filename().wstring()));
    std::sort(names.begin(), names.end());
    return names;
  }
  void MakeReadOnly(const std::string& leaf) override {
    // Replaces the whole attribute set, so the archive bit is cleared too.
    SetFileAttributesW((folder / leaf).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  void MakeFolder(const std::string& leaf) override { fs::create_directory(folder / leaf); }
  void Clear() override {
    // Read-only files would stop the removal.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    // Empties the folder but keeps it, since later calls use the same path. Unlike TestFolder's
    // destructor, a failed removal throws here.
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
  }
  bool RefuseNewFiles(const std::string&) override { return false; }
  // The process's standard output handle, which the host asks for; the tests' own output goes
  // on through the C runtime's descriptor as before.
  bool SendStandardOutputTo(const std::string& leaf) override {
    // The file must exist already and keeps its content. Sharing everything lets it be opened,
    // renamed or deleted elsewhere while it is standard output.
    const HANDLE file =
        CreateFileW((folder / leaf).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // Restore before sending again: a second call in a row would save the first file's handle here
    // and lose the real output.
    SavedOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_OUTPUT_HANDLE, file);
    Sent = file;
    return true;
  }
  void RestoreStandardOutput() override {
    // Sent also tells whether output is redirected, so a repeated restore, such as the
    // destructor's, does nothing.
    if (Sent == INVALID_HANDLE_VALUE) return;
    // Put back before the close, so that the process's standard output never names a closed
    // handle.
    SetStdHandle(STD_OUTPUT_HANDLE, SavedOutput);
    CloseHandle(Sent);
    Sent = INVALID_HANDLE_VALUE;
  }

  TestFolder scratch;
  fs::path folder = scratch.Path;
  HANDLE SavedOutput = INVALID_HANDLE_VALUE;
  HANDLE Sent = INVALID_HANDLE_VALUE;
};

std::unique_ptr<FilesPlace> MakeWin32Place() { return std::make_unique<Win32Place>(); }

// The parameter is the maker's address, not a place, so registering the tests creates no folder.
INSTANTIATE_TEST_SUITE_P(Win32, FilesConformance,
                         testing::Combine(testing::Values(&MakeWin32Place), testing::ValuesIn(FilesPromises())),
                         FilesPromiseName);

}  // namespace
