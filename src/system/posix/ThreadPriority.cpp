#include "system/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <iterator>

namespace {

// Nice values for the levels -3..3.
constexpr int NiceOf[] = {19, 10, 5, 0, -5, -10, -19};

}  // namespace

void SetCurrentThreadPriority(int level) {
  const int index = level + 3;
  if (level == 0 || index < 0 || index >= static_cast<int>(std::size(NiceOf))) return;
  // On Linux a thread id names the thread alone, so only this thread changes.
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), NiceOf[index]);
}
