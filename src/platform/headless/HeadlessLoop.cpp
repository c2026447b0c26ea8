/*
 * Runs a message loop on virtual time, where FNow moves only when the main thread sleeps, steps or
 * advances. A worker calling Sleep is parked in FSleepers, and Step releases sleepers one at a
 * time in wake order, interleaved with timers. Settle runs posted calls and waits until no worker
 * is running, so each step starts when nothing else is moving. FRunningWorkers counts workers that
 * are neither parked nor finished, and FLiveWorkers those not yet finished. Advance,
 * ProcessMessages and Run are built from Step and Settle and run only on the main thread.
 */
#include "platform/headless/HeadlessLoop.h"

#include <cassert>
#include <limits>

#include "base/Diagnostics.h"

THeadlessLoop::~THeadlessLoop() {
  // A worker still alive here would use the loop after its end. Time means
  // nothing any more, so sleepers are let go and their calls still run, which
  // beats hanging for ever.
  std::unique_lock lock(FMutex);
  // Each pass frees every sleeper and runs at most one posted call with the lock released, since
  // that call may take the lock or post more. The loop ends only when every worker has called
  // WorkerFinished.
  while (FLiveWorkers > 0) {
    for (TSleeper& s : FSleepers) s.Released = true;
    FChanged.notify_all();
    if (HasQueuedCalls()) {
      lock.unlock();
      try {
        RunOneQueued();
      } catch (...) {  // nobody is left to hear of a posted call's failure but the log
        ReportCaughtFailure("PostedCall");
      }
      lock.lock();
      continue;
    }
    FChanged.wait(lock, [&] { return FLiveWorkers == 0 || HasQueuedCalls(); });
  }
}

void THeadlessLoop::SetNow(uint64_t t) {
  // Time only moves forward; an earlier t is ignored.
  if (t > FNow.load()) FNow.store(t);
}

void THeadlessLoop::Sleep(uint32_t ms) {
  if (IsMainThread()) {
    // On the main thread a sleep only moves virtual time and returns at once.
    SetNow(FNow.load() + ms);
    return;
  }
  if (ms == 0) return;
  const bool fromWorker = IsWorkerThread();
  std::unique_lock lock(FMutex);
  // The wake time is fixed when the call is made. Seq breaks ties, so sleepers with equal wake
  // times are released in the order they called.
  auto me = FSleepers.insert(FSleepers.end(), {FNow.load() + ms, FSeq++, fromWorker, false});
  // A parked worker no longer counts as running, which lets Settle on the main thread stop waiting
  // for it.
  if (me->FromWorker) --FRunningWorkers;
  FChanged.notify_all();
  FChanged.wait(lock, [&] { return me->Released; });
  FSleepers.erase(me);
}

void THeadlessLoop::Settle() {
  assert(IsMainThread());
  for (;;) {
    if (RunOneQueued()) continue;
    std::unique_lock lock(FMutex);
    if (!HasQueuedCalls() && FRunningWorkers == 0) return;
    FChanged.wait(lock, [&] { return HasQueuedCalls() || FRunningWorkers == 0; });
  }
}

// Step picks the earliest unreleased sleeper and the next timer; on equal times the sleeper goes
// first. It returns false when the earlier of the two is past limit. For example, with a sleeper
// due at 50, a timer at 40 and limit 45, the timer fires and FNow becomes 40.
bool THeadlessLoop::Step(uint64_t limit) {
  Settle();
  std::unique_lock lock(FMutex);
  TSleeper* sleeper = nullptr;
  for (TSleeper& s : FSleepers) {
    if (s.Released) continue;
    if (!sleeper || s.Wake < sleeper->Wake || (s.Wake == sleeper->Wake && s.Seq < sleeper->Seq))
      sleeper = &s;
  }
  const std::optional<TDueTimer> timer = NextTimer();
  if (sleeper && (!timer || sleeper->Wake <= timer->Due)) {
    if (sleeper->Wake > limit) return false;
    SetNow(sleeper->Wake);
    sleeper->Released = true;
    // The released worker counts as running again before the next Settle, so that Settle waits
    // until it sleeps or finishes.
    if (sleeper->FromWorker) ++FRunningWorkers;
    FChanged.notify_all();
    return true;
  }
  if (!timer || timer->Due > limit) return false;
  // The timer fires without the lock held, because its handler may post calls or wake workers, and
  // those take the lock.
  lock.unlock();
  SetNow(timer->Due);
  FireTimer(*timer->Timer);
  return true;
}

void THeadlessLoop::Advance(uint64_t ms) {
  assert(IsMainThread());
  const uint64_t target = FNow.load() + ms;
  while (Step(target)) {
  }
  // Time lands exactly on the target even when nothing was due, and then whatever the last step
  // set off is settled.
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
    // Run ends on a quit request, or when no sleeper and no timer are left to wake.
    if (QuitRequested() || !Step(std::numeric_limits<uint64_t>::max())) return;
  }
}

void THeadlessLoop::WorkerStarting() {
  ++FRunningWorkers;
  ++FLiveWorkers;
}

void THeadlessLoop::WorkerFinished() {
  --FRunningWorkers;
  --FLiveWorkers;
  FChanged.notify_all();
}
