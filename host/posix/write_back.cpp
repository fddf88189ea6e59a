#include "host/posix/write_back.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include "host/background_thread.h"
#include "host/thread_start.h"
#include "host/usable_cores.h"

namespace {

// A range goes out once this many bytes of a file wait: the pass writes 64 KiB at a time, and
// a request per write would cost a system call each for little.
constexpr int64_t RangeBytes = 1024 * 1024;
// The thread starts once the outputs together have taken this many bytes: for a small output
// the rename's own write-back costs less than starting a thread.
constexpr int64_t StartBytes = 4 * 1024 * 1024;

void StartWriting([[maybe_unused]] int fd, [[maybe_unused]] int64_t offset, [[maybe_unused]] int64_t count) {
#if defined(__linux__)
  sync_file_range(fd, offset, count, SYNC_FILE_RANGE_WRITE);
#endif
}

}  // namespace

// On one processor the thread would only take turns with the pass.
WriteBackStarter::WriteBackStarter() : Off(UsableCores() < 2) {}

WriteBackStarter::~WriteBackStarter() {
  if (!Thread.joinable()) return;
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Ending = true;
    Waiting.clear();
  }
  Work.notify_one();
  Thread.join();
}

void WriteBackStarter::Wrote(int fd, int64_t offset, size_t count) {
  if (Off) return;
  Unsent& unsent = Files[fd];
  const int64_t end = offset + static_cast<int64_t>(count);
  // Bytes written elsewhere than after the last ones start a range of their own.
  if (offset != unsent.End) unsent.Begin = offset;
  unsent.End = end;
  Total += static_cast<int64_t>(count);
  if (unsent.End - unsent.Begin < RangeBytes || Total < StartBytes) return;
  const Range range{fd, unsent.Begin, unsent.End - unsent.Begin};
  unsent.Begin = unsent.End;
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Waiting.push_back(range);
  }
  if (!Thread.joinable()) {
    const bool started = StartThread(Thread, [this] {
      // Signals go to the program's threads, which know what a held interrupt is.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      MarkAsBackgroundThread();
      Serve();
    });
    if (!started) {
      // Refused by a process limit: the bytes reach the disk at the commit's flush, as they
      // would with no starter at all.
      Off = true;
      Files.clear();
      const std::lock_guard<std::mutex> hold(Lock);
      Waiting.clear();
      return;
    }
  }
  Work.notify_one();
}

void WriteBackStarter::Forget(int fd) {
  if (Files.erase(fd) == 0) return;
  std::unique_lock<std::mutex> hold(Lock);
  for (auto at = Waiting.begin(); at != Waiting.end();) at = at->Fd == fd ? Waiting.erase(at) : at + 1;
  Done.wait(hold, [&] { return Running != fd; });
}

void WriteBackStarter::Serve() {
  std::unique_lock<std::mutex> hold(Lock);
  for (;;) {
    Work.wait(hold, [&] { return Ending || !Waiting.empty(); });
    if (Ending) return;
    const Range range = Waiting.front();
    Waiting.pop_front();
    Running = range.Fd;
    hold.unlock();
    StartWriting(range.Fd, range.Offset, range.Count);
    hold.lock();
    Running = -1;
    Done.notify_all();
  }
}
