// Words written to a console, against the Windows host's files: a console takes characters,
// so the code page 437 bytes reach it as their characters whatever the console's code page,
// and any other device or a pipe still takes the bytes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "host/win32/files.h"

namespace {

// Set in the copy of this program that runs the console's checks in a console of its own.
constexpr wchar_t ChildVariable[] = L"LEXPAK_CONSOLE_WRITE_CHILD";

// Lines of a word list as unpacking writes them: ß, four digits, É (E1h, 90h in code page 437),
// CR LF; enough of them to go through the console in several pieces.
constexpr int ListLines = 2000;
std::string NumberedList() {
  std::string list;
  char line[16];
  for (int i = 0; i < ListLines; ++i) {
    std::snprintf(line, sizeof line, "\xE1%04d\x90\r\n", i);
    list += line;
  }
  return list;
}

// The console's characters on row y from column 0, as many as wanted.
std::wstring ConsoleText(HANDLE console, SHORT y, size_t count) {
  std::wstring text(count, L'\0');
  DWORD read = 0;
  if (!ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(count), COORD{0, y}, &read)) return L"";
  text.resize(read);
  return text;
}

// The checks themselves, in a process that has a console.
void ExpectCharactersOnTheConsole() {
  // The program's CON writes alone; its cells are read through a handle that may read.
  const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(screen, INVALID_HANDLE_VALUE);
  const std::string list = NumberedList();
  struct Case {
    const char* what;
    UINT CodePage;  // the console's own, which the bytes would be shown in
  };
  for (const Case& c : {Case{"a console in Windows-1252", 1252}, Case{"a console in UTF-8", CP_UTF8}}) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetConsoleOutputCP(c.CodePage));
    Win32Files files;
    const HostAnswer created = files.Create("CON", AttrArchive, InPlace::Allowed);
    ASSERT_EQ(created.FailureCode, 0);
    const auto out = static_cast<int16_t>(created.Value);
    EXPECT_EQ(files.Write(out, list.data(), static_cast<uint32_t>(list.size())).Value,
              static_cast<int64_t>(list.size()));
    EXPECT_EQ(files.Close(out).FailureCode, 0);
    EXPECT_EQ(files.Commit(true).FailureCode, 0);
    CONSOLE_SCREEN_BUFFER_INFO after{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &after));
    EXPECT_EQ(after.dwCursorPosition.X, 0) << "CR LF ended the last line";
    for (int back = 3; back >= 1; --back) {
      wchar_t want[8];
      std::swprintf(want, 8, L"\x00DF%04d\x00C9", ListLines - back);
      EXPECT_EQ(ConsoleText(screen, static_cast<SHORT>(after.dwCursorPosition.Y - back), 7), std::wstring(want) + L" ");
    }
  }
  CloseHandle(screen);
}

void ReadAll(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

TEST(Win32ConsoleWrite, CodePage437BytesReachAConsoleAsTheirCharactersInAnyCodePage) {
  if (GetEnvironmentVariableW(ChildVariable, nullptr, 0) != 0) {
    ExpectCharactersOnTheConsole();
    return;
  }
  // A program run on pipes has no console, and Wine gives none to AllocConsole without a
  // display, so the checks run in a copy of this program with a console of its own: a hidden
  // one, which Wine makes too.
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  std::wstring line = L"\"" + std::wstring(self) + L"\" --gtest_filter=" +
                      L"Win32ConsoleWrite.CodePage437BytesReachAConsoleAsTheirCharactersInAnyCodePage";
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr;
  HANDLE outWrite = nullptr;
  ASSERT_TRUE(CreatePipe(&outRead, &outWrite, &inherit, 0));
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  PROCESS_INFORMATION process{};
  SetEnvironmentVariableW(ChildVariable, L"1");
  const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr,
                                      &startup, &process) != 0;
  SetEnvironmentVariableW(ChildVariable, nullptr);
  CloseHandle(outWrite);
  std::string output;
  if (started) ReadAll(outRead, output);
  CloseHandle(outRead);
  ASSERT_TRUE(started);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

TEST(Win32ConsoleWrite, ADeviceThatIsNoConsoleAndAPipeTakeTheBytesThemselves) {
  const std::string list = NumberedList();
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(nul, INVALID_HANDLE_VALUE);
  std::string piped;
  std::thread reader(ReadAll, readEnd, std::ref(piped));  // the pipe holds less than the list
  struct Case {
    const char* what;
    HANDLE Handle;
  };
  Win32Machine machine;
  for (const Case& c : {Case{"NUL", nul}, Case{"a pipe", writeEnd}}) {
    size_t stored = 0;
    EXPECT_EQ(machine.WriteAt(reinterpret_cast<MachineHandle>(c.Handle), true, list.data(), list.size(), nullptr, 0, 0,
                              stored),
              0u)
        << c.what;
    EXPECT_EQ(stored, list.size()) << c.what;
  }
  CloseHandle(nul);
  CloseHandle(writeEnd);
  reader.join();
  CloseHandle(readEnd);
  EXPECT_EQ(piped, list);
}

}  // namespace
