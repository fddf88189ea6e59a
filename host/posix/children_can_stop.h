// For the tests of Ctrl-Z: whether this process's children can be stopped by SIGTSTP. Not under
// valgrind, which does not carry out a stop signal's default action, so those tests skip there.
#pragma once

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

inline bool ChildrenCanStop() {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a stop in an orphaned process group would be thrown away
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, WUNTRACED) != child) return false;
  const bool stopped = WIFSTOPPED(status);
  if (stopped) {
    kill(child, SIGCONT);
    waitpid(child, &status, 0);
  }
  return stopped;
}
#endif
