/*
 * Tests the headless event loop, whose clock moves only when the test advances it, pumps or
 * sleeps, so timers, posted calls and worker threads run in a fixed, repeatable order. Timers are
 * armed on the loop, and handlers log the loop's tick count so each test can compare a whole log
 * against the exact sequence it expects. Workers started through the loop sleep on the same
 * virtual clock and hand calls to the main thread with Synchronize or Post.
 */
#include "platform/headless/HeadlessLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One logged event: a label and the tick it happened at; equality and printing let EXPECT_EQ
// compare whole logs and show them on failure.
struct TEvent {
  std::string What;
  uint64_t At;
  friend bool operator==(const TEvent&, const TEvent&) = default;
};

std::ostream& operator<<(std::ostream& os, const TEvent& e) {
  return os << e.What << "@" << e.At;
}

// Ties at the same tick go by when each timer was last armed, not by which timer was made or given
// its interval first.
TEST(HeadlessLoop, TimersFireInDueOrderThenArmOrder) {
  THeadlessLoop loop;
  std::vector<TEvent> log;
  TTimer a(loop), b(loop);
  a.SetInterval(30);
  b.SetInterval(50);
  a.OnTimer = [&] { log.push_back({"a", loop.TickCount()}); };
  b.OnTimer = [&] { log.push_back({"b", loop.TickCount()}); };
  loop.Advance(150);
  // At 150 both are due: b was armed at 100, before a was armed at 120.
  const std::vector<TEvent> want = {{"a", 30},  {"b", 50},  {"a", 60},  {"a", 90},
                                    {"b", 100}, {"a", 120}, {"b", 150}, {"a", 150}};
  EXPECT_EQ(log, want);
  EXPECT_EQ(loop.TickCount(), 150u);
}

TEST(HeadlessLoop, IntervalZeroAndDisabledTimersNeverFire) {
  THeadlessLoop loop;
  int fired = 0;
  TTimer zero(loop), off(loop);
  zero.SetInterval(0);
  off.SetInterval(10);
  off.SetEnabled(false);
  // The chained assignment gives both timers the same counting handler, so any firing of either
  // shows up.
  zero.OnTimer = off.OnTimer = [&] { ++fired; };
  loop.Advance(100000);
  EXPECT_EQ(fired, 0);
  // Neither the interval-zero timer nor the disabled one is counted as active after the long
  // advance.
  EXPECT_EQ(loop.ActiveTimerCount(), 0);
  // Enabling with interval 0 still arms nothing.
  zero.SetEnabled(false);
  zero.SetEnabled(true);
  loop.Advance(100000);
  EXPECT_EQ(fired, 0);
}

TEST(HeadlessLoop, EnablingOrChangingTheIntervalRestartsTheCount) {
  THeadlessLoop loop;
  std::vector<uint64_t> at;
  TTimer t(loop);
  t.SetInterval(100);
  t.OnTimer = [&] { at.push_back(loop.TickCount()); };
  // After 70 ticks the timer is disabled short of its first firing; re-enabling counts from zero
  // again rather than resuming.
  loop.Advance(70);
  t.SetEnabled(false);
  loop.Advance(10);
  t.SetEnabled(true);  // at 80: next at 180
  loop.Advance(120);   // to 200
  t.SetInterval(40);   // at 200: next at 240
  loop.Advance(40);
  EXPECT_EQ(at, (std::vector<uint64_t>{180, 240}));
}

TEST(HeadlessLoop, HandlerMayRetuneDisableOrDestroyItsTimer) {
  THeadlessLoop loop;
  std::vector<uint64_t> at;
  TTimer retune(loop);
  retune.SetInterval(100);
  retune.OnTimer = [&] {
    at.push_back(loop.TickCount());
    retune.SetEnabled(false);
    retune.SetInterval(5);  // disabled: stays quiet until enabled again
  };
  // Held in a unique_ptr so its handler can destroy the very timer that is firing; it must fire
  // once and the loop must carry on to 1000.
  auto doomed = std::make_unique<TTimer>(loop);
  doomed->SetInterval(10);
  int doomedFired = 0;
  doomed->OnTimer = [&] {
    ++doomedFired;
    doomed.reset();
  };
  loop.Advance(1000);
  EXPECT_EQ(at, (std::vector<uint64_t>{100}));
  EXPECT_EQ(doomedFired, 1);
  retune.SetEnabled(true);
  loop.Advance(5);
  // Enabled at tick 1000 with the interval of 5 set while disabled, so it fires at 1005.
  EXPECT_EQ(at, (std::vector<uint64_t>{100, 1005}));
}

