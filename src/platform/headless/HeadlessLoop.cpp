#include "platform/headless/HeadlessLoop.h"

#include <cassert>
#include <limits>

THeadlessLoop::THeadlessLoop() : FMainThread(std::this_thread::get_id()) {}

THeadlessLoop::~THeadlessLoop() {
  // A worker still alive here would use the loop after its end. Time means
  // nothing any more, so sleepers are let go and their calls still run, which
  // beats hanging for ever.
  std::unique_lock lock(FMutex);
  while (FLiveWorkers > 0) {
    for (TSleeper& s : FSleepers) s.Released = true;
    FChanged.notify_all();
    if (!FQueue.empty()) {
      lock.unlock();
      try {
        RunOneQueued();
      } catch (...) {  // nobody is left to hear of a posted call's failure
      }
      lock.lock();
      continue;
    }
    FChanged.wait(lock, [&] { return FLiveWorkers == 0 || !FQueue.empty(); });
  }
}

bool THeadlessLoop::IsMainThread() const {
  return std::this_thread::get_id() == FMainThread;
}

void THeadlessLoop::SetNow(uint64_t t) {
  if (t > FNow.load()) FNow.store(t);
}

void THeadlessLoop::Sleep(uint32_t ms) {
  if (IsMainThread()) {
    SetNow(FNow.load() + ms);
    return;
  }
  if (ms == 0) return;
  std::unique_lock lock(FMutex);
  auto me = FSleepers.insert(FSleepers.end(), {FNow.load() + ms, FSeq++, IsWorkerThread(), false});
  if (me->FromWorker) --FRunningWorkers;
  FChanged.notify_all();
  FChanged.wait(lock, [&] { return me->Released; });
  FSleepers.erase(me);
}

void THeadlessLoop::Post(std::function<void()> call) {
  std::lock_guard lock(FMutex);
  FQueue.push_back({std::move(call), nullptr});
  FChanged.notify_all();
}

void THeadlessLoop::Synchronize(std::function<void()> call) {
  if (IsMainThread()) {
    call();
    return;
  }
  TSyncCall sync;
  sync.FromWorker = IsWorkerThread();
  {
    std::unique_lock lock(FMutex);
    FQueue.push_back({std::move(call), &sync});
    if (sync.FromWorker) --FRunningWorkers;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return sync.Done; });
  }
  if (sync.Error) std::rethrow_exception(sync.Error);
}

bool THeadlessLoop::RunOneQueued() {
  TQueued q;
  {
    std::lock_guard lock(FMutex);
    if (FQueue.empty()) return false;
    q = std::move(FQueue.front());
    FQueue.pop_front();
  }
  std::exception_ptr error = RunQueuedCall(q.Call);
  if (!q.Sync) {
    if (error) std::rethrow_exception(error);
    return true;
  }
  std::lock_guard lock(FMutex);
  q.Sync->Error = std::move(error);
  q.Sync->Done = true;  // the waiting worker may free the record from here on
  if (q.Sync->FromWorker) ++FRunningWorkers;
  FChanged.notify_all();
  return true;
}

void THeadlessLoop::Settle() {
  assert(IsMainThread());
  for (;;) {
    if (RunOneQueued()) continue;
    std::unique_lock lock(FMutex);
    if (FQueue.empty() && FRunningWorkers == 0) return;
    FChanged.wait(lock, [&] { return !FQueue.empty() || FRunningWorkers == 0; });
  }
}

bool THeadlessLoop::Step(uint64_t limit) {
  Settle();
  std::unique_lock lock(FMutex);
  TSleeper* sleeper = nullptr;
  for (TSleeper& s : FSleepers) {
    if (s.Released) continue;
    if (!sleeper || s.Wake < sleeper->Wake || (s.Wake == sleeper->Wake && s.Seq < sleeper->Seq))
      sleeper = &s;
  }
  TTimer* timer = nullptr;
  TArmed due;
  for (const auto& [t, armed] : FTimers) {
    if (!timer || armed.Due < due.Due || (armed.Due == due.Due && armed.Seq < due.Seq)) {
      timer = t;
      due = armed;
    }
  }
  if (sleeper && (!timer || sleeper->Wake <= due.Due)) {
    if (sleeper->Wake > limit) return false;
    SetNow(sleeper->Wake);
    sleeper->Released = true;
    if (sleeper->FromWorker) ++FRunningWorkers;
    FChanged.notify_all();
    return true;
  }
  if (!timer || due.Due > limit) return false;
  lock.unlock();
  SetNow(due.Due);
  Arm(*timer);
  // A copy, since the handler may change or destroy the timer.
  const std::function<void()> handler = timer->OnTimer;
  if (handler) handler();
  return true;
}

void THeadlessLoop::Advance(uint64_t ms) {
  assert(IsMainThread());
  const uint64_t target = FNow.load() + ms;
  while (Step(target)) {
  }
  SetNow(target);
  Settle();
}

void THeadlessLoop::ProcessMessages(uint32_t waitMs) {
  assert(IsMainThread());
  bool handled = false;
  while (Step(FNow.load())) handled = true;
  if (!handled && waitMs > 0) {
    const uint64_t until = FNow.load() + waitMs;
    if (!Step(until)) SetNow(until);
  }
  Settle();
}

void THeadlessLoop::Run() {
  assert(IsMainThread());
  for (;;) {
    Settle();
    if (FQuit || !Step(std::numeric_limits<uint64_t>::max())) return;
  }
}

int THeadlessLoop::ActiveTimerCount() const {
  return static_cast<int>(FTimers.size());
}

void THeadlessLoop::Arm(TTimer& timer) {
  FTimers[&timer] = {FNow.load() + timer.Interval(), FTimerSeq++};
}

void THeadlessLoop::TimerChanged(TTimer& timer) {
  assert(IsMainThread());
  if (timer.Active()) {
    Arm(timer);
  } else {
    FTimers.erase(&timer);
  }
}

void THeadlessLoop::TimerDestroyed(TTimer& timer) {
  FTimers.erase(&timer);
}

void THeadlessLoop::WorkerStarting() {
  std::lock_guard lock(FMutex);
  ++FRunningWorkers;
  ++FLiveWorkers;
}

void THeadlessLoop::WorkerFinished() {
  std::lock_guard lock(FMutex);
  --FRunningWorkers;
  --FLiveWorkers;
  FChanged.notify_all();
}
