// Starting the write-back of an output's bytes while the pass is still writing them. When a
// file replaces an older one by rename, ext4 (auto_da_alloc) first allocates and submits every
// byte of it still waiting in the page cache, on the thread that renames; a set of outputs
// committed together waits for each of them in turn. Handing the bytes to the disk a megabyte
// at a time, from a thread of its own, moves that work beside the pass, and the rename finds
// little or nothing left to do. Nothing waits for the disk: the bytes only set off sooner.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

class WriteBackStarter {
 public:
  WriteBackStarter();
  ~WriteBackStarter();  // ends the thread; bytes already handed over stay handed over
  WriteBackStarter(const WriteBackStarter&) = delete;
  WriteBackStarter& operator=(const WriteBackStarter&) = delete;

  // count bytes were written to fd (a regular file) at offset.
  void Wrote(int fd, int64_t offset, size_t count);
  // fd is about to be closed: returns once no write-back of it is waiting or running.
  void Forget(int fd);

 private:
  struct Range {
    int Fd = -1;
    int64_t Offset = 0;
    int64_t Count = 0;
  };
  // The bytes of a file written since its last range went out.
  struct Unsent {
    int64_t Begin = 0;
    int64_t End = 0;
  };
  void Serve();

  std::mutex Lock;
  std::condition_variable Work;           // a range waits, or the thread is to end
  std::condition_variable Done;           // the running range is done
  std::deque<Range> Waiting;              // under Lock
  int Running = -1;                       // the descriptor being written back, under Lock
  bool Ending = false;                    // under Lock
  std::unordered_map<int, Unsent> Files;  // the caller's own
  int64_t Total = 0;                      // bytes written to every file, the caller's own
  bool Off = false;                       // one processor: nothing is handed over
  std::thread Thread;                     // started with the first range
};
