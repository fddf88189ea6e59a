// Ctrl-C, Ctrl-Break and the closing of the console on Windows. The console calls its handlers
// on a thread of its own while the program goes on, so the steps are guarded by a lock rather
// than by blocked signals; after them the program ends with the code Windows gives a program
// that Ctrl-C ended (STATUS_CONTROL_C_EXIT), as the default handler would.
#include <windows.h>

#include "host/interruption.h"

namespace {

struct Slot {
  InterruptStep Step = nullptr;
  void* Context = nullptr;
};

Slot Slots[MaxInterruptSteps];
int StepCount = 0;
bool Installed = false;
SRWLOCK Lock = SRWLOCK_INIT;
volatile LONG HoldCount = 0;  // HeldSignals alive

BOOL WINAPI RunInterruptSteps(DWORD event) {
  // Held: the run is putting its files under their names and ends as a success.
  if (HoldCount > 0 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) return TRUE;
  AcquireSRWLockExclusive(&Lock);
  for (int i = MaxInterruptSteps - 1; i >= 0; --i) {
    const Slot slot = Slots[i];
    Slots[i] = Slot{};  // each step runs once, even if a second event comes in between
    if (slot.Step != nullptr) {
      slot.Step(slot.Context);
    }
  }
  ReleaseSRWLockExclusive(&Lock);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    // Ended here, before the main thread can paint or write again over what the steps left.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
    return TRUE;
  }
  return FALSE;  // closing, logging off, shutting down: the system ends the program itself
}

}  // namespace

HeldSignals::HeldSignals(bool hold) : Holding(hold), Saved{} {
  if (Holding) InterlockedIncrement(&HoldCount);
}

HeldSignals::~HeldSignals() {
  if (Holding) InterlockedDecrement(&HoldCount);
}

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
  if (install) Installed = SetConsoleCtrlHandler(RunInterruptSteps, TRUE) != 0;
  return found;
}

void RemoveInterruptStep(int slot) {
  if (slot < 0 || slot >= MaxInterruptSteps) {
    return;
  }
  AcquireSRWLockExclusive(&Lock);
  const bool had = Slots[slot].Step != nullptr;
  Slots[slot] = Slot{};
  const bool uninstall = had && --StepCount == 0;
  ReleaseSRWLockExclusive(&Lock);
  if (uninstall && Installed) {
    SetConsoleCtrlHandler(RunInterruptSteps, FALSE);
    Installed = false;
  }
}
