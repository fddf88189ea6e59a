// The program with a terminal as its output, on a pseudo-terminal: a GRIDLEX file is refused
// there, and a list is shown alone, without a screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/scratch_folder.h"
#include "testing/test_files.h"

namespace fs = std::filesystem;

namespace {

struct TerminalRun {
  int ExitCode = -1;
  std::string Terminal;  // what reached the terminal, with its line ends as the terminal gives them
  std::string Errors;    // standard error, on a pipe
  std::string Piped;     // standard output, when it is a pipe
};

enum class Output : uint8_t { Terminal, Null, Pipe };

// The environment of this process without the variables that name the locale, then locale.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& locale) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!text.starts_with("LC_ALL=") && !text.starts_with("LC_CTYPE=") && !text.starts_with("LANG=")) {
      environment.emplace_back(text);
    }
  }
  environment.insert(environment.end(), locale.begin(), locale.end());
  return environment;
}

// Runs the program in dir with standard output on a pseudo-terminal, /dev/null or a pipe (and
// standard input and error on /dev/null and a pipe), reading what reaches the terminal and the
// pipes until it ends. locale holds the only LC_ALL, LC_CTYPE and LANG settings it sees.
TerminalRun RunOnTerminal(const fs::path& dir, const std::vector<std::string>& arguments,
                          Output output = Output::Terminal, const std::vector<std::string>& locale = {}) {
  TerminalRun run;
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  int errors[2];
  if (pipe(errors) != 0) return run;
  int piped[2];
  if (pipe(piped) != 0) return run;
  // Built before the fork: the child only execs.
  const std::vector<std::string> environment = EnvironmentWith(locale);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(LEXPAK_PROGRAM));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);  // the terminal becomes /dev/tty too
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(output == Output::Terminal ? slave : output == Output::Pipe ? piped[1] : null, 1);
    dup2(errors[1], 2);
    close(master);
    close(errors[0]);
    close(piped[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(LEXPAK_PROGRAM, argv.data(), envp.data());
    _exit(127);
  }
  close(slave);
  close(errors[1]);
  close(piped[1]);
  struct pollfd fds[3] = {{master, POLLIN, 0}, {errors[0], POLLIN, 0}, {piped[0], POLLIN, 0}};
  std::string* const into[3] = {&run.Terminal, &run.Errors, &run.Piped};
  bool open[3] = {true, true, true};
  char buffer[4096];
  while (open[0] || open[1] || open[2]) {
    if (poll(fds, 3, 10000) <= 0) break;
    for (int i = 0; i < 3; ++i) {
      if (!open[i] || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        open[i] = false;
        fds[i].fd = -1;
        continue;
      }
      into[i]->append(buffer, static_cast<size_t>(got));
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  close(errors[0]);
  close(piped[0]);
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
  ASSERT_EQ(RunOnTerminal(dir, {"list.txt", "w4"}, Output::Null).ExitCode, 0);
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

TEST_F(ProgramTerminal, UnpackedWordsReachATerminalInTheLocalesCharacterSetAndEverythingElseAsBefore) {
  // BLASÉ: É is 90h in code page 437, C3h 89h in UTF-8.
  WriteBytes(dir / "list.txt", "blas\xC3\xA9\r\nbread\r\n");
  ASSERT_EQ(RunOnTerminal(dir, {"list.txt", "w5"}, Output::Null).ExitCode, 0);
  const std::string cp437 = "BLAS\x90\r\nBREAD\r\n";
  const std::string utf8 = "BLAS\xC3\x89\r\nBREAD\r\n";
  struct Case {
    const char* what;
    std::vector<std::string> locale;
    std::vector<std::string> options;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"LANG names UTF-8", {"LANG=C.UTF-8"}, {}, utf8},
      {"LC_CTYPE names UTF-8 over a LANG of C", {"LANG=C", "LC_CTYPE=en_US.UTF-8"}, {}, utf8},
      {"LC_ALL names UTF-8 over the others", {"LANG=C", "LC_CTYPE=C", "LC_ALL=C.utf8"}, {}, utf8},
      {"LC_ALL of C over a LANG naming UTF-8", {"LANG=C.UTF-8", "LC_ALL=C"}, {}, cp437},
      {"a locale of C", {"LANG=C"}, {}, cp437},
      {"no locale at all", {}, {}, cp437},
      {"--utf8 in a locale of C", {"LANG=C"}, {"--utf8"}, utf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"-", "/dev/tty"}) {
      SCOPED_TRACE(name);
      std::vector<std::string> arguments = {"w5", name, "/", "--lf"};
      arguments.insert(arguments.end(), c.options.begin(), c.options.end());
      const TerminalRun run = RunOnTerminal(dir, arguments, Output::Terminal, c.locale);
      EXPECT_EQ(run.ExitCode, 0);
      EXPECT_EQ(run.Terminal, c.shown);
      EXPECT_EQ(run.Errors, "");
    }
  }
  // A pipe and a file take the code page 437 bytes whatever the locale; only --utf8 changes them.
  for (const bool asked : {false, true}) {
    SCOPED_TRACE(asked ? "--utf8" : "no option");
    std::vector<std::string> arguments = {"w5", "-", "/", "--lf"};
    if (asked) arguments.push_back("--utf8");
    const std::string want = asked ? "BLAS\xC3\x89\nBREAD\n" : "BLAS\x90\nBREAD\n";
    const TerminalRun piped = RunOnTerminal(dir, arguments, Output::Pipe, {"LANG=C.UTF-8"});
    EXPECT_EQ(piped.ExitCode, 0);
    EXPECT_EQ(piped.Piped, want);
    arguments[1] = "out.txt";
    const TerminalRun filed = RunOnTerminal(dir, arguments, Output::Terminal, {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(filed.ExitCode, 0);
    EXPECT_EQ(ReadBytes(dir / "out.txt"), want);
  }
}

}  // namespace
