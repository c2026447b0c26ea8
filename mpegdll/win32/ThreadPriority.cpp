#include "ThreadPriority.h"

#include <windows.h>

#include <algorithm>

int CurrentThreadId() {
  return static_cast<int>(GetCurrentThreadId());
}

// The levels are the system's own: -15 and 15 are idle and time-critical,
// the rest clamp to the five normal steps.
void SetThreadPriorityOf(int threadId, int32_t priority) {
  HANDLE thread = OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(threadId));
  if (thread == nullptr) return;
  const int level = priority <= -15  ? THREAD_PRIORITY_IDLE
                    : priority >= 15 ? THREAD_PRIORITY_TIME_CRITICAL
                                     : std::clamp(priority, -2, 2);
  SetThreadPriority(thread, level);
  CloseHandle(thread);
}
