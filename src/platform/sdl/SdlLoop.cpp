#include "platform/sdl/SdlLoop.h"

#include <SDL.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <limits>
#include <stdexcept>
#include <string>

TSdlLoop::TSdlLoop() : FMainThread(std::this_thread::get_id()) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    throw std::runtime_error(std::string("SDL events: ") + SDL_GetError());
  FWakeEvent = SDL_RegisterEvents(1);
}

TSdlLoop::~TSdlLoop() {
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER);
}

uint64_t TSdlLoop::TickCount() {
  return SDL_GetTicks64();
}

void TSdlLoop::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TSdlLoop::IsMainThread() const {
  return std::this_thread::get_id() == FMainThread;
}

void TSdlLoop::Wake() {
  SDL_Event wake{};
  wake.type = FWakeEvent;
  SDL_PushEvent(&wake);
}

void TSdlLoop::Post(std::function<void()> call) {
  {
    std::lock_guard lock(FMutex);
    FQueue.push_back({std::move(call), nullptr});
  }
  Wake();
}

void TSdlLoop::Synchronize(std::function<void()> call) {
  if (IsMainThread()) {
    call();
    return;
  }
  TSyncCall sync;
  {
    std::lock_guard lock(FMutex);
    FQueue.push_back({std::move(call), &sync});
  }
  Wake();
  {
    std::unique_lock lock(FMutex);
    FDone.wait(lock, [&] { return sync.Done; });
  }
  if (sync.Error) std::rethrow_exception(sync.Error);
}

void TSdlLoop::RunQueued() {
  for (;;) {
    TQueued q;
    {
      std::lock_guard lock(FMutex);
      if (FQueue.empty()) return;
      q = std::move(FQueue.front());
      FQueue.pop_front();
    }
    std::exception_ptr error = RunQueuedCall(q.Call);
    if (!q.Sync) {
      if (error) std::rethrow_exception(error);
      continue;
    }
    std::lock_guard lock(FMutex);
    q.Sync->Error = std::move(error);
    q.Sync->Done = true;  // the waiting thread may free the record from here on
    FDone.notify_all();
  }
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
      msg = {ikMouseMove, event.motion.x, event.motion.y, 0};
      return true;
    case SDL_MOUSEBUTTONDOWN:
      msg.X = event.button.x;
      msg.Y = event.button.y;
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
      return false;
  }
}

void TSdlLoop::HandleEvent(const SDL_Event& event) {
  if (event.type == FWakeEvent) return;  // the queue runs after every batch
  TInputMessage msg;
  if (TranslateInput(event, msg)) {
    DispatchInput(msg);
  } else if (OnEvent) {
    OnEvent(event);
  }
}

int32_t TSdlLoop::TimeToNextTimer() {
  if (FTimers.empty()) return -1;
  uint64_t next = std::numeric_limits<uint64_t>::max();
  for (const auto& [timer, armed] : FTimers) next = std::min(next, armed.Due);
  const uint64_t now = TickCount();
  if (next <= now) return 0;
  return static_cast<int32_t>(std::min<uint64_t>(next - now, std::numeric_limits<int32_t>::max()));
}

void TSdlLoop::FireDueTimers() {
  // Each timer due now fires once, earliest first; a slow handler makes the
  // others late, never doubles them.
  const uint64_t now = TickCount();
  for (;;) {
    TTimer* timer = nullptr;
    TArmed due;
    for (const auto& [t, armed] : FTimers) {
      if (armed.Due > now || armed.Seq >= FTimerSeqAtFire) continue;
      if (!timer || armed.Due < due.Due || (armed.Due == due.Due && armed.Seq < due.Seq)) {
        timer = t;
        due = armed;
      }
    }
    if (!timer) return;
    FTimers[timer] = {TickCount() + timer->Interval(), FTimerSeq++};
    const std::function<void()> handler = timer->OnTimer;  // may destroy the timer
    if (handler) handler();
  }
}

void TSdlLoop::Pump(int32_t waitMs) {
  const int32_t toTimer = TimeToNextTimer();
  if (toTimer >= 0 && (waitMs < 0 || toTimer < waitMs)) waitMs = toTimer;
  SDL_Event event;
  bool got = waitMs < 0 ? SDL_WaitEvent(&event) == 1 : SDL_WaitEventTimeout(&event, waitMs) == 1;
  while (got) {
    HandleEvent(event);
    RunQueued();
    got = SDL_PollEvent(&event) == 1;
  }
  RunQueued();
  FTimerSeqAtFire = FTimerSeq;
  FireDueTimers();
}

void TSdlLoop::ProcessMessages(uint32_t waitMs) {
  assert(IsMainThread());
  Pump(static_cast<int32_t>(std::min<uint32_t>(waitMs, std::numeric_limits<int32_t>::max())));
}

void TSdlLoop::Run() {
  assert(IsMainThread());
  while (!FQuit) Pump(-1);
}

void TSdlLoop::Quit() {
  FQuit = true;
  Wake();
}

void TSdlLoop::TimerChanged(TTimer& timer) {
  assert(IsMainThread());
  if (timer.Active()) {
    FTimers[&timer] = {TickCount() + timer.Interval(), FTimerSeq++};
  } else {
    FTimers.erase(&timer);
  }
}

void TSdlLoop::TimerDestroyed(TTimer& timer) {
  FTimers.erase(&timer);
}
