#include "host/interruption.h"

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

extern "C" void RunInterruptSteps(int signalNumber) {
  const int savedErrno = errno;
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

void Install() {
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

}  // namespace

HeldSignals::HeldSignals(bool hold) : Holding(hold), Saved{} {
  static_assert(sizeof(sigset_t) <= sizeof Saved);
  if (!Holding) return;
  sigset_t set;
  sigemptyset(&set);
  for (const int signalNumber : HandledSignals) sigaddset(&set, signalNumber);
  sigprocmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(Saved));
}

HeldSignals::~HeldSignals() {
  if (!Holding) return;
  sigset_t pending;
  sigpending(&pending);
  for (const int signalNumber : HandledSignals) {
    const sigset_t* saved = reinterpret_cast<const sigset_t*>(Saved);
    // Blocked before we held it: not ours to drop.
    if (sigismember(saved, signalNumber) || !sigismember(&pending, signalNumber)) continue;
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signalNumber);
    const struct timespec now {};
    while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(Saved), nullptr);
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
  if (--StepCount == 0) {
    Uninstall();
  }
}
