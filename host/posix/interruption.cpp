#include "host/interruption.h"

#include <sched.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

constexpr int HandledSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int SignalCount = sizeof HandledSignals / sizeof HandledSignals[0];

struct Slot {
  InterruptStep Step = nullptr;
  void* Context = nullptr;
};

// Read by the handler, so every change is made with the handled signals blocked.
Slot Slots[MaxInterruptSteps];
struct sigaction PreviousActions[SignalCount];
bool Installed[SignalCount] = {};
int StepCount = 0;

// Where the run stands towards an interrupt. A handler and a commit on two threads decide by one
// exchange which of them comes first: the handler's steps undo the run, the commit's renames
// keep it, never both.
enum Phase : int {
  Open,         // an interrupt runs the steps and ends the program
  Interrupted,  // a handler is running the steps
  Holding,      // a commit is renaming: an interrupt is noted and waits
  Committed,    // the run has committed: an interrupt is dropped
};
std::atomic<int> State{Open};
std::atomic<int> HeldSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the state");

extern "C" void RunInterruptSteps(int signalNumber) {
  const int savedErrno = errno;
  int expected = Open;
  if (!State.compare_exchange_strong(expected, Interrupted)) {
    if (expected == Holding) HeldSignal.store(signalNumber);
    errno = savedErrno;
    return;
  }
  for (int i = MaxInterruptSteps - 1; i >= 0; --i) {
    const Slot slot = Slots[i];
    Slots[i] = Slot{};  // each step runs once, even if a second signal comes in between
    if (slot.Step != nullptr) {
      slot.Step(slot.Context);
    }
  }
  for (int i = 0; i < SignalCount; ++i) {
    if (Installed[i]) {
      sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
      Installed[i] = false;
    }
  }
  // Delivered again as soon as this handler returns, now with the earlier disposition, so
  // the program ends by the signal as its caller expects.
  raise(signalNumber);
  State.store(Open);  // only when the earlier disposition let the program go on
  errno = savedErrno;
}

// Blocks the handled signals for the life of the guard.
struct SignalBlock {
  SignalBlock() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signalNumber : HandledSignals) {
      sigaddset(&set, signalNumber);
    }
    sigprocmask(SIG_BLOCK, &set, &Saved);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &Saved, nullptr); }
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;
  sigset_t Saved;
};

bool AnyInstalled() {
  for (const bool installed : Installed) {
    if (installed) return true;
  }
  return false;
}

void Install() {
  if (AnyInstalled()) {
    return;
  }
  for (int i = 0; i < SignalCount; ++i) {
    struct sigaction previous {};
    sigaction(HandledSignals[i], nullptr, &previous);
    if (previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RunInterruptSteps;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : HandledSignals) {
      sigaddset(&action.sa_mask, signalNumber);  // one handler at a time runs the steps
    }
    action.sa_flags = SA_RESTART;
    Installed[i] = sigaction(HandledSignals[i], &action, &PreviousActions[i]) == 0;
  }
}

void Uninstall() {
  for (int i = 0; i < SignalCount; ++i) {
    if (Installed[i]) {
      sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
      Installed[i] = false;
    }
  }
}

// The stop and continue steps. A signal handler, on whichever thread the signal comes to,
// marks what it saw and serves it when it can take the hold; otherwise the holder serves it
// as it lets go. So a step never runs beside a hold, nor beside another step.
struct StopSlot {
  InterruptStep Stop = nullptr;
  InterruptStep Resume = nullptr;
  void* Context = nullptr;
};

StopSlot StopSlots[MaxInterruptSteps];
int StopStepCount = 0;
struct sigaction PreviousStopAction;
struct sigaction PreviousContinueAction;
bool StopInstalled = false;
bool ContinueInstalled = false;

