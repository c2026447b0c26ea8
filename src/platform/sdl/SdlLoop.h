// The event loop of the SDL2 front-end. Timers are kept here on the main
// thread and the wait for events ends at the next due time; calls from other
// threads are queued and wake the loop with a user event. Every SDL input
// event becomes one TInputMessage (each motion event one ikMouseMove) and goes
// through InputHook before the windows see it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "platform/EventLoop.h"

union SDL_Event;

class TSdlLoop : public TEventLoop {
 public:
  // Initialises SDL's event and timer subsystems for the loop's lifetime.
  TSdlLoop();
  ~TSdlLoop() override;

  uint64_t TickCount() override;
  void Sleep(uint32_t ms) override;
  [[nodiscard]] bool IsMainThread() const override;

  void Post(std::function<void()> call) override;
  void Synchronize(std::function<void()> call) override;
  void ProcessMessages(uint32_t waitMs) override;

  void Run() override;
  void Quit() override;
  [[nodiscard]] bool QuitRequested() const { return FQuit; }

  // Receives the SDL events that are not input (window, quit and the like).
  std::function<void(const SDL_Event&)> OnEvent;

  // The input message for an SDL event; false when it is no input event.
  static bool TranslateInput(const SDL_Event& event, TInputMessage& msg);

 protected:
  void TimerChanged(TTimer& timer) override;
  void TimerDestroyed(TTimer& timer) override;

 private:
  struct TSyncCall {
    bool Done = false;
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

  // Waits up to `waitMs` (-1: until something happens) for an event, then
  // handles every pending event, queued call and due timer.
  void Pump(int32_t waitMs);
  void HandleEvent(const SDL_Event& event);
  void RunQueued();
  void FireDueTimers();
  // Milliseconds until the next timer is due; -1 when none is armed.
  [[nodiscard]] int32_t TimeToNextTimer();
  void Wake();

  const std::thread::id FMainThread;
  uint32_t FWakeEvent = 0;
  std::atomic<bool> FQuit{false};

  std::mutex FMutex;
  std::condition_variable FDone;
  std::deque<TQueued> FQueue;

  std::map<TTimer*, TArmed> FTimers;  // main thread only
  uint64_t FTimerSeq = 0;
  uint64_t FTimerSeqAtFire = 0;  // timers armed from here on wait for the next round
};
