/*
 * Runs a job's numbered parts on the caller and on worker threads that sleep on FWake between
 * jobs. Run publishes the job under FLock and bumps FJob; each woken worker and the caller take
 * indices from FNext in TakeParts, dropping the lock while a part runs, and the caller then waits
 * on FDone until nothing runs and nothing is left. FJobLock keeps a second caller from overwriting
 * a job in progress.
 */
#include "base/WorkerPool.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

TWorkerPool::TWorkerPool(int threads) {
  // The caller counts as one thread: 4 starts 3 workers.
  const int workers = std::max(threads, 1) - 1;
  FWorkers.reserve(workers);
  for (int i = 0; i < workers; ++i) FWorkers.emplace_back([this] { WorkerMain(); });
}

TWorkerPool::~TWorkerPool() {
  {
    std::lock_guard lock(FLock);
    // Set under FLock so that no worker can miss it between testing its predicate and waiting.
    FStopping = true;
  }
  FWake.notify_all();
  for (std::thread& t : FWorkers) t.join();
}

namespace {

// VORELSAVER_THREADS when it holds a number of 1 or more, else 0.
int ForcedThreadCount() {
  if (const char* forced = std::getenv("VORELSAVER_THREADS")) {
    try {
      const int n = std::stoi(forced);
      // Capped at 64; stoi stops at the first non-digit, so "3x" counts as 3.
      if (n >= 1) return std::min(n, 64);
    } catch (const std::exception&) {
      // Not a number: not forced.
    }
  }
  return 0;
}

}  // namespace

void TWorkerPool::RunInBands(TWorkerPool* pool, const TRect& r, int bands,
                             const std::function<void(const TRect&)>& part) {
  constexpr int64_t MinBandPixels = int64_t{1} << 16;
  int n = 1;
  if (pool && !r.IsEmpty()) {
    if (bands <= 0 && pool->Threads() > 1)
      bands = static_cast<int>(
          std::min<int64_t>(2 * pool->Threads(), int64_t{r.Width()} * r.Height() / MinBandPixels));
    n = std::clamp(bands, 1, r.Height());
  }
  if (n == 1) {
    part(r);
    return;
  }
  const int h = r.Height();
  pool->Run(n, [&](int i) {
    // Edges come from h*i/n in 64 bits: h = 10 and n = 3 give rows 0-3, 3-6 and 6-10, with no gap
    // or overlap.
    part({r.Left, r.Top + static_cast<int>(int64_t{h} * i / n), r.Right,
          r.Top + static_cast<int>(int64_t{h} * (i + 1) / n)});
  });
}

bool TWorkerPool::ThreadCountForced() {
  return ForcedThreadCount() > 0;
}

int TWorkerPool::DefaultThreadCount() {
  if (const int forced = ForcedThreadCount()) return forced;
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void TWorkerPool::TakeParts(std::unique_lock<std::mutex>& lock) {
  while (FNext < FCount) {
    const int i = FNext++;
    ++FRunning;
    const std::function<void(int)>& part = *FPart;
    lock.unlock();
    std::exception_ptr error;
    try {
      part(i);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (error && !FError) FError = error;
    // Every taker stops after its current part; parts not yet started are skipped.
    if (error) FNext = FCount;  // the rest is not worth doing
    if (--FRunning == 0 && FNext >= FCount) FDone.notify_all();
  }
}

void TWorkerPool::WorkerMain() {
  std::unique_lock lock(FLock);
  uint64_t seen = 0;
  for (;;) {
    FWake.wait(lock, [&] { return FStopping || FJob != seen; });
    if (FStopping) return;
    seen = FJob;
    TakeParts(lock);
  }
}

void TWorkerPool::Run(int count, const std::function<void(int)>& part) {
  if (count <= 0) return;
  if (FWorkers.empty() || count == 1) {
    for (int i = 0; i < count; ++i) part(i);
    return;
  }
  std::lock_guard job(FJobLock);
  std::unique_lock lock(FLock);
  FPart = &part;
  FCount = count;
  FNext = 0;
  FError = nullptr;
  ++FJob;
  FWake.notify_all();
  TakeParts(lock);
  // Returns only when each taken part is done, since a part may refer to the caller's stack, as
  // RunInBands' lambda does.
  FDone.wait(lock, [&] { return FRunning == 0 && FNext >= FCount; });
  FPart = nullptr;
  FCount = 0;
  FNext = 0;
  if (FError) std::rethrow_exception(std::exchange(FError, nullptr));
}