// A worker that paces "frames" as the animation driver does: take the time,
// have the main thread run a step, sleep the rest of the period.
std::vector<TEvent> RunPacedWorker(uint32_t period, int frames, uint32_t timerInterval) {
  THeadlessLoop loop;
  std::vector<TEvent> log;  // main thread only
  TTimer timer(loop);
  timer.SetInterval(timerInterval);
  timer.OnTimer = [&] { log.push_back({"timer", loop.TickCount()}); };
  std::thread worker = loop.StartWorker([&] {
    for (int i = 0; i < frames; ++i) {
      const uint64_t t0 = loop.TickCount();
      loop.Synchronize([&] { log.push_back({"frame", loop.TickCount()}); });
      // The frame's synchronized step runs when the worker hands it over, so every frame sleeps
      // the whole period and frames land at 0, 30, 60 and 90.
      const uint64_t elapsed = loop.TickCount() - t0;
      if (elapsed < period) loop.Sleep(period - static_cast<uint32_t>(elapsed));
    }
    loop.Post([&] { log.push_back({"done", loop.TickCount()}); });
  });
  // Ten ticks past the last period let the final sleep end at 120 and the posted "done" run; with
  // period 30 and 4 frames that is 130 ticks.
  loop.Advance(period * frames + 10);
  worker.join();
  return log;
}

TEST(HeadlessLoop, WorkerSleepsOnTheVirtualClockAndWakesBeforeTimersDueAtTheSameTime) {
  // The frame at 60 comes before the timer due at 60, and the "done" posted at 120 comes before
  // the timer due at 120.
  const std::vector<TEvent> log = RunPacedWorker(30, 4, 60);
  const std::vector<TEvent> want = {{"frame", 0},  {"frame", 30}, {"frame", 60}, {"timer", 60},
                                    {"frame", 90}, {"done", 120}, {"timer", 120}};
  EXPECT_EQ(log, want);
}

TEST(HeadlessLoop, RunsAreRepeatable) {
  const std::vector<TEvent> first = RunPacedWorker(7, 200, 13);
  // Real threads run these workers, yet six runs with the same inputs must give identical logs.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(RunPacedWorker(7, 200, 13), first);
}

TEST(HeadlessLoop, SynchronizeRunsOnTheMainThreadAndWaitsForIt) {
  THeadlessLoop loop;
  std::atomic<int> stage{0};
  bool ranOnMain = false;
  std::thread worker = loop.StartWorker([&] {
    stage = 1;
    loop.Synchronize([&] { ranOnMain = loop.IsMainThread(); });
    stage = 2;
  });
  // The worker counts as running until it blocks, so Settle returns only once
  // the call is queued; it then runs it and waits for the worker to end.
  loop.Settle();
  worker.join();
  EXPECT_TRUE(ranOnMain);
  EXPECT_EQ(stage.load(), 2);
  // Settle ran the queued call without moving the clock.
  EXPECT_EQ(loop.TickCount(), 0u);
}

TEST(HeadlessLoop, SynchronizeHandsAnErrorBackToTheWorker) {
  THeadlessLoop loop;
  std::string caught;
  std::thread worker = loop.StartWorker([&] {
    try {
      // The exception thrown on the main thread comes out of Synchronize in the worker.
      loop.Synchronize([] { throw std::runtime_error("frame failed"); });
    } catch (const std::exception& e) {
      caught = e.what();
    }
  });
  loop.Settle();
  worker.join();
  EXPECT_EQ(caught, "frame failed");
}

TEST(HeadlessLoop, SynchronizeFromAPlainThreadWaitsForTheMainThread) {
  THeadlessLoop loop;
  std::atomic<bool> returned{false};
  std::thread plain([&] {
    loop.Synchronize([] {});
    returned = true;
  });
  // Nothing runs the call until the main thread pumps.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  while (!returned.load()) loop.ProcessMessages(0);
  plain.join();
}

