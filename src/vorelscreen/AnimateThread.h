// The worker that paces a threaded transition: it measures time, sleeps and
// has the main thread run each frame step while it waits. It never touches
// its owner except through those main-thread calls, a few atomic reads and,
// when the owner composes on the worker, the frame it composes between two
// such calls (under the owner's frame locks).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

class TCustomVorelscreen;

class TAnimateThread {
 public:
  // Starts running at once; with `prepare` it first makes the owner's
  // transition bitmaps and its first frame.
  TAnimateThread(TCustomVorelscreen& owner, bool prepare = false);
  // Joins the thread; only after Finished() does this not block.
  ~TAnimateThread();
  TAnimateThread(const TAnimateThread&) = delete;
  TAnimateThread& operator=(const TAnimateThread&) = delete;

  void Terminate() { FTerminated = true; }
  // The owner has given up on this worker: once its current frame step is
  // back, it ends without calling its owner again.
  void Abandon() {
    FAbandoned = true;
    FTerminated = true;
  }
  [[nodiscard]] bool Finished() const { return FFinished; }

 private:
  void Execute();
  void Prepare();
  void Step(uint64_t frameStart);
  void AnnounceNextCall(uint64_t frameStart);

  TCustomVorelscreen& FOwner;
  const bool FPrepare;
  std::atomic<bool> FTerminated = false;
  std::atomic<bool> FAbandoned = false;
  std::atomic<bool> FFinished = false;
  std::thread FThread;  // last: starts after every other member exists
};
