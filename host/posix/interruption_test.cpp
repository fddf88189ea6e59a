#include "host/interruption.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "host/posix/children_can_stop.h"

namespace {

// Each step writes its letter down a pipe, so the parent sees which ran and in what order.
struct Mark {
  int Fd;
  char Letter;
};

void WriteMark(void* context) {
  const Mark* mark = static_cast<const Mark*>(context);
  if (write(mark->Fd, &mark->Letter, 1) < 0) {
  }
}

// A resume step writes its letter in capitals.
void WriteResumeMark(void* context) {
  const Mark* mark = static_cast<const Mark*>(context);
  const char letter = static_cast<char>(mark->Letter - 'a' + 'A');
  if (write(mark->Fd, &letter, 1) < 0) {
  }
}

struct ChildRun {
  int Status = 0;
  std::string Marks;
};

// Runs body in a child with the write end of a pipe and reads what the steps wrote.
template <typename Body>
ChildRun RunChild(Body body) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    body(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  ChildRun run;
  char buffer[64];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
    run.Marks.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  waitpid(child, &run.Status, 0);
  return run;
}

TEST(InterruptSteps, RunNewestFirstAndTheProgramEndsByTheSignal) {
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    const ChildRun run = RunChild([signalNumber](int fd) {
      static Mark first{}, second{}, removed{};
      first = {fd, 'a'};
      second = {fd, 'b'};
      removed = {fd, 'x'};
      AddInterruptStep(WriteMark, &first);
      const int gone = AddInterruptStep(WriteMark, &removed);
      AddInterruptStep(WriteMark, &second);
      RemoveInterruptStep(gone);
      raise(signalNumber);
    });
    EXPECT_EQ(run.Marks, "ba") << signalNumber;
    ASSERT_TRUE(WIFSIGNALED(run.Status)) << signalNumber;
    EXPECT_EQ(WTERMSIG(run.Status), signalNumber);
  }
}

TEST(InterruptSteps, WithTheLastStepGoneTheEarlierDispositionIsBack) {
  const ChildRun run = RunChild([](int fd) {
    static Mark mark{};
    mark = {fd, 'a'};
    RemoveInterruptStep(AddInterruptStep(WriteMark, &mark));
    raise(SIGTERM);
  });
  EXPECT_EQ(run.Marks, "");
  ASSERT_TRUE(WIFSIGNALED(run.Status));
  EXPECT_EQ(WTERMSIG(run.Status), SIGTERM);
}

TEST(InterruptSteps, AnIgnoredSignalStaysIgnored) {
  const ChildRun run = RunChild([](int fd) {
    static Mark mark{};
    mark = {fd, 'a'};
    signal(SIGHUP, SIG_IGN);
    AddInterruptStep(WriteMark, &mark);
    raise(SIGHUP);
    if (write(fd, "z", 1) < 0) {
    }
  });
  EXPECT_EQ(run.Marks, "z");
  ASSERT_TRUE(WIFEXITED(run.Status));
  EXPECT_EQ(WEXITSTATUS(run.Status), 0);
}

TEST(InterruptSteps, SlotsRunOutAndComeBack) {
  const ChildRun run = RunChild([](int fd) {
    static Mark mark{};
    mark = {fd, 'a'};
    int slots[MaxInterruptSteps];
    for (int& slot : slots) {
      slot = AddInterruptStep(WriteMark, &mark);
    }
    const char full = AddInterruptStep(WriteMark, &mark) == -1 ? 'F' : '?';
    if (write(fd, &full, 1) < 0) {
    }
    for (const int slot : slots) {
      RemoveInterruptStep(slot);
    }
  });
  EXPECT_EQ(run.Marks, "F");
}

// While a commit renames, an interrupt runs no step. When nothing was committed it then ends
// the program as it would have; after a commit it is dropped, until a new set of outputs.
TEST(InterruptSteps, ACommitHoldsThemAndOnlyANewSetLetsThemEndTheProgram) {
  struct Case {
    const char* what;
    bool committed;
    const char* marks;
    int endedBy;  // 0: the program went on to its end
  };
  const Case cases[] = {
      {"nothing committed", false, "ha", SIGINT},
      {"committed", true, "hza", SIGHUP},
  };
  for (const Case& c : cases) {
    const ChildRun run = RunChild([&c](int fd) {
      static Mark step{}, held{}, later{};
      step = {fd, 'a'};
      held = {fd, 'h'};
      later = {fd, 'z'};
      AddInterruptStep(WriteMark, &step);
      if (!HoldInterrupts()) return;
      raise(SIGINT);
      WriteMark(&held);
      EndHoldingInterrupts(c.committed);
      raise(SIGTERM);
      WriteMark(&later);
      ResumeInterrupts();
      raise(SIGHUP);
    });
    EXPECT_EQ(run.Marks, c.marks) << c.what;
    ASSERT_TRUE(WIFSIGNALED(run.Status)) << c.what;
    EXPECT_EQ(WTERMSIG(run.Status), c.endedBy) << c.what;
  }
}

