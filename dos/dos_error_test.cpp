/*
 * Checks that a failure of the host ends as the right program error number, first through the two
 * tables alone and then through whole file operations. The table tests record codes in a library
 * without a host; the fixture tests use real files beneath a double that injects a failure at a
 * chosen call. An operation clears the record when it starts, so a number is read before the next
 * operation begins.
 */
#include "dos/dos_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos/dos_files.h"
#include "host/default_host.h"
#include "host/scratch_folder.h"
#include "testing/faulty_files.h"

namespace {

struct CodeAndNumber {
  uint16_t Code;
  int16_t Number;
};

TEST(FailureCodeTableTest, TranslatesEveryKindOfCode) {
  const std::vector<CodeAndNumber> cases = {
      {0, 0},    {1, 127},  {2, 53},  {18, 53}, {3, 76},  {4, 78},  {5, 75},  {16, 75},  {6, 52},   {7, 127},
      {10, 127}, {14, 127}, {15, 77}, {17, 74}, {19, 64}, {20, 58}, {21, 61}, {22, 67},  {23, 62},  {24, 80},
      {26, 82},  {27, 83},  {28, 84}, {29, 73}, {30, 85}, {31, 86}, {32, 87}, {33, 127}, {40, 127}, {65535, 127}};
  DosLibrary dos;
  for (const auto& c : cases) {
    RecordFailureCode(dos, c.Code);
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << "failure code " << c.Code;
  }
}

TEST(DeviceErrorTableTest, TranslatesEveryKindOfCode) {
  // Index 13 is the shared last entry: 13, 14, 255 and 4000 must all give 127, while 12 is the
  // last code with an entry of its own.
  const std::vector<CodeAndNumber> cases = {{0, 70},  {1, 68},   {2, 71},   {3, 57},    {4, 57},    {5, 57},
                                            {6, 57},  {7, 72},   {8, 57},   {9, 27},    {10, 25},   {11, 57},
                                            {12, 57}, {13, 127}, {14, 127}, {255, 127}, {4000, 127}};
  DosLibrary dos;
  for (const auto& c : cases) {
    RecordDeviceError(dos, c.Code);
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << "device error " << c.Code;
  }
}

TEST(ErrorRecordTest, SetErrorDecidesFailedByZeroAlone) {
  DosLibrary dos;
  for (const int16_t number : {0, 1, 53, -1, -32768, 32767}) {
    DosSetError(dos, number);
    EXPECT_EQ(DosErrorNumber(dos), number);
    EXPECT_EQ(DosFailed(dos), number == 0 ? 0 : -1) << number;
  }
}

// A real host under the double, in a folder of its own.
class DosErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder / "A.TXT") << "abc";
    faulty.HideReadAhead();  // every byte through the calls the tests count
    dos.Host = &faulty;
  }

  std::string Name(const std::string& leaf) const { return (folder / leaf).string(); }

  // Members are built in this order and destroyed in reverse: folder needs scratch, files needs
  // host, and faulty needs files. Moving one above what it needs would use a member not yet built.
  ScratchFolder scratch{"dos-error"};
  std::filesystem::path folder = scratch.Path;
  std::unique_ptr<HostFiles> host = MakeHostFiles({});  // the files of the machine the tests run on
  HostFiles& files = *host;
  FaultyFiles faulty{files};
  DosLibrary dos;
};

TEST_F(DosErrorTest, SuccessClearsWhatTheLastOperationLeft) {
  // The stale 75 must not survive the call: DosFileExists does not set the number to 0 itself on
  // success but relies on DosEnter.
  DosSetError(dos, 75);
  EXPECT_EQ(DosFileExists(dos, Name("A.TXT")), -1);
  EXPECT_EQ(DosFailed(dos), 0);
  EXPECT_EQ(DosErrorNumber(dos), 0);

  int16_t handle = 0;
  DosOpen(dos, Name("MISSING.TXT"), handle);
  EXPECT_EQ(DosErrorNumber(dos), 53);
  DosOpen(dos, Name("A.TXT"), handle);
  EXPECT_EQ(DosFailed(dos), 0);
  DosClose(dos, handle);
  EXPECT_EQ(DosFailed(dos), 0);
}

TEST_F(DosErrorTest, EveryOperationAsksTheVersionOnce) {
  int16_t handle = 0;
  DosOpen(dos, Name("A.TXT"), handle);
  std::string line(16, ' ');
  DosReadLine(dos, handle, line);
  DosAtEnd(dos, handle);
  DosClose(dos, handle);
  EXPECT_EQ(faulty.CallsOf(HostService::Version), 4);
}

struct DenialCase {
  const char* Title;
  int16_t Version;
  int64_t ExtendedError;
  int16_t Number;
};

TEST_F(DosErrorTest, OpenDenialIsRefinedUnderDos3AndLater) {
  // Code 5 alone gives 75. Under version 3, extended error 32 turns it into code 31 and so 86;
  // under version 2 RefineOpenDenial returns the 5 untouched.
  const std::vector<DenialCase> cases = {
      {"sharing violation", 3, 32, 86},   {"lock violation", 5, 33, 85},   {"other extended error", 3, 5, 75},
      {"sharing under DOS 2", 2, 32, 75}, {"lock under DOS 2", 2, 33, 75},
  };
  for (const auto& c : cases) {
    faulty.MajorVersion = c.Version;
    faulty.Faults = {
        HostFault{.Service = HostService::Open, .Call = 1, .FailureCode = 5, .ExtendedError = c.ExtendedError}};
    faulty.Calls = {};
    // Neither 0 nor -1, so that the -1 checked below can only come from DosOpen.
    int16_t handle = 7;
    DosOpen(dos, Name("A.TXT"), handle);
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << c.Title;
    EXPECT_EQ(handle, -1) << c.Title;
    // DOS 2 has no extended-error service to ask.
    EXPECT_EQ(faulty.CallsOf(HostService::ExtendedError), c.Version >= 3 ? 1 : 0) << c.Title;
  }
}

