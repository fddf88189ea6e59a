// How the system is to run a thread that works beside the one making the host calls.
#pragma once

// The calling thread's wake-ups no longer preempt the thread that holds its processor: a pass
// wakes its workers many times a second, and a woken worker that takes the processor of the
// pass's own thread holds up every read and write. The thread still gets its fair share of the
// processors. Where the system has no such policy, nothing changes.
void MarkAsBackgroundThread();
