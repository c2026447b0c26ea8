// Scheduling priority of the calling thread.
#pragma once

// Levels from -3 (idle) through 0 (normal) to 3 (time critical). Raising a
// priority may need rights the process lacks; the thread then keeps the
// priority it has.
void SetCurrentThreadPriority(int level);
