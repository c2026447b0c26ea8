// A worker's announced call reaches the main thread even when the platform's
// own wake-up is slow (X11's goes through the X server, behind its copy of
// the last frame), and an announcement keeps the platform's events waiting
// only a short while.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "platform/LoopCore.h"

namespace {

using namespace std::chrono;

// A platform whose wake-up never arrives: only its own events (Inject) or the
// end of the timeout end a wait.
class TDeafLoop final : public TRealTimeLoop {
 public:
  void Inject() {
    {
      std::lock_guard lock(FLock);
      FEvent = true;
    }
    FSignal.notify_one();
  }
  int Events = 0;

 protected:
  bool WaitForEvent(int32_t timeoutMs) override {
    std::unique_lock lock(FLock);
    const auto got = [&] { return FEvent; };
    if (timeoutMs < 0)
      FSignal.wait(lock, got);
    else
      FSignal.wait_for(lock, milliseconds(timeoutMs), got);
    if (!FEvent) return false;
    FEvent = false;
    ++Events;
    return true;
  }
  void Wake() override {}

 private:
  std::mutex FLock;
  std::condition_variable FSignal;
  bool FEvent = false;
};

struct TExpectedCallCase {
  const char* Name;
  int AnnounceMs;      // -1: no announcement
  int CallAfterMs;     // when the worker queues its call; -1: it never does
  bool PlatformEvent;  // an input event is pending on the platform
  bool CallRuns;       // within the wait below
};

void PrintTo(const TExpectedCallCase& c, std::ostream* os) {
  *os << c.Name;
}

// A wait long enough that only a missed call or a stuck wait uses it up.
constexpr int WaitMs = 2000;
// Well under WaitMs, well over any scheduling delay of a busy machine.
constexpr milliseconds Prompt{600};

class TExpectedCall : public ::testing::TestWithParam<TExpectedCallCase> {};

TEST_P(TExpectedCall, TheCallRunsPromptlyAndPlatformEventsAreNotHeldBack) {
  const TExpectedCallCase& c = GetParam();
  TDeafLoop loop;
  bool ran = false;
  if (c.AnnounceMs >= 0) loop.CallExpected(static_cast<uint32_t>(c.AnnounceMs));
  if (c.PlatformEvent) loop.Inject();
  std::thread worker;
  if (c.CallAfterMs >= 0)
    worker = loop.StartWorker([&] {
      std::this_thread::sleep_for(milliseconds(c.CallAfterMs));
      loop.Post([&] { ran = true; });
    });
  const auto t0 = steady_clock::now();
  loop.ProcessMessages(WaitMs);
  const auto took = steady_clock::now() - t0;
  EXPECT_EQ(ran, c.CallRuns);
  EXPECT_EQ(loop.Events, c.PlatformEvent ? 1 : 0);
  if (c.CallRuns || c.PlatformEvent) {
    EXPECT_LT(took, Prompt);
  }
  if (worker.joinable()) worker.join();
  loop.ProcessMessages(0);  // a call that came late runs before the loop goes
}

const TExpectedCallCase Cases[] = {
    // The announced call wakes the loop although the platform never does.
    {"Announced", 5, 5, false, true},
    {"AnnouncedAndCalledAtOnce", 0, 0, false, true},
    // A call a little later than announced (a busy machine) still does.
    {"AnnouncedCallComesLate", 0, 10, false, true},
    // The announced call never comes: the platform's event is taken anyway.
    {"AnnouncedCallNeverComes", 0, -1, true, false},
    // An announcement far ahead is not waited for: the event is taken now.
    {"AnnouncedFarAhead", 500, -1, true, false},
};

INSTANTIATE_TEST_SUITE_P(Loops, TExpectedCall, ::testing::ValuesIn(Cases),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace
