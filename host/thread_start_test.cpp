#include "host/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LEXPAK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LEXPAK_SANITIZED 1
#endif
#endif

TEST(ThreadStart, StartsTheBodyOrSaysItCouldNot) {
  std::atomic<int> ran{0};
  std::thread first;
  ASSERT_TRUE(StartThread(first, [&] { ++ran; }));
  first.join();
  EXPECT_EQ(ran.load(), 1);

  RefuseThreadStarts([](int64_t start) { return start == 2; });
  std::thread second;
  std::thread third;
  ASSERT_TRUE(StartThread(second, [&] { ++ran; }));
  EXPECT_FALSE(StartThread(third, [&] { ran += 10; }));
  EXPECT_FALSE(third.joinable());
  second.join();
  RefuseThreadStarts({});
  EXPECT_EQ(ran.load(), 2);
}

#if !defined(_WIN32)
// A real refusal: an address space too small for another thread's stack. The child sets the
// limit, so that the test program itself keeps its threads.
TEST(ThreadStart, AnAddressSpaceLimitIsARefusalNotAnAbort) {
#if defined(LEXPAK_SANITIZED)
  GTEST_SKIP() << "a sanitizer reserves more address space than any limit leaves";
#else
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for what the child has mapped and one MiB more, far less than a thread's stack.
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr || std::fscanf(statm, "%ld", &pages) != 1) _exit(2);
    std::fclose(statm);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (1u << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    std::thread refused;
    _exit(StartThread(refused, [] {}) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by a signal: the refusal aborted it";
  ASSERT_NE(WEXITSTATUS(status), 2) << "the child could not set the limit";
  // A stack kept from an earlier thread, or a memory checker's own address space, needs no room.
  if (WEXITSTATUS(status) == 1) GTEST_SKIP() << "the thread started in the address space left";
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
#endif
