// The main thread's event loop, as each front-end provides it: timers, calls
// run on the main thread, the application-wide input hook and quitting.
#pragma once

#include <cstdint>
#include <functional>

// Input as the saver's windows see it, one message per platform event.
enum TInputKind {
  ikKeyDown,
  ikSysKeyDown,
  ikMouseMove,
  ikLButtonDown,
  ikRButtonDown,
  ikMButtonDown,
  ikStartSaver,  // the system asks to start a screen saver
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
  virtual ~TEventLoop() = default;

  // Milliseconds since an arbitrary start, on this loop's clock (a virtual
  // clock in headless runs). Callable from any thread.
  virtual uint64_t TickCount() = 0;
  // Sleeps the calling (worker) thread on this loop's clock.
  virtual void Sleep(uint32_t ms) = 0;
  [[nodiscard]] virtual bool IsMainThread() const = 0;

  // Queues `call` to run on the main thread; callable from any thread.
  virtual void Post(std::function<void()> call) = 0;
  // Runs `call` on the main thread and waits for it; called from a worker.
  // On the main thread it simply runs `call`.
  virtual void Synchronize(std::function<void()> call) = 0;

  // Dispatches events, timers and posted calls until Quit.
  virtual void Run() = 0;
  virtual void Quit() = 0;

  // Sees every input message before it is dispatched; returns true when it
  // handled the message (which then goes no further).
  std::function<bool(const TInputMessage&)> InputHook;

 protected:
  friend class TTimer;
  virtual void TimerChanged(TTimer& timer) = 0;  // interval or enabled changed
  virtual void TimerDestroyed(TTimer& timer) = 0;
};

// The loop of this process, installed by the front-end at start-up.
TEventLoop& Application();
void SetApplication(TEventLoop* loop);

// A timer on the main thread's loop: fires OnTimer every Interval ms while
// Enabled; an interval of 0 never fires.
class TTimer {
 public:
  explicit TTimer(TEventLoop& loop = Application()) : FLoop(loop) {}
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

  std::function<void()> OnTimer;

 private:
  TEventLoop& FLoop;
  uint32_t FInterval = 1000;
  bool FEnabled = true;
};
