// What every event loop promises, whatever its clock: the call queue, the
// timers and the workers behave the same on the headless loop, on a real-time
// loop and on each platform's loop. Include this in one file of a test
// executable and instantiate TLoopContract there with the loops it can make.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/LoopCore.h"

struct TLoopKind {
  const char* Name;
  std::function<std::unique_ptr<TEventLoop>()> Make;
  // How late, on the loop's clock, a timer may fire: 0 on a virtual clock; on
  // a real one a busy machine's scheduling delay.
  uint64_t Slack;
};

// A real-time loop with no platform events at all: the smallest front-end,
// waiting on a condition variable that Wake signals.
class TBareLoop final : public TRealTimeLoop {
 protected:
  bool WaitForEvent(int32_t timeoutMs) override {
    std::unique_lock lock(FLock);
    const auto woken = [&] { return FWoken; };
    if (timeoutMs < 0) {
      FSignal.wait(lock, woken);
    } else {
      FSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
    }
    const bool got = FWoken;
    FWoken = false;
    return got;
  }
  void Wake() override {
    {
      std::lock_guard lock(FLock);
      FWoken = true;
    }
    FSignal.notify_one();
  }

 private:
  std::mutex FLock;
  std::condition_variable FSignal;
  bool FWoken = false;
};

class TLoopContract : public ::testing::TestWithParam<TLoopKind> {
 protected:
  std::unique_ptr<TEventLoop> FLoop = GetParam().Make();
  TEventLoop& Loop = *FLoop;
};

inline void PrintTo(const TLoopKind& kind, std::ostream* os) {
  *os << kind.Name;
}

inline std::string LoopKindName(const ::testing::TestParamInfo<TLoopKind>& info) {
  return info.param.Name;
}

TEST_P(TLoopContract, PostedCallsRunInOrderOnTheMainThreadBeforeTimers) {
  std::vector<std::string> log;
  bool allOnMain = true;
  const auto note = [&](const char* what) {
    allOnMain = allOnMain && Loop.IsMainThread();
    log.push_back(what);
  };
  TTimer timer(Loop);
  timer.SetInterval(1);
  timer.OnTimer = [&] {
    note("timer");
    Loop.Quit();
  };
  Loop.Post([&] { note("first"); });
  Loop.Post([&] {
    note("second");
    Loop.Post([&] { note("nested"); });
  });
  Loop.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "nested", "timer"}));
  EXPECT_TRUE(allOnMain);
}

TEST_P(TLoopContract, TimersRepeatAfterTheirIntervalAndIdleTimersNeverFire) {
  TTimer repeat(Loop), zero(Loop), off(Loop);
  repeat.SetInterval(10);
  zero.SetInterval(0);
  off.SetInterval(5);
  off.SetEnabled(false);
  std::vector<uint64_t> at;
  int stray = 0;
  repeat.OnTimer = [&] {
    at.push_back(Loop.TickCount());
    if (at.size() == 3) Loop.Quit();
  };
  zero.OnTimer = off.OnTimer = [&] { ++stray; };
  const uint64_t start = Loop.TickCount();
  Loop.Run();
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 0; i < at.size(); ++i) {
    EXPECT_GE(at[i], start + 10 * (i + 1)) << i;
    EXPECT_LE(at[i], start + 10 * (i + 1) + GetParam().Slack) << i;
  }
  EXPECT_EQ(stray, 0);
}

TEST_P(TLoopContract, AHandlerMayDestroyOrRetuneItsOwnTimer) {
  auto doomed = std::make_unique<TTimer>(Loop);
  doomed->SetInterval(5);
  int doomedFired = 0;
  doomed->OnTimer = [&] {
    ++doomedFired;
    doomed.reset();
  };
  TTimer retune(Loop);
  retune.SetInterval(5);
  int retuneFired = 0;
  retune.OnTimer = [&] {
    ++retuneFired;
    retune.SetEnabled(false);
    retune.SetInterval(1);  // still disabled: stays quiet
  };
  TTimer end(Loop);
  end.SetInterval(60);
  end.OnTimer = [&] { Loop.Quit(); };
  Loop.Run();
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(doomedFired, 1);
  EXPECT_EQ(retuneFired, 1);
}

