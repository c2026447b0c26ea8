// An event loop on a virtual clock that the caller drives: time moves only in
// Advance, ProcessMessages, Run and main-thread Sleep, so a minute of
// slideshow takes milliseconds and every run is repeatable.
//
// Ordering rule. Before the clock moves, the loop settles: it runs every
// posted and synchronized call and waits (in real time) until every worker
// started through StartWorker is blocked in Sleep or Synchronize or has
// ended. Then it takes the one earliest event, sets the clock to its time and
// handles it, and settles again. Events at the same virtual time go in this
// order: first the sleeping workers (earliest wake time, then the order in
// which they went to sleep), then the timers (earliest due time, then the
// order in which they were armed). A timer is armed when it is created or
// enabled, when its interval changes, and again each time it fires.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include "platform/EventLoop.h"

class THeadlessLoop : public TEventLoop {
 public:
  THeadlessLoop();
  // Waits for the workers started through StartWorker to end.
  ~THeadlessLoop() override;

  uint64_t TickCount() override { return FNow.load(); }
  // On a worker: blocks until the clock has reached now + ms. On the main
  // thread: moves the clock by ms without handling anything (a blocked main
  // thread); what fell due meanwhile is handled late, at the next step.
  void Sleep(uint32_t ms) override;
  [[nodiscard]] bool IsMainThread() const override;

  void Post(std::function<void()> call) override;
  void Synchronize(std::function<void()> call) override;
  void ProcessMessages(uint32_t waitMs) override;

  // Handles events, moving the clock from one to the next, until Quit, or
  // until nothing could ever happen again (no timer, no sleeping worker).
  void Run() override;
  void Quit() override { FQuit = true; }
  [[nodiscard]] bool QuitRequested() const { return FQuit; }

  // Main thread: moves the clock forward by `ms`, handling every event due up
  // to and including the new time, then settles.
  void Advance(uint64_t ms);
  // Main thread: runs the pending calls and waits for the workers, without
  // moving the clock.
  void Settle();

  // Main thread: delivers input as the platform would.
  void Inject(const TInputMessage& msg) { DispatchInput(msg); }

  // Timers that would fire at some point (enabled, interval not 0).
  [[nodiscard]] int ActiveTimerCount() const;

 protected:
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;
  void WorkerStarting() override;
  void WorkerFinished() override;

 private:
  struct TSyncCall {
    bool Done = false;
    bool FromWorker = false;  // a counted worker waits for it
    std::exception_ptr Error;
  };
  struct TQueued {
    std::function<void()> Call;
    TSyncCall* Sync = nullptr;
  };
  struct TSleeper {
    uint64_t Wake = 0;
    uint64_t Seq = 0;
    bool FromWorker = false;
    bool Released = false;
  };
  struct TArmed {
    uint64_t Due = 0;
    uint64_t Seq = 0;
  };

  // Runs one queued call; false when the queue was empty.
  bool RunOneQueued();
  // Handles the earliest event due at or before `limit`; false if none.
  bool Step(uint64_t limit);
  void Arm(TTimer& timer);
  void SetNow(uint64_t t);

  const std::thread::id FMainThread;
  std::atomic<uint64_t> FNow{0};
  std::atomic<bool> FQuit{false};

  // Shared with workers.
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  std::deque<TQueued> FQueue;
  std::list<TSleeper> FSleepers;
  int FRunningWorkers = 0;  // started workers not blocked on the loop
  int FLiveWorkers = 0;     // started workers not yet ended
  uint64_t FSeq = 0;

  // Main thread only.
  std::map<TTimer*, TArmed> FTimers;
  uint64_t FTimerSeq = 0;
};
