#include "host/background_thread.h"

#include <sched.h>

void MarkAsBackgroundThread() {
#if defined(__linux__)
  // A batch thread is never chosen over the running one when it wakes; its weight is that of
  // any other thread of the same niceness.
  sched_param parameters{};
  sched_setscheduler(0, SCHED_BATCH, &parameters);
#endif
}
