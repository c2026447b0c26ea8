// A silent output that consumes sound at the pace of the host's clock, so
// that on a virtual clock a two-second song lasts two virtual seconds. A
// virtual clock may run far ahead of the decoder: the position then waits
// for the decoder, so that it depends on the clock alone.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Sink.h"

namespace {

class TClockSink : public TSink {
 public:
  TClockSink(TMpegClockProc clock, void* context) : FClock(clock), FContext(context) {}

  bool Start(int rate, int /*channels*/) override {
    FRate = rate;
    FStart = FClock(FContext);
    return true;
  }

  // The decoder may run ahead of the clock: nothing is kept, only counted.
  bool Write(const int16_t* /*data*/, size_t frames) override {
    if (FAborted) return false;
    std::lock_guard lock(FMutex);
    FWritten += static_cast<int64_t>(frames);
    FProgress.notify_all();
    return true;
  }

  bool Drain() override {
    {
      std::lock_guard lock(FMutex);
      FInputDone = true;
      FProgress.notify_all();
    }
    while (!FAborted && PlayedFrames() < Written()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !FAborted;
  }

  void SetPaused(bool paused) override {
    std::lock_guard lock(FMutex);
    const uint64_t now = FClock(FContext);
    if (paused && !FPaused) FPausedAt = now;
    if (!paused && FPaused) FPausedTotal += now - FPausedAt;
    FPaused = paused;
  }

  int64_t PlayedFrames() override {
    std::unique_lock lock(FMutex);
    const uint64_t now = FPaused ? FPausedAt : FClock(FContext);
    const uint64_t elapsed = now - FStart - FPausedTotal;
    const auto due = static_cast<int64_t>(elapsed * static_cast<uint64_t>(FRate) / 1000);
    FProgress.wait_for(lock, std::chrono::seconds(5),
                       [&] { return FWritten >= due || FInputDone || FAborted; });
    return std::min(due, FWritten);
  }

 private:
  int64_t Written() {
    std::lock_guard lock(FMutex);
    return FWritten;
  }

  TMpegClockProc FClock;
  void* FContext;
  int FRate = 44100;
  std::mutex FMutex;
  std::condition_variable FProgress;
  int64_t FWritten = 0;
  bool FInputDone = false;
  uint64_t FStart = 0;
  uint64_t FPausedAt = 0;
  uint64_t FPausedTotal = 0;
  bool FPaused = false;
};

}  // namespace

std::unique_ptr<TSink> CreateClockSink(TMpegClockProc clock, void* context) {
  return std::make_unique<TClockSink>(clock, context);
}
