// The animation driver: preparing a transition, stepping its progress frame
// by frame (on a worker's pace or in a pumping loop), stopping and pausing.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "base/Arith.h"
#include "base/WorkerPool.h"
#include "raster/Blit.h"
#include "vorelscreen/AnimateThread.h"
#include "vorelscreen/Vorelscreen.h"

namespace {

// Runs `f` when the scope ends, also by an exception.
template <class F>
struct TAtExit {
  F Fn;
  ~TAtExit() { Fn(); }
};
template <class F>
TAtExit(F) -> TAtExit<F>;

// The part of the screen that the new frame will cover.
TRect TargetRect(const TRect& picture, const TRect& client, bool stretch, bool fine) {
  if (!stretch) return picture;
  return fine ? FitRect(picture, client) : client;
}

}  // namespace

void TCustomVorelscreen::StartTransition() {
  if (FBusy || !FPicture.HasGraphic()) return;
  FBusy = true;
  try {
    FEndAtOnce = false;
    if (FThreaded && !FManual && FComposeOnWorker) {
      // A show beside others: its worker makes the transition's bitmaps and
      // its first frame, while the main thread goes on with the frames of
      // the other monitors.
      FPrepareInput = PrepareInput();
      FPreparing = true;
      ReapWorkers(false);
      FAnimateThread = std::make_unique<TAnimateThread>(*this, true);
      return;
    }
    PrepareTransition();
    if (!FManual) Animate();
  } catch (...) {
    ReleaseTransitionBitmaps();
    FPreparing = false;
    FBusy = false;
    throw;
  }
}

TRect TCustomVorelscreen::ScreenTargetRect() const {
  return TargetRect(FPictureRect, ClientRect(), FStretch, FStretchFine);
}

TCustomVorelscreen::TPrepareInput TCustomVorelscreen::PrepareInput() const {
  return {ColorToPixel(Color()), ClientRect(), FCenter, FStretch, FStretchFine};
}

void TCustomVorelscreen::PrepareTransition() {
  PrepareBitmaps(PrepareInput());
  SettleHostSurfaces();
  SetProgress(StartValue());
}

void TCustomVorelscreen::PlacePicture(const TRect& client, bool center) {
  if (FScreenBitmap.IsEmpty()) return;
  FPictureRect = FScreenBitmap.Bounds();
  if (center)
    FPictureRect.Translate(Div(client.Width() - FScreenBitmap.Width(), 2),
                           Div(client.Height() - FScreenBitmap.Height(), 2));
}

// Reads of the control only what `in` holds, so that a worker can run it;
// what the main thread reads meanwhile (a paint) it writes under the locks.
void TCustomVorelscreen::PrepareBitmaps(const TPrepareInput& in) {
  const TPixel background = in.Background;
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard lock(FScreenLock);
  KeepPaintedFrame();  // the new picture starts from it
  if (FScreenBitmap.Width() != FPicture.Width() || FScreenBitmap.Height() != FPicture.Height()) {
    if (FScreenBitmap.IsEmpty()) FScreenBitmap = std::exchange(FReservedScreen, TBitmap());
    FScreenBitmap.SetSize(FPicture.Width(), FPicture.Height(), background);
  }
  FReservedScreen = TBitmap();  // only the first transition finds no screen bitmap
  if (!FComposePool) FComposePool = std::make_unique<TWorkerPool>();
  TWorkerPool* pool = FComposePool.get();
  PlacePicture(in.Client, in.Center);
  const int w = FScreenBitmap.Width();
  const int h = FScreenBitmap.Height();
  // What the screen shows under the coming picture; parts that were never
  // painted count as background. The reserved memory is kept when it is
  // large enough, and only what the copies leave uncovered is filled.
  FOldBitmap = std::make_unique<TBitmap>(std::exchange(FReservedOld, TBitmap()));
  FOldBitmap->SetSizeForOverwrite(w, h);
  FNewBitmap = std::make_unique<TBitmap>(std::exchange(FReservedNew, TBitmap()));
  FNewBitmap->SetSizeForOverwrite(w, h);
  const TRect source = TargetRect(FPictureRect, in.Client, in.Stretch, in.StretchFine);
  const bool oldCovered = source.Intersected(FPaintBuffer.Bounds()) == source;
  const bool newCovered = FPicture.Alpha().empty();
  TWorkerPool::RunInBands(pool, FOldBitmap->Bounds(), 0, [&](const TRect& band) {
    if (!oldCovered) FOldBitmap->FillRect(band, background);
    const TRegion within(band);
    StretchCopy(*FOldBitmap, FOldBitmap->Bounds(), FPaintBuffer, source, &within);
    if (!newCovered) FNewBitmap->FillRect(band, background);
    FPicture.Draw(*FNewBitmap, {0, 0}, band);
  });
  // Stretched, the screen shows the picture before resampled from another
  // size, not the old bitmap: the first frame presents all of its place.
  FLastDrawn = in.Stretch ? FOldBitmap->Bounds() : TRect();
  FScreenTrace.reset();
  FSpareTrace.reset();
}

