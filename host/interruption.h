// What the program must still do when Ctrl-C, SIGTERM or SIGHUP ends it: give the terminal its
// cursor back, write the screen to a log, remove a half-written file. Host pieces register
// steps here; one handler runs them, newest first, and then lets the program end by the signal
// with the disposition it had before, so a caller sees the signal it sent.
#pragma once

// A step runs inside a signal handler: it may only make async-signal-safe calls (write,
// unlink, ...), and must not allocate or take a lock.
using InterruptStep = void (*)(void* context);

// Registers step with its context and returns its slot, or -1 when every slot is taken. The
// handlers are installed with the first step; a signal that whoever started the program had
// ignored stays ignored.
int AddInterruptStep(InterruptStep step, void* context);
// Forgets the step in slot (-1 is ignored). With the last step gone the earlier dispositions
// are put back.
void RemoveInterruptStep(int slot);

// Steps that can be registered at once: a hidden file for each of the 64 files of a set, and
// the screen's few.
constexpr int MaxInterruptSteps = 72;

// While one lives (and hold is true), Ctrl-C, SIGTERM and SIGHUP wait: a run that has begun to
// put its files under their names finishes doing so. A signal that came meanwhile is dropped
// when it ends, so the run ends as it would have without it.
class HeldSignals {
 public:
  explicit HeldSignals(bool hold);
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  bool Holding;
  unsigned char Saved[128];  // the signal mask before, a sigset_t
};
