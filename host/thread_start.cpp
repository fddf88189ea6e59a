#include "host/thread_start.h"

#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace {

std::mutex RefusalLock;
std::function<bool(int64_t)> Refuse;  // under RefusalLock
int64_t Starts = 0;                   // under RefusalLock

bool Refused() {
  const std::lock_guard<std::mutex> hold(RefusalLock);
  return Refuse && Refuse(++Starts);
}

}  // namespace

bool StartThread(std::thread& thread, std::function<void()> body) {
  if (Refused()) return false;
  try {
    thread = std::thread(std::move(body));
  } catch (const std::system_error&) {
    return false;  // EAGAIN: no process left under the limit
  } catch (const std::bad_alloc&) {
    return false;  // no memory for the thread's state
  }
  return true;
}

void RefuseThreadStarts(std::function<bool(int64_t start)> refuse) {
  const std::lock_guard<std::mutex> hold(RefusalLock);
  Refuse = std::move(refuse);
  Starts = 0;
}