void TCustomVorelscreen::ReserveTransitionBitmaps() {
  while (ReserveTransitionBitmap()) {
  }
}

// Before the first frame also the screen and the spare bitmap: at the size
// of a large screen, the system's first supply of a bitmap's pages costs
// more than its copies do.
bool TCustomVorelscreen::ReserveTransitionBitmap() {
  if (FBusy) return false;
  if (ReserveOwnBitmap(false)) return true;
  if (!FHostBackReserved && Parent() && BoundsRect() == Parent()->ClientRect()) {
    // Frames that fill the host are composed in its back surface; others
    // in the spare bitmap, which comes after it.
    FHostBackReserved = true;
    std::lock_guard canvas(Parent()->CanvasLock());
    Parent()->PrepareBackSurface();
    return true;
  }
  return ReserveOwnBitmap(true);
}

bool TCustomVorelscreen::ReserveOwnBitmap(bool spare) {
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard lock(FScreenLock);
  const auto pixels = [](const TBitmap& b) { return static_cast<int64_t>(b.Width()) * b.Height(); };
  const int64_t wanted = static_cast<int64_t>(Width()) * Height();
  TBitmap* next = nullptr;
  if (spare) {
    // As the first frame would size it; every frame is composed there.
    if (FSpareBitmap.IsEmpty() && wanted > 0) next = &FSpareBitmap;
  } else {
    for (TBitmap* b : {&FReservedOld, &FReservedNew})
      if (!next && pixels(*b) < wanted) next = b;
    if (!next && FScreenBitmap.IsEmpty() && pixels(FReservedScreen) < wanted)
      next = &FReservedScreen;
  }
  if (!next) return false;
  next->SetSize(Width(), Height());  // filled, so that every page is there
  return true;
}

void TCustomVorelscreen::ReleaseTransitionBitmaps() {
  FOldBitmap.reset();
  FNewBitmap.reset();
}

void TCustomVorelscreen::SetProgress(uint8_t value) {
  value = std::min<uint8_t>(value, 100);
  // Until its worker has made the bitmaps, a transition has no frame to show.
  if (!FBusy || FPreparing || value == FProgress) return;
  // A frame that shrinks what it covers leaves stale parts behind.
  if (value < FProgress && !FPainting) InvalidatePictureArea(FScreenBitmap.Bounds());
  FProgress = value;
  ComposeFrame();
  if (!Destroying() && OnProgress) OnProgress(*this);
}

void TCustomVorelscreen::StepFrame() {
  const int progress = FProgress;
  const int step = FStep;
  if (FReverse)
    SetProgress(static_cast<uint8_t>(progress < step ? 0 : progress - step));
  else
    SetProgress(static_cast<uint8_t>(progress + step));  // at most 200
}

void TCustomVorelscreen::StepFrameForWorker() {
  ++FWorkerStepDepth;
  TAtExit done{[this] { --FWorkerStepDepth; }};
  StepFrame();
}

TCustomVorelscreen::TWorkerFrame TCustomVorelscreen::PlanWorkerFrame() {
  // As StepFrame and SetProgress move on.
  const int progress = FProgress;
  const int step = FStep;
  return PlanFrameTo(FReverse ? (progress < step ? 0 : progress - step)
                              : std::min(progress + step, 100));
}

TCustomVorelscreen::TWorkerFrame TCustomVorelscreen::PlanFrameTo(int to) {
  TWorkerFrame f;
  if (!FComposeOnWorker || OnBeforeNewFrame || OnCustomDraw || !FBusy || !FOldBitmap || !FNewBitmap)
    return f;
  if (to == FProgress) return f;
  f.Valid = true;
  f.From = FProgress;
  f.To = static_cast<uint8_t>(to);
  f.Style = FStyle;
  f.Step = FStep;
  f.Serial = FFrameSerial;
  return f;
}

