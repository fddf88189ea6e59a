/*
 * Creates the file, then sleeps until a signal ends the process.
 */
#include "host/ready_signal.h"

#include <fcntl.h>
#include <unistd.h>

void SignalReadyAndWait(const std::string& readyFile) {
  close(open(readyFile.c_str(), O_WRONLY | O_CREAT, 0644));
  for (;;) {
    pause();
  }
}