// Runs body in a child of its own process group (a stop is not thrown away as one in an
// orphaned group would be), continuing it each time it stops; returns what the steps wrote,
// how it ended and how many times it stopped.
struct StoppedRun {
  ChildRun Run;
  int Stops = 0;
};

template <typename Body>
StoppedRun RunStoppingChild(Body body) {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    close(ends[0]);
    body(ends[1]);
    _exit(0);
  }
  close(ends[1]);
  StoppedRun stopped;
  for (;;) {
    EXPECT_EQ(waitpid(child, &stopped.Run.Status, WUNTRACED), child);
    if (!WIFSTOPPED(stopped.Run.Status)) {
      break;
    }
    ++stopped.Stops;
    kill(child, SIGCONT);
  }
  char buffer[64];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
    stopped.Run.Marks.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  return stopped;
}

void Say(int fd, char letter) {
  if (write(fd, &letter, 1) < 0) {
  }
}

TEST(StopSteps, RunAroundTheStopAndAStopDuringAHoldWaitsForItsEnd) {
  if (!ChildrenCanStop()) {
    GTEST_SKIP() << "a child of this process cannot be stopped here (valgrind)";
  }
  const StoppedRun stopped = RunStoppingChild([](int fd) {
    static Mark first{};
    first = {fd, 's'};
    AddStopSteps(WriteMark, WriteResumeMark, &first);
    static Mark second{};
    second = {fd, 't'};
    const int slot = AddStopSteps(WriteMark, nullptr, &second);
    raise(SIGTSTP);  // stops here, newest step first, and goes on when continued
    Say(fd, '1');
    RemoveStopSteps(slot);
    HoldStops();
    raise(SIGTSTP);
    Say(fd, 'h');  // the stop waits for the hold
    ReleaseStops();
    Say(fd, '2');
  });
  EXPECT_EQ(stopped.Run.Marks, "tsS1hsS2");
  EXPECT_EQ(stopped.Stops, 2);
  ASSERT_TRUE(WIFEXITED(stopped.Run.Status));
  EXPECT_EQ(WEXITSTATUS(stopped.Run.Status), 0);
}

TEST(StopSteps, AContinueOnItsOwnRunsTheResumeStepsOnly) {
  const StoppedRun stopped = RunStoppingChild([](int fd) {
    static Mark mark{};
    mark = {fd, 's'};
    AddStopSteps(WriteMark, WriteResumeMark, &mark);
    raise(SIGCONT);  // as after bg, then fg: no stop came before it
    Say(fd, '1');
  });
  EXPECT_EQ(stopped.Run.Marks, "S1");
  EXPECT_EQ(stopped.Stops, 0);
}

TEST(StopSteps, WithTheLastStepsGoneCtrlZStopsAsBeforeAndAnIgnoredOneStaysIgnored) {
  if (!ChildrenCanStop()) {
    GTEST_SKIP() << "a child of this process cannot be stopped here (valgrind)";
  }
  const StoppedRun removed = RunStoppingChild([](int fd) {
    static Mark mark{};
    mark = {fd, 's'};
    RemoveStopSteps(AddStopSteps(WriteMark, WriteResumeMark, &mark));
    raise(SIGTSTP);
    Say(fd, '1');
  });
  EXPECT_EQ(removed.Run.Marks, "1");
  EXPECT_EQ(removed.Stops, 1);

  const StoppedRun ignored = RunStoppingChild([](int fd) {
    static Mark mark{};
    mark = {fd, 's'};
    signal(SIGTSTP, SIG_IGN);
    AddStopSteps(WriteMark, nullptr, &mark);
    raise(SIGTSTP);
    Say(fd, '1');
  });
  EXPECT_EQ(ignored.Run.Marks, "1");
  EXPECT_EQ(ignored.Stops, 0);
}

}  // namespace