TEST_P(TLoopContract, EnablingOrANewIntervalRestartsTheCount) {
  struct TCase {
    const char* Name;
    std::function<void(TTimer&)> Before;   // at the start
    std::function<void(TTimer&)> Restart;  // once the loop has run a while
    uint64_t Interval;                     // the interval counted from the restart
  };
  const TCase cases[] = {
      {"enabled again", [](TTimer& t) { t.SetEnabled(false); },
       [](TTimer& t) { t.SetEnabled(true); }, 100},
      {"new interval", [](TTimer&) {}, [](TTimer& t) { t.SetInterval(120); }, 120},
  };
  for (const TCase& c : cases) {
    auto loop = GetParam().Make();
    TTimer t(*loop);
    t.SetInterval(100);
    std::vector<uint64_t> firedAt;
    t.OnTimer = [&] {
      firedAt.push_back(loop->TickCount());
      loop->Quit();
    };
    c.Before(t);
    loop->ProcessMessages(20);
    const uint64_t restartedAt = loop->TickCount();
    c.Restart(t);
    loop->Run();
    ASSERT_EQ(firedAt.size(), 1u) << c.Name;
    EXPECT_GE(firedAt[0], restartedAt + c.Interval) << c.Name;
    EXPECT_LE(firedAt[0], restartedAt + c.Interval + GetParam().Slack) << c.Name;
  }
}

TEST_P(TLoopContract, SynchronizeFromAWorkerRunsOnTheMainThreadWaitsAndHandsBackErrors) {
  std::vector<int> order;  // main thread only
  bool syncOnMain = false;
  bool sawTheCallsEffect = false;
  std::string error;
  std::thread worker = Loop.StartWorker([&] {
    Loop.Post([&] { order.push_back(1); });
    int value = 0;
    Loop.Synchronize([&] {
      syncOnMain = Loop.IsMainThread();
      order.push_back(2);
      value = 42;
    });
    sawTheCallsEffect = value == 42;
    try {
      Loop.Synchronize([] { throw std::runtime_error("step failed"); });
    } catch (const std::exception& e) {
      error = e.what();
    }
    Loop.Post([&] { Loop.Quit(); });
  });
  Loop.Run();
  worker.join();
  EXPECT_TRUE(syncOnMain);
  EXPECT_TRUE(sawTheCallsEffect);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(error, "step failed");
}

TEST_P(TLoopContract, SynchronizeFromAPlainThreadWaitsUntilTheMainThreadPumps) {
  std::atomic<bool> returned{false};
  bool ranOnMain = false;
  std::thread plain([&] {
    Loop.Synchronize([&] { ranOnMain = Loop.IsMainThread(); });
    returned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(returned.load());
  while (!returned.load()) Loop.ProcessMessages(1);
  plain.join();
  EXPECT_TRUE(ranOnMain);
}

TEST_P(TLoopContract, ErrorsOfCallsOnTheMainThreadReachTheCaller) {
  // Synchronize on the main thread runs the call at once.
  bool ran = false;
  Loop.Synchronize([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_THROW(Loop.Synchronize([] { throw std::runtime_error("at once"); }), std::runtime_error);
  // A posted call's error comes out of the pump; the calls after it wait for
  // the next one.
  std::vector<std::string> log;
  Loop.Post([] { throw std::runtime_error("posted"); });
  Loop.Post([&] { log.push_back("later"); });
  EXPECT_THROW(Loop.ProcessMessages(0), std::runtime_error);
  EXPECT_TRUE(log.empty());
  Loop.ProcessMessages(0);
  EXPECT_EQ(log, (std::vector<std::string>{"later"}));
}

TEST_P(TLoopContract, AWorkerSleepsOnTheLoopsClock) {
  uint64_t slept = 0;
  std::thread worker = Loop.StartWorker([&] {
    const uint64_t t0 = Loop.TickCount();
    Loop.Sleep(20);
    slept = Loop.TickCount() - t0;
    Loop.Post([&] { Loop.Quit(); });
  });
  Loop.Run();
  worker.join();
  EXPECT_GE(slept, 20u);
  EXPECT_LE(slept, 20u + GetParam().Slack);
}
