#include "system/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <iterator>

namespace {

// Nice values for the levels -3..3.
constexpr int NiceOf[] = {19, 10, 5, 0, -5, -10, -19};

}  // namespace

long CurrentThreadId() {
  return static_cast<long>(::gettid());
}

void SetThreadPriorityOf(long threadId, int level) {
  const int index = level + 3;
  if (index < 0 || index >= static_cast<int>(std::size(NiceOf))) return;
  // On Linux a thread id names the thread alone, so only that thread changes.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), NiceOf[index]);
}

void SetCurrentThreadPriority(int level) {
  // Normal keeps the nice value the thread was started with.
  if (level != 0) SetThreadPriorityOf(CurrentThreadId(), level);
}