constexpr int StopSeen = 1;
constexpr int ContinueSeen = 2;
std::atomic<int> PendingStops{0};
std::atomic<bool> StopsHeld{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

// Stops the program as SIGTSTP would have without the handler, and returns once it goes on.
void StopHere() {
  struct sigaction ours {};
  sigaction(SIGTSTP, &PreviousStopAction, &ours);
  raise(SIGTSTP);
  // Inside the handler SIGTSTP is blocked, so the raise waits until it is let through here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t saved;
  pthread_sigmask(SIG_UNBLOCK, &stop, &saved);
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
}

void ServeStops() {
  while (PendingStops.load() != 0) {
    bool free = false;
    if (!StopsHeld.compare_exchange_strong(free, true)) {
      return;  // the holder serves it as it lets go
    }
    const int pending = PendingStops.exchange(0);
    if ((pending & StopSeen) != 0) {
      for (int i = MaxInterruptSteps - 1; i >= 0; --i) {
        if (StopSlots[i].Stop != nullptr) {
          StopSlots[i].Stop(StopSlots[i].Context);
        }
      }
      StopHere();
      // The SIGCONT that set the program going has been seen by now, on this thread at least;
      // the steps below are its answer.
      PendingStops.fetch_and(~ContinueSeen);
    }
    for (int i = 0; i < MaxInterruptSteps; ++i) {
      if (StopSlots[i].Resume != nullptr) {
        StopSlots[i].Resume(StopSlots[i].Context);
      }
    }
    StopsHeld.store(false);
  }
}

extern "C" void NoteStop(int) {
  const int savedErrno = errno;
  PendingStops.fetch_or(StopSeen);
  ServeStops();
  errno = savedErrno;
}

extern "C" void NoteContinue(int) {
  const int savedErrno = errno;
  PendingStops.fetch_or(ContinueSeen);
  ServeStops();
  errno = savedErrno;
}

void InstallStopHandling() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTSTP, nullptr, &PreviousStopAction);
  if (PreviousStopAction.sa_handler != SIG_IGN) {
    action.sa_handler = NoteStop;
    StopInstalled = sigaction(SIGTSTP, &action, &PreviousStopAction) == 0;
  }
  action.sa_handler = NoteContinue;
  ContinueInstalled = sigaction(SIGCONT, &action, &PreviousContinueAction) == 0;
}

void UninstallStopHandling() {
  if (StopInstalled) {
    sigaction(SIGTSTP, &PreviousStopAction, nullptr);
    StopInstalled = false;
  }
  if (ContinueInstalled) {
    sigaction(SIGCONT, &PreviousContinueAction, nullptr);
    ContinueInstalled = false;
  }
}

}  // namespace

void HoldStops() {
  bool free = false;
  while (!StopsHeld.compare_exchange_weak(free, true)) {
    free = false;
    sched_yield();  // a handler on another thread is running the steps, or the program is stopped
  }
}

void ReleaseStops() {
  StopsHeld.store(false);
  ServeStops();
}

int AddStopSteps(InterruptStep stop, InterruptStep resume, void* context) {
  HoldStops();
  int found = -1;
  for (int i = 0; i < MaxInterruptSteps; ++i) {
    if (StopSlots[i].Stop == nullptr && StopSlots[i].Resume == nullptr) {
      StopSlots[i] = StopSlot{stop, resume, context};
      found = i;
      if (StopStepCount++ == 0) {
        InstallStopHandling();
      }
      break;
    }
  }
  ReleaseStops();
  return found;
}

void RemoveStopSteps(int slot) {
  if (slot < 0 || slot >= MaxInterruptSteps) {
    return;
  }
  HoldStops();
  if (StopSlots[slot].Stop != nullptr || StopSlots[slot].Resume != nullptr) {
    StopSlots[slot] = StopSlot{};
    if (--StopStepCount == 0) {
      UninstallStopHandling();
    }
  }
  ReleaseStops();
}

int AddInterruptStep(InterruptStep step, void* context) {
  const SignalBlock block;
  for (int i = 0; i < MaxInterruptSteps; ++i) {
    if (Slots[i].Step == nullptr) {
      Slots[i] = Slot{step, context};
      if (StepCount++ == 0) {
        Install();
      }
      return i;
    }
  }
  return -1;
}

void RemoveInterruptStep(int slot) {
  if (slot < 0 || slot >= MaxInterruptSteps) {
    return;
  }
  const SignalBlock block;
  if (Slots[slot].Step == nullptr) {
    return;
  }
  Slots[slot] = Slot{};
  if (--StepCount == 0 && State.load() == Open) {
    Uninstall();
  }
}

bool HoldInterrupts() {
  const SignalBlock block;
  Install();
  int expected = Open;
  if (State.compare_exchange_strong(expected, Holding)) {
    return true;
  }
  expected = Committed;
  return State.compare_exchange_strong(expected, Holding);
}

void EndHoldingInterrupts(bool committed) {
  const SignalBlock block;
  if (committed) {
    State.store(Committed);
    HeldSignal.store(0);
    return;
  }
  int expected = Holding;
  if (!State.compare_exchange_strong(expected, Open)) {
    return;
  }
  if (StepCount == 0) {
    Uninstall();
  }
  // Pending until the block ends, then delivered as if it had come now.
  if (const int held = HeldSignal.exchange(0); held != 0) {
    raise(held);
  }
}

void ResumeInterrupts() {
  const SignalBlock block;
  int expected = Committed;
  if (!State.compare_exchange_strong(expected, Open)) {
    return;
  }
  HeldSignal.store(0);
  if (StepCount == 0) {
    Uninstall();
  }
}
