/*
 * Compares the scheduling policy seen inside a marked thread with the caller's, which must stay
 * unchanged.
 */
#include "host/background_thread.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

TEST(BackgroundThread, TheMarkedThreadAloneRunsAsABatchThread) {
  const int before = sched_getscheduler(0);
  int marked = -1;
  std::thread worker([&] {
    MarkAsBackgroundThread();
    marked = sched_getscheduler(0);
  });
  // Joining first makes the worker's write to marked visible here.
  worker.join();
#if defined(__linux__)
  EXPECT_EQ(marked, SCHED_BATCH);
#else
  EXPECT_EQ(marked, before);
#endif
  EXPECT_EQ(sched_getscheduler(0), before) << "the caller's own thread is as it was";
}

}  // namespace
