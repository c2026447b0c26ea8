// Scheduling priority of a thread.
#pragma once

// Levels from -3 (idle) through 0 (normal) to 3 (time critical). Raising a
// priority may need rights the process lacks; the thread then keeps the
// priority it has.
void SetCurrentThreadPriority(int level);

// The calling thread's system-wide id (never 0), for SetThreadPriorityOf.
[[nodiscard]] long CurrentThreadId();
// The same levels for any thread of this process.
void SetThreadPriorityOf(long threadId, int level);
