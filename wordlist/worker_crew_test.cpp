#include "wordlist/worker_crew.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every job runs once and its result is there when Wait returns, however many threads the
// crew has (none: on the caller's thread).
TEST(WorkerCrew, EveryJobRunsOnceAndIsDoneWhenWaitReturns) {
  for (const size_t threads : {size_t{0}, size_t{1}, size_t{3}, size_t{8}}) {
    WorkerCrew crew(threads);
    EXPECT_EQ(crew.Threads(), threads);
    constexpr size_t Jobs = 200;
    std::deque<CrewJob> jobs(Jobs);
    std::vector<size_t> results(Jobs, 0);
    std::atomic<size_t> runs{0};
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onCaller{false};
    for (size_t i = 0; i < Jobs; ++i) {
      jobs[i].Work = [&, i] {
        results[i] = i * i;
        ++runs;
        if (std::this_thread::get_id() == caller) onCaller = true;
      };
      crew.Start(jobs[i]);
      if (threads == 0) {
        EXPECT_TRUE(crew.HasRun(jobs[i]));
      }
    }
    for (size_t i = 0; i < Jobs; ++i) {
      crew.Wait(jobs[i]);
      EXPECT_TRUE(crew.HasRun(jobs[i]));
      EXPECT_EQ(results[i], i * i) << threads << " threads, job " << i;
    }
    EXPECT_EQ(runs.load(), Jobs);
    // With threads, Wait may run a job no thread has taken yet on the caller's thread.
    if (threads == 0) {
      EXPECT_TRUE(onCaller.load());
    }
  }
}

// A job may be started again once waited for, as a pass reuses the slots of its ring.
TEST(WorkerCrew, AJobStartsAgainAfterItsWait) {
  WorkerCrew crew(2);
  CrewJob job;
  int runs = 0;
  job.Work = [&] { ++runs; };
  for (int i = 0; i < 50; ++i) {
    crew.Start(job);
    crew.Wait(job);
  }
  EXPECT_EQ(runs, 50);
}

// A job that others wait on is taken before the jobs already waiting.
TEST(WorkerCrew, AJobStartedFirstGoesBeforeTheJobsWaiting) {
  WorkerCrew crew(1);
  std::atomic<bool> busy{true};
  std::atomic<bool> holding{false};
  CrewJob hold;
  hold.Work = [&] {
    holding = true;
    while (busy.load()) std::this_thread::yield();
  };
  crew.Start(hold);
  while (!holding.load()) std::this_thread::yield();  // the one thread is held from here on
  std::array<std::atomic<char>, 3> order{};
  std::atomic<size_t> ran{0};
  std::deque<CrewJob> jobs(3);
  const char names[] = "abf";
  for (size_t i = 0; i < jobs.size(); ++i) jobs[i].Work = [&, i] { order[ran++] = names[i]; };
  crew.Start(jobs[0]);
  crew.Start(jobs[1]);
  crew.StartFirst(jobs[2]);
  busy = false;
  // The crew's thread runs all three (waiting for one here could run it on this thread).
  while (ran.load() < jobs.size()) std::this_thread::yield();
  for (CrewJob& job : jobs) crew.Wait(job);
  crew.Wait(hold);
  EXPECT_EQ(std::string({order[0].load(), order[1].load(), order[2].load()}), "fab");
}

// A job is taken by the crew's threads whether they are watching for work or asleep, and
// however the two meet: the caller never waits for it, so a job the threads missed would
// never run. Gaps of every length around the time a thread watches before it sleeps.
TEST(WorkerCrew, AThreadTakesAJobWhetherTheThreadsWatchOrSleep) {
  for (const size_t threads : {size_t{1}, size_t{3}}) {
    WorkerCrew crew(threads);
    CrewJob job;
    std::atomic<int> runs{0};
    job.Work = [&] { ++runs; };
    for (int round = 0; round < 60; ++round) {
      std::this_thread::sleep_for(std::chrono::microseconds(round * 10));
      crew.Start(job);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!crew.HasRun(job) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      ASSERT_TRUE(crew.HasRun(job)) << threads << " threads, a gap of " << round * 10 << " us";
      crew.Wait(job);
    }
    EXPECT_EQ(runs.load(), 60);
  }
}

// Ending the crew with jobs still waiting runs them first, so nothing waits forever on them.
TEST(WorkerCrew, EndingRunsTheJobsStillWaiting) {
  std::deque<CrewJob> jobs(64);
  std::atomic<int> runs{0};
  {
    WorkerCrew crew(1);
    for (CrewJob& job : jobs) {
      job.Work = [&] { ++runs; };
      crew.Start(job);
    }
  }
  EXPECT_EQ(runs.load(), 64);
}

}  // namespace

namespace {

// What a job throws (memory run out) is thrown again on the thread that waits for it, or asks
// whether it has run, never on the worker thread, where it would end the program.
TEST(WorkerCrew, WhatAJobThrowsIsThrownWhereItIsWaitedFor) {
  for (const size_t threads : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WorkerCrew crew(threads);
    std::deque<CrewJob> jobs(50);
    for (size_t i = 0; i < jobs.size(); ++i) {
      jobs[i].Work = [i] {
        if (i % 7 == 3) throw std::bad_alloc();
      };
      crew.Start(jobs[i]);
    }
    size_t thrown = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
      try {
        if (i % 2 == 0) {
          crew.Wait(jobs[i]);
        } else {
          while (!crew.HasRun(jobs[i])) std::this_thread::yield();
        }
      } catch (const std::bad_alloc&) {
        ++thrown;
        EXPECT_EQ(i % 7, 3u);
      }
    }
    EXPECT_EQ(thrown, 7u);
    // Thrown once: the job runs again as any other.
    crew.Start(jobs[3]);
    EXPECT_THROW(crew.Wait(jobs[3]), std::bad_alloc);
    jobs[3].Work = [] {};
    crew.Start(jobs[3]);
    EXPECT_NO_THROW(crew.Wait(jobs[3]));
  }
}

}  // namespace
