#include "platform/LoopCore.h"

#include <algorithm>
#include <cassert>

TLoopCore::TLoopCore() : FMainThread(std::this_thread::get_id()) {}

bool TLoopCore::IsMainThread() const {
  return std::this_thread::get_id() == FMainThread;
}

void TLoopCore::Post(std::function<void()> call) {
  {
    std::lock_guard lock(FMutex);
    FQueue.push_back({std::move(call), nullptr});
  }
  FQueued.notify_one();
  Wake();
}

void TLoopCore::Synchronize(std::function<void()> call) {
  if (IsMainThread()) {
    call();
    return;
  }
  TSyncCall sync;
  sync.FromWorker = IsWorkerThread();
  {
    std::lock_guard lock(FMutex);
    FQueue.push_back({std::move(call), &sync});
    if (sync.FromWorker) WorkerBlocked();
  }
  FQueued.notify_one();
  Wake();
  {
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [&] { return sync.Done; });
  }
  if (sync.Error) std::rethrow_exception(sync.Error);
}

bool TLoopCore::RunOneQueued() {
  TQueued q;
  {
    std::lock_guard lock(FMutex);
    if (FQueue.empty()) return false;
    q = std::move(FQueue.front());
    FQueue.pop_front();
  }
  std::exception_ptr error;
  try {
    q.Call();
  } catch (...) {
    error = std::current_exception();
  }
  // Released before a waiting thread hears of the end, so that nothing the
  // call captured outlives the wait.
  q.Call = nullptr;
  if (!q.Sync) {
    if (error) std::rethrow_exception(error);
    return true;
  }
  std::lock_guard lock(FMutex);
  q.Sync->Error = std::move(error);
  q.Sync->Done = true;  // the waiting thread may free the record from here on
  if (q.Sync->FromWorker) WorkerUnblocked();
  FChanged.notify_all();
  return true;
}

void TLoopCore::RunQueued() {
  while (RunOneQueued()) {
  }
}

std::thread TLoopCore::StartWorker(std::function<void()> body) {
  {
    std::lock_guard lock(FMutex);
    WorkerStarting();
  }
  try {
    return std::thread([this, body = std::move(body)]() mutable {
      {
        std::lock_guard lock(FMutex);
        FWorkers.push_back(std::this_thread::get_id());
      }
      // The loop must hear of the end even if the body throws.
      struct TFinish {
        TLoopCore* Loop;
        ~TFinish() { Loop->WorkerEnded(); }
      } finish{this};
      // Moved here so that what the body holds is released before the loop
      // hears that the worker has ended.
      std::function<void()> run = std::move(body);
      run();
    });
  } catch (...) {
    std::lock_guard lock(FMutex);
    WorkerFinished();
    throw;
  }
}

void TLoopCore::WorkerEnded() {
  std::lock_guard lock(FMutex);
  std::erase(FWorkers, std::this_thread::get_id());
  WorkerFinished();
}

bool TLoopCore::IsWorkerThread() const {
  std::lock_guard lock(FMutex);
  return std::find(FWorkers.begin(), FWorkers.end(), std::this_thread::get_id()) != FWorkers.end();
}

void TLoopCore::Quit() {
  {
    std::lock_guard lock(FMutex);  // a waiter between its check and its wait hears it
    FQuit = true;
  }
  FQueued.notify_all();
  Wake();
}

std::optional<TLoopCore::TDueTimer> TLoopCore::NextTimer(uint64_t armedBefore) const {
  std::optional<TDueTimer> next;
  for (const auto& [timer, armed] : FTimers) {
    if (armed.Seq >= armedBefore) continue;
    if (!next || armed.Due < next->Due || (armed.Due == next->Due && armed.Seq < next->Seq))
      next = TDueTimer{timer, armed.Due, armed.Seq};
  }
  return next;
}

void TLoopCore::Arm(TTimer& timer) {
  FTimers[&timer] = {TickCount() + timer.Interval(), FTimerSeq++};
}

