#include "wordlist/worker_crew.h"

#include <chrono>
#include <utility>

#include "host/background_thread.h"
#include "host/thread_start.h"

namespace {

// How long an idle thread watches for work before it sleeps: longer than the gaps between the
// jobs of a pass, short beside anything a person would notice on a shared machine.
constexpr auto WatchTime = std::chrono::microseconds(200);

// Watches until seen() holds or the watch time is over; true when it held.
template <typename Seen>
bool WatchFor(Seen seen) {
  const auto until = std::chrono::steady_clock::now() + WatchTime;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (seen()) return true;
      PauseProcessor();
    }
    if (std::chrono::steady_clock::now() >= until) return seen();
  }
}

void Run(CrewJob& job) {
  try {
    job.Work();
  } catch (...) {
    job.Thrown = std::current_exception();
  }
}

// Throws, once, what the job threw; its Done is set, so the thread that ran it wrote Thrown first.
void ThrowWhatItThrew(CrewJob& job) {
  if (job.Thrown) std::rethrow_exception(std::exchange(job.Thrown, nullptr));
}

}  // namespace

WorkerCrew::WorkerCrew(size_t threads) {
  Crew.reserve(threads);
  for (size_t i = 0; i < threads; ++i) {
    // A thread the system refuses (a process limit) leaves the crew smaller: its jobs then run
    // on the threads it has, or on the caller's, with the same results.
    std::thread thread;
    if (!StartThread(thread, [this] {
          MarkAsBackgroundThread();
          Serve();
        }))
      break;
    Crew.push_back(std::move(thread));
  }
}

WorkerCrew::~WorkerCrew() {
  Ending.store(true);
  { const std::lock_guard<std::mutex> hold(Lock); }
  Ready.notify_all();
  for (std::thread& thread : Crew) thread.join();
}

void WorkerCrew::Start(CrewJob& job) { Queue(job, false); }

void WorkerCrew::StartFirst(CrewJob& job) { Queue(job, true); }

void WorkerCrew::Queue(CrewJob& job, bool first) {
  job.Done.store(false, std::memory_order_relaxed);
  if (Crew.empty()) {
    Run(job);
    job.Done.store(true, std::memory_order_relaxed);
    return;
  }
  while (QueueHeld.test_and_set(std::memory_order_acquire)) PauseProcessor();
  if (first) {
    Waiting.push_front(&job);
  } else {
    Waiting.push_back(&job);
  }
  Queued.store(Waiting.size());
  QueueHeld.clear(std::memory_order_release);
  if (Idle.load() == 0 && Sleepers.load() > 0) {
    { const std::lock_guard<std::mutex> hold(Lock); }
    Ready.notify_one();
  }
}

void WorkerCrew::Wait(CrewJob& job) {
  if (Crew.empty()) return ThrowWhatItThrew(job);
  // A job no thread has taken yet is run here: the caller would only wait for it.
  if (!job.Done.load(std::memory_order_acquire) && TakeJob(&job)) {
    Run(job);
    job.Done.store(true, std::memory_order_relaxed);
    return ThrowWhatItThrew(job);
  }
  if (WatchFor([&] { return job.Done.load(std::memory_order_acquire); })) return ThrowWhatItThrew(job);
  Watchers.fetch_add(1);
  {
    std::unique_lock<std::mutex> hold(Lock);
    Finished.wait(hold, [&] { return job.Done.load(); });
  }
  Watchers.fetch_sub(1);
  ThrowWhatItThrew(job);
}

CrewJob* WorkerCrew::TakeJob(CrewJob* wanted) {
  if (Queued.load(std::memory_order_relaxed) == 0) return nullptr;
  while (QueueHeld.test_and_set(std::memory_order_acquire)) PauseProcessor();
  CrewJob* job = nullptr;
  if (wanted == nullptr && !Waiting.empty()) {
    job = Waiting.front();
    Waiting.pop_front();
  } else if (wanted != nullptr) {
    for (auto at = Waiting.begin(); at != Waiting.end(); ++at) {
      if (*at != wanted) continue;
      job = wanted;
      Waiting.erase(at);
      break;
    }
  }
  Queued.store(Waiting.size());
  QueueHeld.clear(std::memory_order_release);
  return job;
}

bool WorkerCrew::HasRun(CrewJob& job) {
  if (!Crew.empty() && !job.Done.load(std::memory_order_acquire)) return false;
  ThrowWhatItThrew(job);
  return true;
}

void WorkerCrew::Serve() {
  for (;;) {
    CrewJob* job = TakeJob();
    if (job == nullptr) {
      // Jobs handed out before the end are still run: their owner may be waiting for them.
      if (Ending.load()) return;
      // A thread that stops watching counts itself among the sleepers before it stops counting
      // itself idle, and looks at the queue a last time after both; one that queues a job looks
      // at both counts after it: either this thread sees the job, or the other sees no thread
      // watching and this one asleep, and wakes it.
      Idle.fetch_add(1);
      const bool seen = WatchFor([&] { return Queued.load(std::memory_order_relaxed) > 0 || Ending.load(); });
      if (seen) {
        Idle.fetch_sub(1);
        continue;
      }
      Sleepers.fetch_add(1);
      Idle.fetch_sub(1);
      {
        // Once woken it watches again rather than sleeping on: a thread that slept on
        // would be woken for every job that a watching thread then takes first.
        std::unique_lock<std::mutex> hold(Lock);
        if (!Ending.load() && Queued.load() == 0) Ready.wait(hold);
      }
      Sleepers.fetch_sub(1);
      continue;
    }
    Run(*job);
    job->Done.store(true);
    if (Watchers.load() > 0) {
      { const std::lock_guard<std::mutex> hold(Lock); }
      Finished.notify_all();
    }
  }
}
