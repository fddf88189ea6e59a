// The program with a terminal as its output, on a pseudo-terminal: a GRIDLEX file is refused
// there, and a list is shown alone, without a screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

struct TerminalRun {
  int ExitCode = -1;
  std::string Terminal;  // what reached the terminal, with its line ends as the terminal gives them
  std::string Errors;    // standard error, on a pipe
};

// Runs the program in dir with standard output on a pseudo-terminal (and standard input and
// error on /dev/null and a pipe), reading what reaches the terminal until it ends.
TerminalRun RunOnTerminal(const fs::path& dir, const std::vector<std::string>& arguments,
                          bool outputIsTerminal = true) {
  TerminalRun run;
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  int errors[2];
  if (pipe(errors) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);  // the terminal becomes /dev/tty too
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(outputIsTerminal ? slave : null, 1);
    dup2(errors[1], 2);
    close(master);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(LEXPAK_PROGRAM));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(LEXPAK_PROGRAM, argv.data());
    _exit(127);
  }
  close(slave);
  close(errors[1]);
  struct pollfd fds[2] = {{master, POLLIN, 0}, {errors[0], POLLIN, 0}};
  bool open[2] = {true, true};
  char buffer[4096];
  while (open[0] || open[1]) {
    if (poll(fds, 2, 10000) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (!open[i] || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        open[i] = false;
        fds[i].fd = -1;
        continue;
      }
      (i == 0 ? run.Terminal : run.Errors).append(buffer, static_cast<size_t>(got));
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  close(errors[0]);
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

class ProgramTerminal : public ::testing::Test {
 protected:
  ScratchFolder scratch{"program-terminal"};
  fs::path dir = scratch.Path;
};

const std::string List = "bark\r\nbarn\r\nbead\r\nbeam\r\n";

TEST_F(ProgramTerminal, RefusesToPackIntoATerminalUnderAnyOfItsNames) {
  WriteBytes(dir / "list.txt", List);
  for (const char* name : {"-", "/dev/stdout", "/dev/tty", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const TerminalRun run = RunOnTerminal(dir, {"list.txt", name, "--length=4"});
    EXPECT_EQ(run.ExitCode, 255);
    EXPECT_EQ(run.Terminal, "");
    EXPECT_EQ(run.Errors, std::string("lexpak: ") + name +
                              ": a GRIDLEX file is binary and is not written to a terminal (name a file, or a pipe)\n");
  }
}

TEST_F(ProgramTerminal, ShowsTheUnpackedWordsAloneOnATerminal) {
  WriteBytes(dir / "list.txt", List);
  ASSERT_EQ(RunOnTerminal(dir, {"list.txt", "w4"}, false).ExitCode, 0);
  for (const char* name : {"-", "/dev/stdout", "/dev/tty", "/proc/self/fd/1"}) {
    SCOPED_TRACE(name);
    const TerminalRun run = RunOnTerminal(dir, {"w4", name, "/b", "--lf"});
    EXPECT_EQ(run.ExitCode, 0);
    // The terminal turns each line feed into CR LF.
    EXPECT_EQ(run.Terminal, "BARK\r\nBARN\r\nBEAD\r\nBEAM\r\n");
    EXPECT_EQ(run.Errors, "");
  }
  // A failure paints no result screen there either; its line goes to standard error.
  const TerminalRun failed = RunOnTerminal(dir, {"missing4", "-", "/"});
  EXPECT_EQ(failed.ExitCode, 53);
  EXPECT_EQ(failed.Terminal, "");
  EXPECT_EQ(failed.Errors, "lexpak: missing4: no such file or directory\n");
}

}  // namespace
