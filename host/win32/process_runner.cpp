// Runs another program on Windows for the tests that run the built program: its standard
// output and standard error through pipes, read at once so that neither can fill and stop it.
#include "host/process_runner.h"

#include <windows.h>

#include <string>
#include <thread>

#include "host/win32/names.h"

namespace {

// One argument as the child's runtime splits its command line back into arguments
// (CommandLineToArgvW's rules): quoted when it holds a blank, a tab or a quote or is empty,
// with the backslashes before a quote, and before the closing quote, doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

void ReadAll(HANDLE from, std::string& into) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
}

}  // namespace

ProcessRun RunProcess(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
  ProcessRun run;
  if (arguments.empty()) return run;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) return run;
  if (!CreatePipe(&errRead, &errWrite, &inherit, 0)) {
    CloseHandle(outRead);
    CloseHandle(outWrite);
    return run;
  }
  // Only the child's ends are inherited.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);

  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Utf8ToWide(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = outWrite;
  startup.hStdError = errWrite;
  PROCESS_INFORMATION process{};
  const std::wstring folder = dir.wstring();
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &startup, &process) != 0;
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  if (started) {
    std::thread errors(ReadAll, errRead, std::ref(run.Errors));
    ReadAll(outRead, run.Output);
    errors.join();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    // Ended by Ctrl-C: the code a POSIX caller sees for SIGINT, so that tests expect one value.
    run.ExitCode = code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT) ? 128 + 2 : static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(outRead);
  CloseHandle(errRead);
  return run;
}
