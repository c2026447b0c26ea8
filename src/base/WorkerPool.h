// A small pool of worker threads that runs the parts of one job side by side
// and returns when all of them are done. Its owner keeps it for as long as it
// composes frames; the threads start with the pool and end with it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Geometry.h"

class TWorkerPool {
 public:
  // `threads` counts the caller too: 1 starts no thread and runs every part on
  // the caller. Values below 1 count as 1.
  explicit TWorkerPool(int threads = DefaultThreadCount());
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  [[nodiscard]] int Threads() const { return static_cast<int>(FWorkers.size()) + 1; }

  // Calls part(i) once for every i in [0, count), on the workers and the
  // caller, and returns when every call has returned. The first exception a
  // part throws is thrown here once the others are done. One job at a time:
  // callers on several threads take turns.
  void Run(int count, const std::function<void(int)>& part);

  // Calls part(band) for horizontal bands that cover `r` once, side by side
  // on `pool`: `bands` of them, or with 0 as many as the pool's threads and
  // the area make worthwhile: two per thread, so that a dearer band leaves no
  // thread idle, and none below 64 K pixels, which cost more to hand over
  // than to do. Without a pool, or as one band, part(r) runs on the caller.
  static void RunInBands(TWorkerPool* pool, const TRect& r, int bands,
                         const std::function<void(const TRect&)>& part);

  // The machine's cores (at most 8: a frame is memory-bound long before that),
  // or VORELSAVER_THREADS when it holds a number of 1 or more.
  [[nodiscard]] static int DefaultThreadCount();
  // True when VORELSAVER_THREADS sets that count: work that otherwise
  // judges how busy the machine is then takes it as it stands.
  [[nodiscard]] static bool ThreadCountForced();

 private:
  void WorkerMain();
  // Takes parts of the current job until none is left.
  void TakeParts(std::unique_lock<std::mutex>& lock);

  std::mutex FJobLock;  // one job at a time
  std::mutex FLock;     // everything below
  std::condition_variable FWake;
  std::condition_variable FDone;
  const std::function<void(int)>* FPart = nullptr;
  int FCount = 0;
  int FNext = 0;
  int FRunning = 0;  // parts taken and not yet finished
  uint64_t FJob = 0;
  bool FStopping = false;
  std::exception_ptr FError;
  std::vector<std::thread> FWorkers;
};
