#include "wordlist/worker_crew.h"

WorkerCrew::WorkerCrew(size_t threads) {
  Crew.reserve(threads);
  for (size_t i = 0; i < threads; ++i) Crew.emplace_back([this] { Serve(); });
}

WorkerCrew::~WorkerCrew() {
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Ending = true;
  }
  Ready.notify_all();
  for (std::thread& thread : Crew) thread.join();
}

void WorkerCrew::Start(CrewJob& job) {
  job.Done = false;
  if (Crew.empty()) {
    job.Work();
    job.Done = true;
    return;
  }
  {
    const std::lock_guard<std::mutex> hold(Lock);
    Waiting.push_back(&job);
  }
  Ready.notify_one();
}

void WorkerCrew::Wait(CrewJob& job) {
  if (Crew.empty()) return;
  std::unique_lock<std::mutex> hold(Lock);
  Finished.wait(hold, [&] { return job.Done; });
}

bool WorkerCrew::HasRun(CrewJob& job) {
  if (Crew.empty()) return true;
  const std::lock_guard<std::mutex> hold(Lock);
  return job.Done;
}

void WorkerCrew::Serve() {
  std::unique_lock<std::mutex> hold(Lock);
  for (;;) {
    Ready.wait(hold, [&] { return Ending || !Waiting.empty(); });
    // Jobs handed out before the end are still run: their owner may be waiting for them.
    if (Waiting.empty()) return;
    CrewJob* job = Waiting.front();
    Waiting.pop_front();
    hold.unlock();
    job->Work();
    hold.lock();
    job->Done = true;
    Finished.notify_all();
  }
}
