#include "host/ready_signal.h"

#include <windows.h>

#include "host/win32/names.h"

void SignalReadyAndWait(const std::string& readyFile) {
  CloseHandle(CreateFileW(Utf8ToWide(readyFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  // Ctrl-C or the end of the console ends the program.
  for (;;) {
    Sleep(INFINITE);
  }
}