TEST_F(DosErrorTest, OtherOpenFailuresAreNotRefined) {
  // The extended error is 32 on purpose: if code 4 were refined like a denial, the number would be
  // 86 instead of 78.
  faulty.Faults = {HostFault{.Service = HostService::Open, .Call = 1, .FailureCode = 4, .ExtendedError = 32}};
  int16_t handle = 7;
  DosOpen(dos, Name("A.TXT"), handle);
  EXPECT_EQ(DosErrorNumber(dos), 78);
  EXPECT_EQ(faulty.CallsOf(HostService::ExtendedError), 0);
}

TEST_F(DosErrorTest, CreateDenialIsRefinedByTheNamesAttributes) {
  std::filesystem::create_directory(folder / "DIR");
  std::ofstream(folder / "RO.TXT") << "x";
  std::filesystem::permissions(folder / "RO.TXT", std::filesystem::perms::owner_read);
  // Code 5 goes in each time. A failed attribute query makes it 22 and so 67; the read-only bit
  // makes it 32 and so 87; a folder or a writable file leaves it at 5, hence 75.
  const std::vector<std::pair<std::string, int16_t>> cases = {
      {"NONE.TXT", 67}, {"RO.TXT", 87}, {"DIR", 75}, {"A.TXT", 75}};
  for (const auto& [leaf, number] : cases) {
    faulty.Faults = {HostFault{.Service = HostService::Create, .Call = 1, .FailureCode = 5}};
    faulty.Calls = {};
    DosCreate(dos, Name(leaf));
    EXPECT_EQ(DosErrorNumber(dos), number) << leaf;
    EXPECT_EQ(faulty.CallsOf(HostService::GetAttributes), 1) << leaf;
  }
  // A failure other than a denial is recorded as it is.
  faulty.Faults = {HostFault{.Service = HostService::Create, .Call = 1, .FailureCode = 3}};
  faulty.Calls = {};
  DosCreate(dos, Name("A.TXT"));
  EXPECT_EQ(DosErrorNumber(dos), 76);
  EXPECT_EQ(faulty.CallsOf(HostService::GetAttributes), 0);
}

struct DeviceCase {
  const char* Title;
  int16_t Version;
  int16_t DeviceError;
  int64_t ExtendedError;
  int16_t Number;
};

TEST_F(DosErrorTest, DeviceErrorDuringReadIsTranslatedByVersion) {
  // From version 3 on, extended error 32 or 33 takes precedence over the device code; -1 is
  // neither, so the device table decides. In the last case 0x100 + 10 is 266, whose low 8 bits are
  // 10, giving 25; unmasked it would give 127.
  const std::vector<DeviceCase> cases = {
      {"write-protected", 5, 0, -1, 70},
      {"drive not ready", 3, 2, -1, 71},
      {"read fault", 5, 11, -1, 57},
      {"out of paper", 5, 9, -1, 27},
      {"code past the table", 5, 200, -1, 127},
      {"lock violation", 3, 12, 33, 85},
      {"sharing violation", 4, 2, 32, 86},
      {"lock under DOS 2", 2, 12, 33, 57},
      {"low 8 bits of the code", 2, 0x100 + 10, -1, 25},
  };
  for (const auto& c : cases) {
    faulty.MajorVersion = c.Version;
    int16_t handle = 0;
    DosOpen(dos, Name("A.TXT"), handle);
    ASSERT_EQ(DosFailed(dos), 0);
    faulty.Faults = {HostFault{
        .Service = HostService::Read, .Call = 1, .DeviceError = c.DeviceError, .ExtendedError = c.ExtendedError}};
    faulty.Calls = {};
    // Two bytes are asked for and A.TXT holds three, so a read that got through would leave "ab"
    // here.
    std::string target = "zz";
    DosReadBytes(dos, handle, target);
    EXPECT_EQ(DosErrorNumber(dos), c.Number) << c.Title;
    EXPECT_EQ(target, "zz") << c.Title;
    EXPECT_EQ(dos.CriticalErrorFlag, 0) << c.Title;
    faulty.Faults.clear();
    DosClose(dos, handle);
  }
}

TEST(MakeDosNameTest, TakesNamesUpToTheHostsPathLength) {
  const std::unique_ptr<HostFiles> files = MakeHostFiles({});
  DosLibrary dos;
  dos.Host = files.get();
  // This host's longest path with its zero byte: 4,096 bytes on POSIX, 260 characters on Windows.
  const size_t DosNameLimit = files->NameLimit;
#ifdef _WIN32
  EXPECT_EQ(DosNameLimit, 259u);
#else
  EXPECT_EQ(DosNameLimit, 4095u);
#endif
  // A name of 65 is one past the 64 where DOS stopped. The host's limit itself still passes and
  // one more is refused. The last name shows that spaces and backslashes are kept as given.
  const std::vector<std::pair<std::string, uint16_t>> cases = {
      {"", BadNameCode},
      {std::string(65, 'A'), 0},
      {std::string(DosNameLimit, 'A'), 0},
      {std::string(DosNameLimit + 1, 'A'), BadNameCode},
      {" a\\b ", 0},
  };
  for (const auto& [name, code] : cases) {
    // A known old name shows that a refusal returns before the buffer is assigned.
    dos.NameBuffer = "old";
    EXPECT_EQ(MakeDosName(dos, name), code) << name.size();
    EXPECT_EQ(dos.NameBuffer, code == 0 ? name : "old") << name.size();
  }
}

}  // namespace
