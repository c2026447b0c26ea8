// The event loop of the SDL2 front-end: the shared real-time loop waiting on
// SDL's event queue, woken by a user event. Every SDL input event becomes one
// TInputMessage (each motion event one ikMouseMove) and goes through InputHook
// before the windows see it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/LoopCore.h"

union SDL_Event;

class TSdlLoop : public TRealTimeLoop {
 public:
  // Initialises SDL's event and timer subsystems for the loop's lifetime.
  TSdlLoop();
  ~TSdlLoop() override;

  // Receives the SDL events that are not input (window, quit and the like).
  std::function<void(const SDL_Event&)> OnEvent;

  // The input message for an SDL event; false when it is no input event.
  static bool TranslateInput(const SDL_Event& event, TInputMessage& msg);

 protected:
  bool WaitForEvent(int32_t timeoutMs) override;
  void Wake() override;

 private:
  void HandleEvent(const SDL_Event& event);

  uint32_t FWakeEvent = 0;
};
