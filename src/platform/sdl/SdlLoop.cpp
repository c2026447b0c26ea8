/*
 * Sets up SDL's event and timer subsystems for the loop's lifetime and registers one event type
 * for wake-ups. WaitForEvent takes at most one event and hands it to HandleEvent. HandleEvent
 * drops wake-ups, turns keyboard and mouse events into input messages for DispatchInput, and
 * passes all other events to OnEvent.
 */
#include "platform/sdl/SdlLoop.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

TSdlLoop::TSdlLoop() {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(std::string("SDL events: ") + SDL_GetError());
  FWakeEvent = SDL_RegisterEvents(1);
}

TSdlLoop::~TSdlLoop() {
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

void TSdlLoop::Wake() {
  SDL_Event wake{};
  wake.type = FWakeEvent;
  SDL_PushEvent(&wake);
}

// A negative timeout waits with no limit, zero only polls, and a positive one waits that many
// milliseconds at most. False means no event came in that time, or SDL failed.
bool TSdlLoop::WaitForEvent(int32_t timeoutMs) {
  SDL_Event event;
  const int got = timeoutMs < 0    ? SDL_WaitEvent(&event)
                  : timeoutMs == 0 ? SDL_PollEvent(&event)
                                   : SDL_WaitEventTimeout(&event, timeoutMs);
  if (got != 1) return false;
  HandleEvent(event);
  return true;
}

bool TSdlLoop::TranslateInput(const SDL_Event& event, TInputMessage& msg) {
  switch (event.type) {
    case SDL_KEYDOWN:
      // Alt combinations and F10 are the system keys of a Windows desktop.
      msg.Kind = (event.key.keysym.mod & KMOD_ALT) || event.key.keysym.sym == SDLK_F10
                     ? ikSysKeyDown
                     : ikKeyDown;
      msg.Key = event.key.keysym.sym;
      return true;
    case SDL_MOUSEMOTION:
      // Only motion resets the whole message; key-down sets just Kind and Key.
      msg = {ikMouseMove, event.motion.x, event.motion.y, 0};
      return true;
    case SDL_MOUSEBUTTONDOWN:
      msg.X = event.button.x;
      msg.Y = event.button.y;
      // Other buttons, such as X1, become ikOther.
      msg.Kind = event.button.button == SDL_BUTTON_LEFT     ? ikLButtonDown
                 : event.button.button == SDL_BUTTON_RIGHT  ? ikRButtonDown
                 : event.button.button == SDL_BUTTON_MIDDLE ? ikMButtonDown
                                                            : ikOther;
      return true;
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
      msg.Kind = ikOther;
      return true;
    default:
      // Not input: HandleEvent passes it on to OnEvent.
      return false;
  }
}

void TSdlLoop::HandleEvent(const SDL_Event& event) {
  if (event.type == FWakeEvent) return;  // the queued calls run after every event
  TInputMessage msg;
  if (TranslateInput(event, msg)) {
    DispatchInput(msg);
  } else if (OnEvent) {
    OnEvent(event);
  }
}
