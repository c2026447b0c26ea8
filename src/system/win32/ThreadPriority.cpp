#include "system/ThreadPriority.h"

#include <windows.h>

#include <iterator>

namespace {

// The system's levels for -3..3.
constexpr int PriorityOf[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                              THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                              THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                              THREAD_PRIORITY_TIME_CRITICAL};

}  // namespace

void SetCurrentThreadPriority(int level) {
  const int index = level + 3;
  if (index < 0 || index >= static_cast<int>(std::size(PriorityOf))) return;
  (void)::SetThreadPriority(::GetCurrentThread(), PriorityOf[index]);
}
