/*
 * Maps levels -3..3 onto the system's thread priorities and sets them on the calling thread or on
 * a thread found by its id; any other level does nothing.
 */
#include "system/ThreadPriority.h"

#include <windows.h>

#include <iterator>
#include <memory>

namespace {

// The system's levels for -3..3.
constexpr int PriorityOf[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,
                              THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                              THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST,
                              THREAD_PRIORITY_TIME_CRITICAL};

bool Valid(int level) {
  // Level -3 indexes entry 0 and level 3 entry 6; level 4 would give index 7 and is rejected.
  return level + 3 >= 0 && level + 3 < static_cast<int>(std::size(PriorityOf));
}

}  // namespace

long CurrentThreadId() {
  return static_cast<long>(::GetCurrentThreadId());
}

void SetThreadPriorityOf(long threadId, int level) {
  if (!Valid(level)) return;
  const std::unique_ptr<void, decltype(&::CloseHandle)> thread(
      ::OpenThread(THREAD_SET_INFORMATION, FALSE, static_cast<DWORD>(threadId)), ::CloseHandle);
  // A failed open leaves the pointer null, so nothing is set; the handle closes when the function
  // returns.
  if (thread) (void)::SetThreadPriority(thread.get(), PriorityOf[level + 3]);
}

void SetCurrentThreadPriority(int level) {
  if (Valid(level)) (void)::SetThreadPriority(::GetCurrentThread(), PriorityOf[level + 3]);
}
