// The worker pool: every part runs once per job, jobs follow one another on
// the same threads, a failing part is reported to the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/WorkerPool.h"
#include "common/TestSupport.h"

// Part counts 0, 1, 2, 5 and 64 run below, at and above each thread count, 20 jobs apiece on one
// pool. Count 0 checks that an empty job returns.
TEST(WorkerPool, EveryPartRunsOnceInEveryJob) {
  for (const int threads : {1, 2, 3, 8}) {
    TWorkerPool pool(threads);
    EXPECT_EQ(pool.Threads(), threads);
    for (const int count : {0, 1, 2, 5, 64}) {
      for (int job = 0; job < 20; ++job) {
        // Atomics, because parts of one job run concurrently on the pool's threads.
        std::vector<std::atomic<int>> calls(count);
        pool.Run(count, [&](int i) { calls[i].fetch_add(1); });
        for (int i = 0; i < count; ++i)
          ASSERT_EQ(calls[i].load(), 1) << threads << " threads, part " << i << " of " << count;
      }
    }
  }
}

// Run finishing at all shows that two threads worked at once: on one thread the first part would
// spin forever.
TEST(WorkerPool, PartsRunOnMoreThanOneThread) {
  TWorkerPool pool(2);
  std::atomic<int> waiting{0};
  // Each part waits until the other has started: only two threads finish.
  pool.Run(2, [&](int) {
    waiting.fetch_add(1);
    while (waiting.load() < 2) std::this_thread::yield();
  });
  EXPECT_EQ(waiting.load(), 2);
}

// Part 4 throws, and Run passes a std::runtime_error to its caller. The following job on the same
// pool must still run all ten parts.
TEST(WorkerPool, AFailingPartIsThrownToTheCallerAndThePoolGoesOn) {
  TWorkerPool pool(3);
  EXPECT_THROW(pool.Run(10,
                        [](int i) {
                          if (i == 4) throw std::runtime_error("part 4");
                        }),
               std::runtime_error);
  std::atomic<int> sum{0};
  pool.Run(10, [&](int i) { sum += i; });
  // 0 + 1 + ... + 9 = 45 only when each part ran exactly once.
  EXPECT_EQ(sum.load(), 45);
}

// Three threads call Run on one pool concurrently. 3 * 50 * 4 = 600 shows that no part was lost or
// run twice.
TEST(WorkerPool, CallersOnSeveralThreadsTakeTurns) {
  TWorkerPool pool(2);
  std::atomic<int> total{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 3; ++t)
    callers.emplace_back([&] {
      for (int job = 0; job < 50; ++job) pool.Run(4, [&](int) { total.fetch_add(1); });
    });
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(total.load(), 3 * 50 * 4);
}

// A number in VORELSAVER_THREADS sets the count and marks it forced. A non-number is ignored: the
// count is still at least 1 and not forced. Unsetting the variable also clears forced.
TEST(WorkerPool, ThreadCountFromTheEnvironment) {
  SetEnvironment("VORELSAVER_THREADS", "1");
  EXPECT_EQ(TWorkerPool::DefaultThreadCount(), 1);
  EXPECT_TRUE(TWorkerPool::ThreadCountForced());
  SetEnvironment("VORELSAVER_THREADS", "3");
  EXPECT_EQ(TWorkerPool::DefaultThreadCount(), 3);
  EXPECT_TRUE(TWorkerPool::ThreadCountForced());
  SetEnvironment("VORELSAVER_THREADS", "none");
  EXPECT_GE(TWorkerPool::DefaultThreadCount(), 1);
  EXPECT_FALSE(TWorkerPool::ThreadCountForced());
  UnsetEnvironment("VORELSAVER_THREADS");
  EXPECT_FALSE(TWorkerPool::ThreadCountForced());
  // A requested count of 0 becomes one thread.
  EXPECT_EQ(TWorkerPool(0).Threads(), 1);
}
