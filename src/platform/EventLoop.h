// The main thread's event loop as the core sees it: timers, calls run on the
// main thread, worker threads, the application-wide input hook and quitting.
// The parts every front-end shares (call queue, timer table, workers) are
// written once in LoopCore.h; a front-end adds how its thread waits and wakes.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

// Input as the saver's windows see it, one message per platform event.
enum TInputKind {
  ikKeyDown,
  ikSysKeyDown,
  ikMouseMove,
  ikLButtonDown,
  ikRButtonDown,
  ikMButtonDown,
  ikStartSaver,  // the system asks to start a screen saver
  ikDeactivate,  // another program's window took the front (or ours never got it)
  ikOther,
};

struct TInputMessage {
  TInputKind Kind = ikOther;
  int X = 0;
  int Y = 0;
  int Key = 0;
};

class TTimer;

class TEventLoop {
 public:
  TEventLoop() = default;
  TEventLoop(const TEventLoop&) = delete;
  TEventLoop& operator=(const TEventLoop&) = delete;
  virtual ~TEventLoop() = default;

  // Milliseconds since an arbitrary start, on this loop's clock (a virtual
  // clock in headless runs). Callable from any thread.
  virtual uint64_t TickCount() = 0;
  // Sleeps the calling thread on this loop's clock.
  virtual void Sleep(uint32_t ms) = 0;
  [[nodiscard]] virtual bool IsMainThread() const = 0;

  // Queues `call` to run on the main thread; callable from any thread.
  virtual void Post(std::function<void()> call) = 0;
  // Runs `call` on the main thread and waits for it; called from a worker.
  // An exception thrown by `call` is rethrown here, on the caller's thread.
  // On the main thread it simply runs `call`.
  virtual void Synchronize(std::function<void()> call) = 0;
  // Main thread: a worker will queue a call within about `ms` from now (an
  // animation's next frame step). A loop whose platform wakes slowly may
  // wait for that call on its own queue instead of the platform's.
  virtual void CallExpected(uint32_t /*ms*/) {}

  // Main thread only: runs what is pending (input, due timers, posted and
  // synchronized calls), waiting up to `waitMs` on the loop's clock for
  // something to happen when nothing is pending. For code that waits for a
  // worker while the worker still needs the main thread.
  virtual void ProcessMessages(uint32_t waitMs) = 0;

  // Dispatches events, timers and posted calls until Quit.
  virtual void Run() = 0;
  virtual void Quit() = 0;

  // Starts `body` on a new thread that the loop knows as a worker. A headless
  // loop's virtual clock stands still while such a worker runs and moves on
  // only when every worker waits in Sleep or Synchronize or has ended, which
  // keeps headless runs repeatable. The caller joins or detaches the thread.
  virtual std::thread StartWorker(std::function<void()> body) = 0;

  // Sees every input message before it is dispatched; returns true when it
  // handled the message (which then goes no further).
  std::function<bool(const TInputMessage&)> InputHook;
  // Receives the input that the hook left unhandled (the front-end's window).
  std::function<void(const TInputMessage&)> OnInput;

  // Passes `msg` through InputHook, then to OnInput unless the hook handled
  // it. Returns true when the hook handled it.
  bool DispatchInput(const TInputMessage& msg);

 protected:
  friend class TTimer;
  virtual void TimerChanged(TTimer& timer) = 0;  // interval or enabled changed
  virtual void TimerDestroyed(TTimer& timer) = 0;
};

// A timer on the main thread's loop: fires OnTimer every Interval ms while
// Enabled; an interval of 0 never fires. Setting Interval or Enabled to a new
// value restarts the count from that moment. Main thread only.
class TTimer {
 public:
  explicit TTimer(TEventLoop& loop) : FLoop(loop) { FLoop.TimerChanged(*this); }
  ~TTimer() { FLoop.TimerDestroyed(*this); }
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  [[nodiscard]] uint32_t Interval() const { return FInterval; }
  [[nodiscard]] bool Enabled() const { return FEnabled; }
  void SetInterval(uint32_t ms) {
    if (ms == FInterval) return;
    FInterval = ms;
    FLoop.TimerChanged(*this);
  }
  void SetEnabled(bool on) {
    if (on == FEnabled) return;
    FEnabled = on;
    FLoop.TimerChanged(*this);
  }
  // Whether the loop should count this timer at all.
  [[nodiscard]] bool Active() const { return FEnabled && FInterval != 0; }

  std::function<void()> OnTimer;

 private:
  TEventLoop& FLoop;
  uint32_t FInterval = 1000;
  bool FEnabled = true;
};
