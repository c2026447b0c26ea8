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
#include <cstdint>
#include <list>

#include "platform/LoopCore.h"

class THeadlessLoop : public TLoopCore {
 public:
  THeadlessLoop() = default;
  // Waits for the workers started through StartWorker to end.
  ~THeadlessLoop() override;

  uint64_t TickCount() override { return FNow.load(); }
  // On a worker: blocks until the clock has reached now + ms. On the main
  // thread: moves the clock by ms without handling anything (a blocked main
  // thread); what fell due meanwhile is handled late, at the next step.
  void Sleep(uint32_t ms) override;

  void ProcessMessages(uint32_t waitMs) override;

  // Handles events, moving the clock from one to the next, until Quit, or
  // until nothing could ever happen again (no timer, no sleeping worker).
  void Run() override;

  // Main thread: moves the clock forward by `ms`, handling every event due up
  // to and including the new time, then settles.
  void Advance(uint64_t ms);
  // Main thread: runs the pending calls and waits for the workers, without
  // moving the clock.
  void Settle();

  // Main thread: delivers input as the platform would.
  void Inject(const TInputMessage& msg) { DispatchInput(msg); }

  // Timers that would fire at some point (enabled, interval not 0).
  [[nodiscard]] int ActiveTimerCount() const { return ArmedTimerCount(); }

 protected:
  // Nobody waits for platform events; Settle and the destructor wait on
  // FChanged for calls and for workers.
  void Wake() override { FChanged.notify_all(); }
  void WorkerStarting() override;
  void WorkerFinished() override;
  void WorkerBlocked() override { --FRunningWorkers; }
  void WorkerUnblocked() override { ++FRunningWorkers; }

 private:
  struct TSleeper {
    uint64_t Wake = 0;
    uint64_t Seq = 0;
    bool FromWorker = false;
    bool Released = false;
  };

  // Handles the earliest event due at or before `limit`; false if none.
  bool Step(uint64_t limit);
  void SetNow(uint64_t t);

  std::atomic<uint64_t> FNow{0};

  // Under FMutex, shared with the workers.
  std::list<TSleeper> FSleepers;
  int FRunningWorkers = 0;  // started workers not blocked on the loop
  int FLiveWorkers = 0;     // started workers not yet ended
  uint64_t FSeq = 0;
};
