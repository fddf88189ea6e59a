// What the program must still do when Ctrl-C, SIGTERM or SIGHUP ends it: give the terminal its
// cursor back, write the screen to a log, remove a half-written file. Host pieces register
// steps here; one handler runs them, newest first, and then lets the program end by the signal
// with the disposition it had before, so a caller sees the signal it sent. The steps around a
// stop (Ctrl-Z) and a continue are registered here too.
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

// Steps that can be registered at once: a temporary file for each of the 64 files of a set, and
// the screen's few.
constexpr int MaxInterruptSteps = 72;

// The point of no return of a commit, called before its first rename. From then on an
// interrupt is held: it runs no step and does not end the program, so that the renames are
// done whole (on Windows the console's handler, on its own thread, waits for them). Installs
// the handlers when no step has. False when an interrupt got in first: its steps have run or
// are running and the program is ending by it, so nothing may be committed.
bool HoldInterrupts();
// After the last rename. With committed (a rename was done) interrupts stay held, and the run
// ends as the success it is; without, the hold ends, and an interrupt held meanwhile now runs
// the steps and ends the program as it would have.
void EndHoldingInterrupts(bool committed);
// A new set of outputs begins: interrupts held after an earlier commit end the program again,
// and one held then is forgotten.
void ResumeInterrupts();

#if !defined(_WIN32)
// Ctrl-Z (SIGTSTP) and the continue after it (SIGCONT), where the host stops programs. stop
// runs just before the program stops, newest first; resume runs once it goes on again, oldest
// first, and also after any SIGCONT that comes on its own (a job that `bg` set going, then
// `fg` brought back). Both run under the rules of an interrupt step, inside a signal handler
// or at the end of a hold. The program then stops with the disposition SIGTSTP had before; a
// SIGTSTP that whoever started the program had ignored stays ignored. Returns the slot, or -1
// when every slot is taken.
int AddStopSteps(InterruptStep stop, InterruptStep resume, void* context);
// Forgets the steps in slot (-1 is ignored); with the last ones gone the earlier dispositions
// are put back.
void RemoveStopSteps(int slot);
// Between the two a stop or a continue waits, and its steps run when the hold ends, so that
// what the program writes to the terminal in between is never cut by what the steps write.
// Only the program's own code holds, briefly, and never from inside a step.
void HoldStops();
void ReleaseStops();
#endif
