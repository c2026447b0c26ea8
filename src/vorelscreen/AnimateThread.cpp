#include "vorelscreen/AnimateThread.h"

#include <cstdint>

#include "base/Diagnostics.h"
#include "vorelscreen/Vorelscreen.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

// Nice values for the seven priority levels. Raising priority needs
// privileges a screen saver does not have; that failure is ignored.
constexpr int NiceOf[] = {19, 10, 5, 0, -5, -10, -19};

void SetCurrentThreadPriority(TThreadPriority priority) {
#if defined(__linux__)
  if (priority == tpNormal) return;
  (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceOf[priority]);
#else
  (void)priority;
  (void)NiceOf;
#endif
}

}  // namespace

TAnimateThread::TAnimateThread(TCustomVorelscreen& owner)
    : FOwner(owner), FThread(owner.Loop().StartWorker([this, priority = owner.ThreadPriority()] {
        SetCurrentThreadPriority(priority);
        Execute();
      })) {}

TAnimateThread::~TAnimateThread() {
  if (FThread.joinable()) FThread.join();
}

void TAnimateThread::Execute() {
  TEventLoop& loop = FOwner.Loop();
  bool sawManual = false;
  try {
    while (!FTerminated && !FOwner.FStopping) {
      if (FOwner.FManual) {
        sawManual = true;
        break;
      }
      const uint64_t t0 = loop.TickCount();
      loop.Synchronize([this] { FOwner.StepFrameForWorker(); });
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
