// Starting a thread, which the system may refuse: a process limit (ulimit -u, a container's
// pids limit) or an address-space limit that leaves no room for its stack. Threads only speed
// the work up, so a refusal is no failure: whoever asked goes on with the threads it has, down
// to its own, and writes the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

// Starts body on thread. False, thread left as it was, when the system refused the start.
bool StartThread(std::thread& thread, std::function<void()> body);

// The tests' double of a refusing system: from now on a start is refused when refuse(start)
// holds, counting the starts from 1; an empty function ends it. The count is the process's,
// as the limit it stands for.
void RefuseThreadStarts(std::function<bool(int64_t start)> refuse);
