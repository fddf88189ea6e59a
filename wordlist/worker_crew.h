// The crew: a small pool of worker threads that run a pass's jobs beside the thread that makes
// its host calls. The pass hands out jobs in the order of its file and waits for them in that
// order, so it takes their results as one thread would have made them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A step of a spin-wait: tells the processor that the thread only waits, which frees its
// core's resources for a sibling thread and spares a memory-order flush when the wait ends.
inline void PauseProcessor() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// One job. It stays where it is (the crew holds its address) from Start until Wait returns.
struct CrewJob {
  std::function<void()> Work;
  std::atomic<bool> Done{false};
  // What the work threw (memory run out, on whichever thread ran it), thrown again on the thread
  // that waits for it: an exception may not end a worker thread, which would end the program.
  std::exception_ptr Thrown;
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
  // Start for a job that others wait on: it goes before the jobs waiting to be taken.
  void StartFirst(CrewJob& job);
  // Returns once job has run; runs it on the caller's thread when no thread has taken it yet.
  // Throws what the job threw.
  void Wait(CrewJob& job);
  // Whether job has run, without waiting for it. Throws what a job that has run threw.
  bool HasRun(CrewJob& job);

 private:
  void Serve();
  void Queue(CrewJob& job, bool first);
  // The first job waiting, or wanted when it still waits; nullptr when there is none.
  CrewJob* TakeJob(CrewJob* wanted = nullptr);

  // A pass hands out jobs a few microseconds apart, far less than a thread takes to fall
  // asleep and be woken: an idle thread spins, watching for work, for a while before it sleeps
  // (spin-then-sleep), and the queue is held only for the moment a job goes in or out, by a
  // spin lock.
  std::atomic_flag QueueHeld;
  std::deque<CrewJob*> Waiting;   // under QueueHeld
  std::atomic<size_t> Queued{0};  // jobs in Waiting
  std::atomic<bool> Ending{false};
  // Sleeping: a thread counts itself before it sleeps, and whoever changes what it waits for
  // looks at the count afterwards, so that one of the two always sees the other.
  std::mutex Lock;
  std::condition_variable Ready;     // a job waits, or the crew is ending
  std::condition_variable Finished;  // a job is done
  std::atomic<size_t> Sleepers{0};   // threads asleep on Ready
  // Threads watching for work, which take a new job without being woken: a sleeper is woken
  // only when none watches, so that a pass wakes only the threads its jobs need.
  std::atomic<size_t> Idle{0};
  std::atomic<size_t> Watchers{0};  // callers of Wait asleep on Finished
  std::vector<std::thread> Crew;
};
