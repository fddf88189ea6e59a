// Faults only Windows gives, against the built lexpak.exe: a file that another program holds
// open without sharing it.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/program_runner.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

// A handle on path that shares nothing, as an editor or a virus scanner may hold a file.
struct HeldFile {
  explicit HeldFile(const fs::path& path)
      : Handle(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldFile() {
    if (Handle != INVALID_HANDLE_VALUE) CloseHandle(Handle);
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  HANDLE Handle;
};

TEST(Win32Program, AnInputHeldWithoutSharingEndsWithTheSharingViolation) {
  const ScratchFolder scratch{"win32-program"};
  const fs::path dir = scratch.Path;
  WriteBytes(dir / "list.txt", "apple\r\n");
  WriteBytes(dir / "words4", WorkedFile);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string held;
    std::string title;
  };
  const std::vector<Case> cases = {
      {"packing a held list", {"list.txt", "w5"}, "list.txt", "ASCII to GRIDLEX conversion failed..."},
      {"unpacking a held file", {"words4", "out.txt", "/"}, "words4", "GRIDLEX to ASCII conversion failed..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = ReadBytes(dir / c.held);
    ProgramRun run;
    {
      const HeldFile held(dir / c.held);
      ASSERT_NE(held.Handle, INVALID_HANDLE_VALUE);
      run = RunLexpak(dir, c.arguments);
    }
    EXPECT_EQ(run.ExitCode, 86);
    EXPECT_EQ(run.Row(7), c.title);
    EXPECT_EQ(run.Row(13), "???  86  ???");
    EXPECT_EQ(ReadBytes(dir / c.held), before);
    // The output step is never reached.
    EXPECT_FALSE(fs::exists(dir / c.arguments[1]));
  }
}

}  // namespace
