#include "vorelscreen/AnimateThread.h"

#include <cstdint>

#include "base/Diagnostics.h"
#include "system/ThreadPriority.h"
#include "vorelscreen/Vorelscreen.h"

TAnimateThread::TAnimateThread(TCustomVorelscreen& owner, bool prepare)
    : FOwner(owner),
      FPrepare(prepare),
      FThread(owner.Loop().StartWorker([this, priority = owner.ThreadPriority()] {
        SetCurrentThreadPriority(static_cast<int>(priority) - static_cast<int>(tpNormal));
        Execute();
      })) {}

TAnimateThread::~TAnimateThread() {
  if (FThread.joinable()) FThread.join();
}

// Main thread, at the end of each call: when this thread's next call comes.
// After a frame step that is once the frame's delay has passed (at once when
// the transition has ended: its completion).
void TAnimateThread::AnnounceNextCall(uint64_t frameStart) {
  TEventLoop& loop = FOwner.Loop();
  const uint64_t elapsed = loop.TickCount() - frameStart;
  const uint32_t delay = FOwner.FDelay;
  loop.CallExpected(
      FOwner.TransitionEnded() || elapsed >= delay ? 0 : static_cast<uint32_t>(delay - elapsed));
}

// One frame: the main thread runs the step, or only shows the frame that
// this thread composed meanwhile.
void TAnimateThread::Step(uint64_t frameStart) {
  TEventLoop& loop = FOwner.Loop();
  TCustomVorelscreen::TWorkerFrame frame;
  if (FOwner.FComposeOnWorker)
    loop.Synchronize([&] {
      frame = FOwner.PlanWorkerFrame();
      if (frame.Valid) loop.CallExpected(0);  // as soon as it is composed
    });
  if (!frame.Valid) {
    loop.Synchronize([this, frameStart] {
      FOwner.StepFrameForWorker();
      AnnounceNextCall(frameStart);
    });
    return;
  }
  FOwner.ComposeWorkerFrame(frame);
  loop.Synchronize([&] {
    FOwner.FinishWorkerFrame(frame);
    AnnounceNextCall(frameStart);
  });
}

// The start of a transition that the main thread left to this worker: the
// bitmaps, then the first frame as a step's frame is composed and shown.
void TAnimateThread::Prepare() {
  TEventLoop& loop = FOwner.Loop();
  FOwner.PrepareBitmaps(FOwner.FPrepareInput);
  TCustomVorelscreen::TWorkerFrame frame;
  loop.Synchronize([&] { frame = FOwner.PlanFirstFrame(); });
  if (!frame.Valid) return;
  FOwner.ComposeWorkerFrame(frame);
  loop.Synchronize([&] { FOwner.FinishWorkerFrame(frame); });
}

void TAnimateThread::Execute() {
  TEventLoop& loop = FOwner.Loop();
  bool sawManual = false;
  try {
    if (FPrepare) Prepare();
    while (!FTerminated && !FOwner.FStopping) {
      if (FOwner.FManual) {
        sawManual = true;
        break;
      }
      const uint64_t t0 = loop.TickCount();
      Step(t0);
      if (FTerminated) break;
      // Unsigned, so a wrap of the tick counter does no harm.
      const uint32_t elapsed = static_cast<uint32_t>(loop.TickCount() - t0);
      const uint32_t delay = FOwner.FDelay;
      if (FOwner.TransitionEnded())
        Terminate();  // no sleep after the last frame
      else if (elapsed < delay)
        loop.Sleep(delay - elapsed);
    }
  } catch (...) {
    // A failed frame ends the transition as if it had reached its end.
    ReportCaughtFailure("AnimateFrame");
  }
  if (!FAbandoned) {
    try {
      loop.Synchronize([this, sawManual] { FOwner.WorkerEnded(sawManual); });
    } catch (...) {
      // An error from the completion handler has nowhere else to go on a worker.
      ReportCaughtFailure("CompleteTransition");
    }
  }
  FFinished = true;
}