TCustomVorelscreen::TWorkerFrame TCustomVorelscreen::PlanFirstFrame() {
  FPreparing = false;
  if (FStopping || Destroying()) return {};
  SettleHostSurfaces();
  TWorkerFrame f = PlanFrameTo(StartValue());
  // A frame handler composes here, as the step does.
  if (!f.Valid) SetProgress(StartValue());
  f.First = true;
  return f;
}

void TCustomVorelscreen::ComposeWorkerFrame(TWorkerFrame& f) {
  f.Start = std::chrono::steady_clock::now();
  f.Frame = ComposeSpare(f.To, f.Style, f.Step, {});
  f.Compose = std::chrono::steady_clock::now() - f.Start;
}

void TCustomVorelscreen::FinishWorkerFrame(TWorkerFrame& f) {
  ++FWorkerStepDepth;
  TAtExit done{[this] { --FWorkerStepDepth; }};
  // Something moved the transition or set a frame handler while the worker
  // composed: the step is taken here as the main thread takes it.
  if (!FBusy || FFrameSerial != f.Serial || FProgress != f.From || OnBeforeNewFrame ||
      OnCustomDraw) {
    if (!f.First)
      StepFrame();
    else if (FProgress == f.From)
      SetProgress(f.To);
    return;
  }
  // A frame that shrinks what it covers leaves stale parts behind.
  if (f.To < f.From && !FPainting) InvalidatePictureArea(FScreenBitmap.Bounds());
  FProgress = f.To;
  ShowComposed(f.Frame, f.Start, f.Compose);
  if (!Destroying() && OnProgress) OnProgress(*this);
}

void TCustomVorelscreen::Animate() {
  if (FThreaded) {
    ReapWorkers(false);
    FAnimateThread = std::make_unique<TAnimateThread>(*this);
    return;
  }
  AnimateHere();
}

// The stepping loop without a worker: the wait between frames pumps the
// message queue so that the program stays responsive.
void TCustomVorelscreen::AnimateHere() {
  TEventLoop& loop = Loop();
  bool done = false;
  do {
    const uint64_t t0 = loop.TickCount();
    StepFrame();
    done = TransitionEnded();
    while (!done && FBusy && !FManual && !FStopping) {
      const uint64_t elapsed = loop.TickCount() - t0;
      if (elapsed > FDelay) break;
      loop.ProcessMessages(static_cast<uint32_t>(FDelay + 1 - elapsed));
    }
  } while (!done && FBusy && !FManual && !FStopping);
  if (done) FinishTransition();
}

void TCustomVorelscreen::FinishTransition() {
  if (FAnimateThread) FEndedThreads.push_back(std::move(FAnimateThread));
  // Paused, the transition stays prepared; a start whose bitmaps failed on
  // the worker has nothing to pause on.
  if (FManual && !FStopping && !FPreparing) return;
  FPreparing = false;
  FBusy = false;
  FEndAtOnce = false;
  ReleaseTransitionBitmaps();
  if (!Destroying() && !FStopping && OnComplete) OnComplete(*this);
}

// The worker's termination handler. A worker that left because it saw
// Manual set, while Manual has been cleared again since, hands over to a new
// worker instead of ending the transition.
void TCustomVorelscreen::WorkerEnded(bool sawManual) {
  if (sawManual && FBusy && !FManual && !FStopping && !TransitionEnded()) {
    if (FAnimateThread) FEndedThreads.push_back(std::move(FAnimateThread));
    Animate();
    return;
  }
  FinishTransition();
}

void TCustomVorelscreen::StopTransition() {
  if (!FBusy || FStopping) return;
  FStopping = true;
  TAtExit clear{[this] { FStopping = false; }};
  if (!FAnimateThread) {
    FinishTransition();
    return;
  }
  FAnimateThread->Terminate();
  if (FWorkerStepDepth > 0) {
    // Called from a frame the worker waits for: it cannot end before this
    // returns, so it is let go and the transition ends here.
    FAnimateThread->Abandon();
    FinishTransition();
    return;
  }
  // The worker's pending frame step and its FinishTransition run in here.
  while (FAnimateThread) Loop().ProcessMessages(FDelay + 1);
}

void TCustomVorelscreen::ReapWorkers(bool wait) {
  if (wait) {
    for (const auto& worker : FEndedThreads)
      while (!worker->Finished()) Loop().ProcessMessages(1);
  }
  std::erase_if(FEndedThreads, [](const auto& worker) { return worker->Finished(); });
}

void TCustomVorelscreen::SetManual(bool value) {
  if (value == FManual) return;
  FManual = value;
  if (!FBusy)
    FProgress = StartValue();
  else if (!value && !FAnimateThread)  // a worker still leaving hands over itself
    Animate();
}
