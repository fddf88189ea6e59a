// Threads that run a pass's jobs beside the thread that makes its host calls. The pass hands
// out jobs in the order of its file and waits for them in that order, so it takes their
// results as one thread would have made them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// One job. It stays where it is (the crew holds its address) from Start until Wait returns.
struct CrewJob {
  std::function<void()> Work;
  bool Done = false;  // guarded by the crew's lock
};

class WorkerCrew {
 public:
  // With no threads, Start runs each job at once on the caller's thread.
  explicit WorkerCrew(size_t threads);
  // Runs the jobs still waiting, then ends the threads.
  ~WorkerCrew();
  WorkerCrew(const WorkerCrew&) = delete;
  WorkerCrew& operator=(const WorkerCrew&) = delete;

  size_t Threads() const { return Crew.size(); }
  void Start(CrewJob& job);
  // Returns once job has run.
  void Wait(CrewJob& job);
  // Whether job has run, without waiting for it.
  bool HasRun(CrewJob& job);

 private:
  void Serve();

  std::mutex Lock;
  std::condition_variable Ready;     // a job waits, or the crew is ending
  std::condition_variable Finished;  // a job is done
  std::deque<CrewJob*> Waiting;
  bool Ending = false;
  std::vector<std::thread> Crew;
};
