#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

int CurrentThreadId() {
  return static_cast<int>(syscall(SYS_gettid));
}

// Priority levels map to nice values; raising priority needs privileges, so
// that part fails quietly for ordinary users.
void SetThreadPriorityOf(int threadId, int32_t priority) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), std::clamp(-priority * 5, -20, 19));
}
