// The event loop of the Win32 front-end: the shared real-time loop waiting on
// the main thread's message queue, woken by a message to a message-only
// window of its own. Every queued input message becomes one TInputMessage and
// goes through InputHook before it is dispatched to its window; a message the
// hook handled is not dispatched.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "platform/LoopCore.h"

// A 1 ms system timer while it lives. From Windows 10 2004 on, a process that
// does not ask waits in steps of 15.6 ms, and each frame's wait for the next
// timer overshoots by up to that much: the show's transitions ran about half
// again as long.
class TFineTimerResolution {
 public:
  TFineTimerResolution();
  ~TFineTimerResolution();
  TFineTimerResolution(const TFineTimerResolution&) = delete;
  TFineTimerResolution& operator=(const TFineTimerResolution&) = delete;

 private:
  bool FRaised;
};

class TWin32Loop : public TRealTimeLoop {
 public:
  // Makes the wake window; throws std::runtime_error when it cannot.
  TWin32Loop();
  ~TWin32Loop() override;

  // The input message for a queued window message; false when the message
  // is no input (painting, timers and the like go straight to their window).
  static bool TranslateInput(UINT message, WPARAM wParam, LPARAM lParam, TInputMessage& input);

 protected:
  bool WaitForEvent(int32_t timeoutMs) override;
  void Wake() override;

 private:
  // Takes one queued message and handles it; false when the queue is empty.
  bool TakeMessage();
  static LRESULT CALLBACK WakeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND FWakeWindow = nullptr;
  // A wake message is on its way; further wakes need none of their own.
  std::atomic<bool> FWakePending{false};
  // A modal loop of the system (a dialog, a window being moved) dispatched
  // the wake message; the next wait must not block. Main thread only.
  bool FWokenAside = false;
};
