/*
 * Exercises the SDL-backed loop directly. Timers fire on the main thread until Quit ends Run.
 * ProcessMessages returns after the wait it was given without firing an interval-zero timer. Work
 * posted or synchronized from a worker runs on the main thread in submission order, and an
 * exception thrown there comes back to the worker. Small builders make SDL mouse and key events,
 * which are checked one by one through TranslateInput and also pushed onto the SDL queue to fix
 * the order in which InputHook, OnInput and OnEvent see them.
 */
#include "platform/sdl/SdlLoop.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SdlLoop, TimersRepeatOnTheMainThreadAndIntervalZeroNeverFires) {
  TSdlLoop loop;
  TTimer fast(loop), never(loop);
  fast.SetInterval(10);
  never.SetInterval(0);
  int fastFired = 0;
  int neverFired = 0;
  bool allOnMain = true;
  fast.OnTimer = [&] {
    allOnMain = allOnMain && loop.IsMainThread();
    // Quitting on the third firing means at least three 10 ms intervals have passed, hence the 30
    // ms lower bound below.
    if (++fastFired == 3) loop.Quit();
  };
  never.OnTimer = [&] { ++neverFired; };
  const uint64_t start = loop.TickCount();
  loop.Run();
  EXPECT_GE(loop.TickCount() - start, 30u);
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(fastFired, 3);
  EXPECT_EQ(neverFired, 0);
}

TEST(SdlLoop, ProcessMessagesWaitsNoLongerThanAsked) {
  TSdlLoop loop;
  TTimer t(loop);
  t.SetInterval(0);
  int fired = 0;
  t.OnTimer = [&] { ++fired; };
  const uint64_t start = loop.TickCount();
  loop.ProcessMessages(30);
  const uint64_t elapsed = loop.TickCount() - start;
  // The lower bound leaves some slack under the 30 ms asked for; the upper bound only catches a
  // wait that does not return.
  EXPECT_GE(elapsed, 25u);
  EXPECT_LT(elapsed, 1000u);
  EXPECT_EQ(fired, 0);
}

TEST(SdlLoop, SynchronizeAndPostFromAWorkerRunOnTheMainThread) {
  TSdlLoop loop;
  std::vector<int> order;  // main thread only
  bool syncOnMain = false;
  std::string error;
  std::thread worker = loop.StartWorker([&] {
    loop.Post([&] { order.push_back(1); });
    // Submitted after the Post, so the expected order 1, 2 requires posted and synchronized work
    // to run in the order it was handed over.
    loop.Synchronize([&] {
      syncOnMain = loop.IsMainThread();
      order.push_back(2);
    });
    try {
      // The exception thrown on the main thread is expected to reach this catch in the worker with
      // its message intact.
      loop.Synchronize([] { throw std::runtime_error("step failed"); });
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Quit is posted rather than called so that it runs on the main thread after the steps above.
    loop.Post([&] { loop.Quit(); });
  });
  loop.Run();
  worker.join();
  EXPECT_TRUE(syncOnMain);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(error, "step failed");
}

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event Button(uint8_t button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  // The position is fixed; only the button and the event type matter to the cases.
  e.button.x = 3;
  e.button.y = 4;
  return e;
}

SDL_Event Key(SDL_Keycode sym, uint16_t mod) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

TEST(SdlLoop, TranslatesInputOneForOne) {
  struct TCase {
    SDL_Event Event;
    bool IsInput;
    TInputKind Kind;
  };
  SDL_Event up{};
  up.type = SDL_KEYUP;
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  // Alt held or F10 gives a system key-down; a key-up still counts as input of kind ikOther, while
  // a window event is not input, so its Kind is left unchecked.
  const TCase cases[] = {
      {Motion(5, 6), true, ikMouseMove},
      {Button(SDL_BUTTON_LEFT), true, ikLButtonDown},
      {Button(SDL_BUTTON_RIGHT), true, ikRButtonDown},
      {Button(SDL_BUTTON_MIDDLE), true, ikMButtonDown},
      {Key(SDLK_a, 0), true, ikKeyDown},
      {Key(SDLK_a, KMOD_LALT), true, ikSysKeyDown},
      {Key(SDLK_F10, 0), true, ikSysKeyDown},
      {up, true, ikOther},
      {window, false, ikOther},
  };
  for (const TCase& c : cases) {
    TInputMessage msg;
    EXPECT_EQ(TSdlLoop::TranslateInput(c.Event, msg), c.IsInput) << c.Event.type;
    if (c.IsInput) {
      EXPECT_EQ(msg.Kind, c.Kind) << c.Event.type;
    }
  }
  TInputMessage msg;
  TSdlLoop::TranslateInput(Motion(5, 6), msg);
  EXPECT_EQ(msg.X, 5);
  EXPECT_EQ(msg.Y, 6);
}

TEST(SdlLoop, EveryMotionEventReachesTheHookBeforeTheWindow) {
  TSdlLoop loop;
  std::vector<std::string> seen;
  loop.InputHook = [&](const TInputMessage& m) {
    seen.push_back("hook" + std::to_string(m.Kind));
    // Returning true marks the click as handled, so OnInput never sees it; motions return false
    // and reach the window right after the hook.
    return m.Kind == ikLButtonDown;  // a click is handled here
  };
  loop.OnInput = [&](const TInputMessage& m) { seen.push_back("window" + std::to_string(m.Kind)); };
  int others = 0;
  loop.OnEvent = [&](const SDL_Event&) { ++others; };
  for (int i = 0; i < 3; ++i) {
    SDL_Event e = Motion(i, i);
    SDL_PushEvent(&e);
  }
  SDL_Event click = Button(SDL_BUTTON_LEFT);
  SDL_PushEvent(&click);
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  SDL_PushEvent(&window);
  // A zero wait drains the five queued events in push order; only the window event is not
  // translated to input, so OnEvent counts exactly one.
  loop.ProcessMessages(0);
  const std::string move = std::to_string(ikMouseMove);
  const std::string left = std::to_string(ikLButtonDown);
  const std::vector<std::string> want = {"hook" + move,   "window" + move, "hook" + move,
                                         "window" + move, "hook" + move,   "window" + move,
                                         "hook" + left};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(others, 1);
}

}  // namespace
