// The decoding thread's priority, given as Windows priority levels (-15..15).
#pragma once

#include <cstdint>

// The calling thread's system-wide id (never 0).
int CurrentThreadId();
// Best effort: raising a priority may need privileges the user lacks.
void SetThreadPriorityOf(int threadId, int32_t priority);