TEST(HeadlessLoop, PostedCallsRunInOrderBeforeTimeMoves) {
  THeadlessLoop loop;
  std::vector<TEvent> log;
  TTimer t(loop);
  t.SetInterval(1);
  t.OnTimer = [&] {
    log.push_back({"timer", loop.TickCount()});
    t.SetEnabled(false);
  };
  loop.Post([&] { log.push_back({"first", loop.TickCount()}); });
  loop.Post([&] {
    log.push_back({"second", loop.TickCount()});
    loop.Post([&] { log.push_back({"nested", loop.TickCount()}); });
  });
  loop.Advance(5);
  // The call posted during pumping still runs at tick 0 with the others, before the timer due at
  // 1.
  const std::vector<TEvent> want = {{"first", 0}, {"second", 0}, {"nested", 0}, {"timer", 1}};
  EXPECT_EQ(log, want);
}

TEST(HeadlessLoop, ProcessMessagesWaitsAtMostTheGivenTime) {
  THeadlessLoop loop;
  TTimer t(loop);
  t.SetInterval(25);
  int fired = 0;
  t.OnTimer = [&] { ++fired; };
  loop.ProcessMessages(10);  // nothing due: the clock moves 10
  EXPECT_EQ(loop.TickCount(), 10u);
  EXPECT_EQ(fired, 0);
  loop.ProcessMessages(100);  // returns with the timer at 25
  EXPECT_EQ(loop.TickCount(), 25u);
  EXPECT_EQ(fired, 1);
  loop.ProcessMessages(0);  // nothing due now
  EXPECT_EQ(loop.TickCount(), 25u);
  EXPECT_EQ(fired, 1);
}

TEST(HeadlessLoop, RunEndsOnQuitOrWhenNothingCanHappen) {
  THeadlessLoop loop;
  TTimer t(loop);
  t.SetInterval(100);
  int fired = 0;
  t.OnTimer = [&] {
    // Quitting from the third firing ends Run at tick 300.
    if (++fired == 3) loop.Quit();
  };
  loop.Run();
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(loop.TickCount(), 300u);

  THeadlessLoop idle;
  // With no timers, calls or workers, Run returns at once and the clock stays at 0.
  idle.Run();
  EXPECT_EQ(idle.TickCount(), 0u);
}

TEST(HeadlessLoop, MainThreadSleepDelaysDueEvents) {
  THeadlessLoop loop;
  TTimer t(loop);
  t.SetInterval(10);
  std::vector<uint64_t> at;
  t.OnTimer = [&] { at.push_back(loop.TickCount()); };
  // A main-thread sleep moves the clock 25 ticks without handling the timer's firings at 10 and
  // 20.
  loop.Sleep(25);
  loop.Advance(0);
  // Handled late, once; counting restarts from then.
  EXPECT_EQ(at, (std::vector<uint64_t>{25}));
  loop.Advance(10);
  EXPECT_EQ(at, (std::vector<uint64_t>{25, 35}));
}

TEST(HeadlessLoop, DestructionLetsAStillSleepingWorkerEnd) {
  std::thread worker;
  std::atomic<bool> woke{false};
  {
    THeadlessLoop loop;
    worker = loop.StartWorker([&] {
      loop.Sleep(1'000'000);
      woke = true;
    });
    loop.Advance(10);
    EXPECT_FALSE(woke.load());
  }
  // The worker was still asleep after ten ticks; this join returns only because destroying the
  // loop let the sleep end.
  worker.join();
  EXPECT_TRUE(woke.load());
}

TEST(HeadlessLoop, InputGoesThroughTheHookFirst) {
  THeadlessLoop loop;
  std::vector<TInputKind> dispatched;
  // A hook that returns true swallows the message, so only the move and the key press reach
  // OnInput, in the order injected.
  loop.InputHook = [](const TInputMessage& m) { return m.Kind == ikLButtonDown; };
  loop.OnInput = [&](const TInputMessage& m) { dispatched.push_back(m.Kind); };
  loop.Inject({ikMouseMove, 1, 2, 0});
  loop.Inject({ikLButtonDown, 1, 2, 0});
  loop.Inject({ikKeyDown, 0, 0, 65});
  EXPECT_EQ(dispatched, (std::vector<TInputKind>{ikMouseMove, ikKeyDown}));
}

}  // namespace
