/*
 * Runs one program to its end in a given folder and returns what it wrote to each of its two
 * streams, with its exit code.
 */
#include "host/process_runner.h"

#include <sys/wait.h>
#include <unistd.h>

ProcessRun RunProcess(const std::filesystem::path& dir, const std::vector<std::string>& arguments) {
  int out[2];
  int err[2];
  if (pipe(out) != 0) return {};
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    for (const int fd : {out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<std::string> all = arguments;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or the reads below would never see end of file.
  close(out[1]);
  close(err[1]);
  ProcessRun run;
  char buffer[4096];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.Output.append(buffer, static_cast<size_t>(n));
  close(out[0]);
  // The programs run so write at most a line or two there, which the pipe holds until now.
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.Errors.append(buffer, static_cast<size_t>(n));
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by signal 9 gives 137, the number a shell reports for it.
  run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}
