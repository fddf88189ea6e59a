// Ctrl-C, Ctrl-Break and the closing of the console on Windows. The console calls its handlers
// on a thread of its own while the program goes on, so the steps are guarded by a lock rather
// than by blocked signals; after them the program ends with the code Windows gives a program
// that Ctrl-C ended (STATUS_CONTROL_C_EXIT), as the default handler would. While a commit
// renames, and after it, the handler leaves the steps alone (host/interruption.h).
#include "host/interruption.h"

#include <windows.h>

#include <cstdint>

namespace {

struct Slot {
  InterruptStep Step = nullptr;
  void* Context = nullptr;
};

Slot Slots[MaxInterruptSteps];
int StepCount = 0;
bool Installed = false;
SRWLOCK Lock = SRWLOCK_INIT;

BOOL WINAPI RunInterruptSteps(DWORD event);

// Where the run stands towards an interrupt, read and changed under Lock.
enum class Phase : uint8_t {
  Open,         // an interrupt runs the steps and ends the program
  Interrupted,  // the handler is running the steps
  Holding,      // a commit is renaming: the handler waits for it
  Committed,    // the run has committed: an interrupt is dropped
};
Phase State = Phase::Open;
DWORD HeldEvent = 0;
bool EventHeld = false;
// Held by the commit while it renames; the handler waits on it.
SRWLOCK RenameLock = SRWLOCK_INIT;

void InstallHandler() {
  if (!Installed) Installed = SetConsoleCtrlHandler(RunInterruptSteps, TRUE) != 0;
}

void UninstallHandler() {
  if (Installed) {
    SetConsoleCtrlHandler(RunInterruptSteps, FALSE);
    Installed = false;
  }
}

BOOL WINAPI RunInterruptSteps(DWORD event) {
  AcquireSRWLockExclusive(&Lock);
  if (State == Phase::Holding || State == Phase::Committed) {
    const bool holding = State == Phase::Holding;
    if (holding && !EventHeld) {
      HeldEvent = event;
      EventHeld = true;
    }
    ReleaseSRWLockExclusive(&Lock);
    if (holding) {
      // Until the last rename is done; the console's close then ends the program as it does.
      AcquireSRWLockShared(&RenameLock);
      ReleaseSRWLockShared(&RenameLock);
    }
    return TRUE;
  }
  State = Phase::Interrupted;
  for (int i = MaxInterruptSteps - 1; i >= 0; --i) {
    const Slot slot = Slots[i];
    Slots[i] = Slot{};  // each step runs once, even if a second event comes in between
    if (slot.Step != nullptr) {
      slot.Step(slot.Context);
    }
  }
  State = Phase::Open;
  ReleaseSRWLockExclusive(&Lock);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    // Ended here, before the main thread can paint or write again over what the steps left.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
  }
  return FALSE;  // closing, logging off, shutting down: the system ends the program itself
}

}  // namespace

int AddInterruptStep(InterruptStep step, void* context) {
  AcquireSRWLockExclusive(&Lock);
  int found = -1;
  for (int i = 0; i < MaxInterruptSteps; ++i) {
    if (Slots[i].Step == nullptr) {
      Slots[i] = Slot{step, context};
      found = i;
      break;
    }
  }
  const bool install = found >= 0 && StepCount++ == 0;
  ReleaseSRWLockExclusive(&Lock);
  // Outside the lock: the console may call a handler at once. A Ctrl-C that the program's
  // starter told it to ignore stays ignored, since Windows then calls no handler for it.
  if (install) InstallHandler();
  return found;
}

void RemoveInterruptStep(int slot) {
  if (slot < 0 || slot >= MaxInterruptSteps) {
    return;
  }
  AcquireSRWLockExclusive(&Lock);
  const bool had = Slots[slot].Step != nullptr;
  Slots[slot] = Slot{};
  const bool uninstall = had && --StepCount == 0 && State == Phase::Open;
  ReleaseSRWLockExclusive(&Lock);
  if (uninstall) UninstallHandler();
}

bool HoldInterrupts() {
  InstallHandler();
  AcquireSRWLockExclusive(&Lock);
  const bool held = State == Phase::Open || State == Phase::Committed;
  if (held) {
    State = Phase::Holding;
    AcquireSRWLockExclusive(&RenameLock);
  }
  ReleaseSRWLockExclusive(&Lock);
  return held;
}

void EndHoldingInterrupts(bool committed) {
  AcquireSRWLockExclusive(&Lock);
  if (State != Phase::Holding) {
    ReleaseSRWLockExclusive(&Lock);
    return;
  }
  State = committed ? Phase::Committed : Phase::Open;
  const bool deliver = !committed && EventHeld;
  const DWORD event = HeldEvent;
  EventHeld = false;
  const bool uninstall = !committed && StepCount == 0;
  ReleaseSRWLockExclusive(&RenameLock);
  ReleaseSRWLockExclusive(&Lock);
  // Nothing was committed: the interrupt ends the run now, as it would have when it came.
  if (deliver) RunInterruptSteps(event);
  if (uninstall) UninstallHandler();
}

void ResumeInterrupts() {
  AcquireSRWLockExclusive(&Lock);
  const bool resumed = State == Phase::Committed;
  if (resumed) {
    State = Phase::Open;
    EventHeld = false;
  }
  const bool uninstall = resumed && StepCount == 0;
  ReleaseSRWLockExclusive(&Lock);
  if (uninstall) UninstallHandler();
}