void TLoopCore::FireTimer(TTimer& timer) {
  Arm(timer);
  // A copy, since the handler may change or destroy the timer.
  const std::function<void()> handler = timer.OnTimer;
  if (handler) handler();
}

void TLoopCore::FireDueTimers() {
  const uint64_t now = TickCount();
  const uint64_t round = FTimerSeq;  // timers armed from here on wait for the next round
  for (;;) {
    const std::optional<TDueTimer> next = NextTimer(round);
    if (!next || next->Due > now) return;
    FireTimer(*next->Timer);
  }
}

void TLoopCore::TimerChanged(TTimer& timer) {
  assert(IsMainThread());
  if (timer.Active()) {
    Arm(timer);
  } else {
    FTimers.erase(&timer);
  }
}

void TLoopCore::TimerDestroyed(TTimer& timer) {
  FTimers.erase(&timer);
}

TRealTimeLoop::TRealTimeLoop() : FStart(std::chrono::steady_clock::now()) {}

uint64_t TRealTimeLoop::TickCount() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - FStart)
                                   .count());
}

void TRealTimeLoop::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int32_t TRealTimeLoop::TimeToNextTimer() {
  const std::optional<TDueTimer> next = NextTimer();
  if (!next) return -1;
  const uint64_t now = TickCount();
  if (next->Due <= now) return 0;
  return static_cast<int32_t>(
      std::min<uint64_t>(next->Due - now, std::numeric_limits<int32_t>::max()));
}

void TRealTimeLoop::RunDue() {
  RunQueued();
  FireDueTimers();
}

void TRealTimeLoop::CallExpected(uint32_t ms) {
  const auto by = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  FCallExpectedBy = by.time_since_epoch().count();
}

bool TRealTimeLoop::AwaitExpectedCall(int32_t& waitMs) {
  using namespace std::chrono;
  // The worker may be kept from a core a while after its time; the platform's
  // events (input) wait no longer than this in all.
  constexpr milliseconds Slack{20};
  constexpr milliseconds Longest{60};
  if (waitMs == 0) return false;
  const int64_t expected = FCallExpectedBy.exchange(0);
  if (expected == 0) return false;
  const steady_clock::time_point now = steady_clock::now();
  steady_clock::time_point until{steady_clock::duration(expected)};
  until += Slack;
  if (until <= now || until - now > Longest) return false;
  if (waitMs > 0) until = std::min(until, now + milliseconds(waitMs));
  bool came = false;
  {
    std::unique_lock lock(FMutex);
    came = FQueued.wait_until(lock, until, [this] { return HasQueuedCalls() || QuitRequested(); });
  }
  if (!came && waitMs > 0) {
    const auto waited = duration_cast<milliseconds>(steady_clock::now() - now).count();
    waitMs = static_cast<int32_t>(std::max<int64_t>(0, waitMs - waited));
  }
  return came;
}

void TRealTimeLoop::Pump(int32_t waitMs) {
  const int32_t toTimer = TimeToNextTimer();
  if (toTimer >= 0 && (waitMs < 0 || toTimer < waitMs)) waitMs = toTimer;
  if (AwaitExpectedCall(waitMs)) waitMs = 0;  // what else came meanwhile is taken too
  // Queued calls run after every event, so that a worker waiting in
  // Synchronize is not kept waiting by a burst of input.
  for (bool got = WaitForEvent(waitMs); got; got = WaitForEvent(0)) RunQueued();
  RunDue();
}

void TRealTimeLoop::ProcessMessages(uint32_t waitMs) {
  assert(IsMainThread());
  Pump(static_cast<int32_t>(std::min<uint32_t>(waitMs, std::numeric_limits<int32_t>::max())));
}

void TRealTimeLoop::Run() {
  assert(IsMainThread());
  while (!QuitRequested()) Pump(-1);
}
