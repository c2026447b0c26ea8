// The event-loop parts that do not depend on the platform, written once for
// every front-end: the queue of calls for the main thread, the table of
// timers, the registry of worker threads and quitting. Standard C++ only.
//
// TLoopCore leaves the clock and the pump to the loop built on it: the
// headless loop drives a virtual clock (HeadlessLoop.h); TRealTimeLoop below
// pumps a platform's own event queue on the steady clock, and a front-end
// built on it supplies just two things: WaitForEvent (wait for one platform
// event or a timeout, and handle it) and Wake (end that wait from any thread).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/EventLoop.h"

class TLoopCore : public TEventLoop {
 public:
  // The constructing thread becomes the loop's main thread.
  TLoopCore();

  [[nodiscard]] bool IsMainThread() const override;

  // Both queue the call and Wake the main thread; Synchronize then waits for
  // the call's end (or runs it at once on the main thread).
  void Post(std::function<void()> call) override;
  void Synchronize(std::function<void()> call) override;

  std::thread StartWorker(std::function<void()> body) override;

  // Asks Run to return and wakes the main thread; callable from any thread.
  void Quit() override;
  [[nodiscard]] bool QuitRequested() const { return FQuit; }

 protected:
  // An armed timer: when it falls due, and the order in which it was armed.
  struct TDueTimer {
    TTimer* Timer = nullptr;
    uint64_t Due = 0;
    uint64_t Seq = 0;
  };

  // Ends a wait of the main thread for events; called from any thread after
  // a call has been queued, and by Quit.
  virtual void Wake() = 0;

  // Hooks for a loop that keeps account of its workers (the headless clock),
  // each called with FMutex held. Starting: on the starting thread before the
  // worker runs. Finished: on the worker once its body has ended (or on the
  // starting thread when the thread could not be started). Blocked and
  // Unblocked: a worker begins and ends waiting for a synchronized call.
  virtual void WorkerStarting() {}
  virtual void WorkerFinished() {}
  virtual void WorkerBlocked() {}
  virtual void WorkerUnblocked() {}

  // True on a thread started by this loop's StartWorker. Takes FMutex.
  [[nodiscard]] bool IsWorkerThread() const;

  // Runs the oldest queued call on the calling (main) thread; false when none
  // was queued. A posted call's exception goes on to the caller; a
  // synchronized call's goes back to the thread that waits for it.
  bool RunOneQueued();
  void RunQueued();
  // With FMutex held.
  [[nodiscard]] bool HasQueuedCalls() const { return !FQueue.empty(); }

  // The armed timer that falls due first, ties going to the one armed first;
  // only timers armed before the arm-order mark `armedBefore` count.
  [[nodiscard]] std::optional<TDueTimer> NextTimer(
      uint64_t armedBefore = std::numeric_limits<uint64_t>::max()) const;
  // Arms `timer` again from TickCount() and calls its handler.
  void FireTimer(TTimer& timer);
  // Fires, earliest first, each timer that is due now and was armed before
  // this call, once: a slow handler makes the others late, never doubles them.
  void FireDueTimers();
  [[nodiscard]] int ArmedTimerCount() const { return static_cast<int>(FTimers.size()); }

  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;

  // Guards the queue and the worker registry. A loop built on the core keeps
  // its own cross-thread state under it too, so that a condition over both
  // can be waited for; FChanged is notified whenever a synchronized call ends.
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  // Notified whenever a call is queued and when Quit is asked.
  std::condition_variable FQueued;

 private:
  struct TSyncCall {
    bool Done = false;
    bool FromWorker = false;
    std::exception_ptr Error;
  };
  struct TQueued {
    std::function<void()> Call;
    TSyncCall* Sync = nullptr;
  };
  struct TArmed {
    uint64_t Due = 0;
    uint64_t Seq = 0;
  };

  void Arm(TTimer& timer);
  void WorkerEnded();

  const std::thread::id FMainThread;
  std::atomic<bool> FQuit{false};

  // Under FMutex.
  std::deque<TQueued> FQueue;
  std::vector<std::thread::id> FWorkers;  // running bodies started by StartWorker

  // Main thread only.
  std::map<TTimer*, TArmed> FTimers;
  uint64_t FTimerSeq = 0;
};

// A loop on the steady clock around a platform's event queue. Each round waits
// for the platform's next event, at most until the next timer is due, handles
// what came in together with the queued calls, and then fires the due timers.
class TRealTimeLoop : public TLoopCore {
 public:
  TRealTimeLoop();

  // Milliseconds since the loop was made.
  uint64_t TickCount() override;
  void Sleep(uint32_t ms) override;

  void ProcessMessages(uint32_t waitMs) override;
  void Run() override;
  void CallExpected(uint32_t ms) override;

 protected:
  // The front-end's wait: takes one platform event, waiting up to `timeoutMs`
  // (-1: without limit; 0: only looks) and handles it, input through
  // DispatchInput. True when an event was taken (a wake-up counts), false
  // when the time ran out. Main thread only.
  virtual bool WaitForEvent(int32_t timeoutMs) = 0;

  // Runs the queued calls, then the due timers. Pump's last step; also for a
  // front-end whose platform runs a modal loop of its own.
  void RunDue();

 private:
  // One round, waiting up to `waitMs` (-1: until something happens).
  void Pump(int32_t waitMs);
  // Milliseconds until the next timer is due; -1 when none is armed.
  [[nodiscard]] int32_t TimeToNextTimer();
  // Waits, at most `waitMs` (-1: no limit), for a call CallExpected
  // announced, on the queue rather than in WaitForEvent: X11's wake-up is a
  // message through the X server, which comes only after the server has
  // copied the last frame to the screen (up to several ms at 3840x2160).
  // True when a call came; otherwise `waitMs` is what is left of the wait.
  bool AwaitExpectedCall(int32_t& waitMs);

  const std::chrono::steady_clock::time_point FStart;
  // When the announced call is due, in steady-clock ticks; 0: none.
  std::atomic<int64_t> FCallExpectedBy{0};
};
