// The transition component: holds the coming picture and the shown frame,
// paints them over a background onto its host window, loads picture files,
// runs transitions frame by frame and draws the caption.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"
#include "base/Random.h"
#include "base/WorkerPool.h"
#include "effects/ComposeFrame.h"
#include "platform/EventLoop.h"
#include "platform/PictureFormats.h"
#include "platform/TextRenderer.h"
#include "raster/Bitmap.h"
#include "raster/Region.h"
#include "vorelscreen/GraphicControl.h"
#include "vorelscreen/PictureObject.h"

using TShowStyle = uint8_t;  // 0 custom or immediate, 1..127 the styles

enum TBackgroundMode : uint8_t { bmNone, bmTiled, bmStretched, bmCentered };

enum TThreadPriority : uint8_t {
  tpIdle,
  tpLowest,
  tpLower,
  tpNormal,
  tpHigher,
  tpHighest,
  tpTimeCritical
};

class TCustomVorelscreen;
class TAnimateThread;

// `picture` is the new picture, `screen` the frame being composed.
using TCustomDrawEvent =
    std::function<void(TCustomVorelscreen& sender, const TBitmap& picture, TBitmap& screen)>;
using TVorelscreenEvent = std::function<void(TCustomVorelscreen& sender)>;

using TCaptionFont = TFontSpec;

class TAbout {};

// A fitted picture padded with the background so that it covers the
// previous one (or the client area): the result, where the picture lies in
// it, and the picture as fitted, kept to pad the next one to.
struct TPaddedPicture {
  TBitmap Picture;
  TRect ImageRect;
  TBitmap Kept;
};
[[nodiscard]] TPaddedPicture PadFitted(TBitmap picture, TSize previous, bool toClient,
                                       const TRect& client, TPixel color);

// One picture file's load, apart from the component so that the decode can
// run on another thread: what to load and how (taken from the component on
// the main thread), then, after Run, the fitted picture or why it failed.
class TPictureLoad {
 public:
  // How the fitted picture is padded: to the previous picture (none for the
  // first one, which is padded to itself) or to the client area.
  struct TPadding {
    std::optional<TSize> Previous;
    bool ToClient = false;
    TRect Client;
    TPixel Color = 0;
    friend bool operator==(const TPadding&, const TPadding&) = default;
  };

  TPictureLoad(std::string fileName, const TLoadRequest& request, const TPadding& padding)
      : FFileName(std::move(fileName)), FRequest(request), FPadding(padding) {}

  // Decodes, fits and pads; on any thread. Once `cancelled` is set the
  // steps after the decode are skipped, since nobody will show the result.
  void Run(const std::atomic<bool>* cancelled = nullptr);

  [[nodiscard]] const std::string& FileName() const { return FFileName; }
  [[nodiscard]] const TLoadRequest& Request() const { return FRequest; }

 private:
  friend class TCustomVorelscreen;

  std::string FFileName;
  TLoadRequest FRequest;
  const TPictureFormat* FFormat = nullptr;
  TPadding FPadding;
  std::optional<TPaddedPicture> FPadded;  // fitted and padded with FPadding
  std::string FError;
  bool FDecoderRefused = false;  // the decoder said no (not an exception)
};

// The largest rectangle with the aspect ratio of `s` that fits in `d`,
// centred in `d`; it enlarges as well as shrinks.
[[nodiscard]] TRect FitRect(const TRect& s, const TRect& d);

class TCustomVorelscreen : public TGraphicControl {
 public:
  // `loop` gives the clock, the pump and the main thread that the component
  // uses; `random` (the show's generator) the random styles' draws. Both
  // outlive the component.
  TCustomVorelscreen(TEventLoop& loop, TRandom& random);
  ~TCustomVorelscreen() override;

  TAbout About;  // carries no data

  [[nodiscard]] TEventLoop& Loop() const { return FLoop; }

  // --- properties -------------------------------------------------------
  [[nodiscard]] bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  [[nodiscard]] TBackgroundMode BgMode() const { return FBgMode; }
  void SetBgMode(TBackgroundMode value);
  [[nodiscard]] TPictureObject& BgPicture() { return FBgPicture; }
  void SetBgPicture(const TPictureObject* value) { FBgPicture.Assign(value); }
  [[nodiscard]] bool Center() const { return FCenter; }
  void SetCenter(bool value);
  [[nodiscard]] uint16_t Delay() const { return FDelay; }
  void SetDelay(uint16_t value) { FDelay = value; }
  [[nodiscard]] bool Manual() const { return FManual; }
  void SetManual(bool value);
  [[nodiscard]] TPictureObject& Picture() { return FPicture; }
  [[nodiscard]] const TPictureObject& Picture() const { return FPicture; }
  void SetPicture(const TPictureObject* value) { FPicture.Assign(value); }
  [[nodiscard]] bool Reverse() const { return FReverse; }
  void SetReverse(bool value) { FReverse = value; }
  [[nodiscard]] bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  [[nodiscard]] bool StretchFine() const { return FStretchFine; }
  void SetStretchFine(bool value);
  [[nodiscard]] uint16_t Step() const { return FStep; }
  void SetStep(int value);
  [[nodiscard]] TShowStyle Style() const { return FStyle; }
  void SetStyle(TShowStyle value) { FStyle = value; }
  [[nodiscard]] bool Threaded() const { return FThreaded; }
  void SetThreaded(bool value) { FThreaded = value; }
  // Threaded frames composed on the worker, so that the main thread paints
  // other windows meanwhile (a show on each monitor). Only for a component
  // whose generator nothing else draws from during a transition; a frame
  // with OnBeforeNewFrame or OnCustomDraw is composed on the main thread.
  [[nodiscard]] bool ComposeOnWorker() const { return FComposeOnWorker; }
  void SetComposeOnWorker(bool value) { FComposeOnWorker = value; }
  [[nodiscard]] TThreadPriority ThreadPriority() const { return FThreadPriority; }
  void SetThreadPriority(TThreadPriority value) { FThreadPriority = value; }

  // --- events -----------------------------------------------------------
  TCustomDrawEvent OnAfterNewFrame;
  TCustomDrawEvent OnBeforeNewFrame;
  // Style 0's frame handler; it may set ScreenClip() to shape the reveal.
  TCustomDrawEvent OnCustomDraw;
  TVorelscreenEvent OnChange;    // Picture changed
  TVorelscreenEvent OnComplete;  // a transition reached its end
  TVorelscreenEvent OnMouseEnter;
  TVorelscreenEvent OnMouseLeave;
  TVorelscreenEvent OnProgress;  // a frame was composed
  // How long a frame took to compose and to reach the screen (for the
  // saver's statistics); `start` is when its composition began.
  std::function<void(std::chrono::steady_clock::time_point start,
                     std::chrono::steady_clock::duration compose,
                     std::chrono::steady_clock::duration present)>
      OnFrameTimed;

  // --- transitions --------------------------------------------------------
  // Begins a transition to Picture; ignored while Busy or without a graphic.
  // Threaded it returns at once; otherwise when the transition has ended,
  // been stopped or paused. Errors roll back to idle and propagate.
  void StartTransition();
  // Makes the memory of a transition's old and new bitmaps at the control's
  // size ahead of it, so that the next transition does not wait for the
  // system to supply it; that transition takes it over and frees it at its
  // end, as always. Before the first frame, also that of the screen and the
  // spare bitmap, and the host's back surface when the control covers the
  // host. For the wait before a show's first picture.
  void ReserveTransitionBitmaps();
  // One of them at a time, so that a wait can stop in time; false when there
  // is nothing (more) to reserve.
  bool ReserveTransitionBitmap();
  // Ends a running transition at once, without OnComplete.
  void StopTransition();
  // Moves the transition to `value` and renders that frame.
  void SetProgress(uint8_t value);
  // Discards the shown frame, leaving only the background.
  void ClearScreen();

  // --- picture loading and caption ------------------------------------------
  // Decodes, fits and pads a picture file into Picture; any failure is
  // swallowed and leaves what the failed step had not reached.
  void LoadPictureFromFile(const std::string& fileName);
  // The same, reporting the reason of a failure (empty on success).
  std::string TryLoadPictureFromFile(const std::string& fileName);
  // The same load in two halves around TPictureLoad::Run, which may run on
  // another thread; both halves on the main thread. Finishing makes the
  // result Picture, or leaves what a failed load leaves, and returns the
  // reason of a failure.
  [[nodiscard]] TPictureLoad PreparePictureLoad(const std::string& fileName) const;
  std::string FinishPictureLoad(TPictureLoad& load);
  // False when the size or the fitting that `load` was prepared for has
  // changed since (its picture would be fitted wrongly).
  [[nodiscard]] bool PictureLoadCurrent(const TPictureLoad& load) const;
  void FitPictureToControl(bool enlarge);
  void PadPicture();
  // Writes the caption straight onto the host's surface, in place of the
  // caption drawn last (which it takes off also when there is no text now).
  void DrawCaption();
  // Where DrawCaption puts the top-left corner of a text of size tw x th.
  [[nodiscard]] TPoint CaptionPlace(int tw, int th) const;

  [[nodiscard]] bool ShrinkToFit() const { return FShrinkToFit; }
  void SetShrinkToFit(bool value) { FShrinkToFit = value; }
  [[nodiscard]] bool EnlargeToFit() const { return FEnlargeToFit; }
  void SetEnlargeToFit(bool value) { FEnlargeToFit = value; }
  // Filtered scaling when fitting (area average, bilinear) instead of the
  // plain stretch.
  [[nodiscard]] bool SmoothStretch() const { return FSmoothStretch; }
  void SetSmoothStretch(bool value) { FSmoothStretch = value; }
  [[nodiscard]] bool PadToClient() const { return FPadToClient; }
  void SetPadToClient(bool value) { FPadToClient = value; }
  [[nodiscard]] const TRect& ImageRect() const { return FImageRect; }
  // Copy of the last loaded picture after fitting, before padding; none
  // until the first load.
  [[nodiscard]] const TPictureObject* PreviousPicture() const { return FPreviousPicture.get(); }
  void SetPreviousPicture(std::unique_ptr<TPictureObject> value) {
    FPreviousPicture = std::move(value);
  }

  std::string CaptionText;
  TFontSpec CaptionFont;
  uint8_t CaptionPosition = 0;  // 0 none, 1..5 (see DrawCaption), others as 3
  int32_t CaptionX = 0;
  int32_t CaptionY = 0;

  // --- state shared with the frame composer and the tests ---------------------
  [[nodiscard]] const TBitmap& ScreenBitmap() const { return FScreenBitmap; }
  // The control as the last paint drew it, without the caption.
  [[nodiscard]] const TBitmap& PaintBuffer() {
    KeepPaintedFrame();
    return FPaintBuffer;
  }
  [[nodiscard]] const TBitmap* OldBitmap() const { return FOldBitmap.get(); }
  [[nodiscard]] const TBitmap* NewBitmap() const { return FNewBitmap.get(); }
  // The memory ReserveTransitionBitmaps made, until a transition takes it.
  [[nodiscard]] const TBitmap& ReservedOldBitmap() const { return FReservedOld; }
  [[nodiscard]] const TBitmap& ReservedNewBitmap() const { return FReservedNew; }
  [[nodiscard]] const TBitmap& ReservedScreenBitmap() const { return FReservedScreen; }
  [[nodiscard]] const TRect& PictureRect() const { return FPictureRect; }
  [[nodiscard]] uint8_t Progress() const { return FProgress; }
  [[nodiscard]] bool Busy() const { return FBusy; }
  [[nodiscard]] bool Stopping() const { return FStopping; }
  [[nodiscard]] bool Painting() const { return FPainting; }
  [[nodiscard]] bool HasAnimateThread() const { return FAnimateThread != nullptr; }
  // The per-canvas lock of ScreenBitmap; ClearScreen gives up while another
  // thread holds it.
  [[nodiscard]] std::recursive_mutex& ScreenCanvasLock() { return FScreenLock; }
  // The clip that OnCustomDraw may select on the frame.
  [[nodiscard]] std::optional<TRegion>& ScreenClip() { return FScreenClip; }

  // Maps `r` (ScreenBitmap coordinates) to the host window and invalidates it.
  void InvalidatePictureArea(TRect r);
  void UpdatePictureRect();
  void SizeToPicture();

  void HandlePaint(const TRect& dirty) override;
  void MouseEnter() override;
  void MouseLeave() override;

 protected:
  void Paint() override;
  void Resized() override;
  virtual void PictureChanged();
  void BgPictureChanged();

 private:
  friend class TAnimateThread;

  // What preparing a transition reads of the control, taken on the main
  // thread.
  struct TPrepareInput {
    TPixel Background = 0;
    TRect Client;
    bool Center = false;
    bool Stretch = false;
    bool StretchFine = false;
  };
  [[nodiscard]] TPrepareInput PrepareInput() const;
  void PrepareTransition();
  // The screen, old and new bitmaps of a transition starting; any thread.
  void PrepareBitmaps(const TPrepareInput& in);
  // Places the screen bitmap in `client`; under ScreenLock.
  void PlacePicture(const TRect& client, bool center);
  // One step of ReserveTransitionBitmap in the component's own memory: the
  // spare bitmap, or the others.
  bool ReserveOwnBitmap(bool spare);
  void Animate();
  void AnimateHere();
  void StepFrame();
  // StepFrame as the worker has the main thread run it.
  void StepFrameForWorker();
  // The next frame step as a worker composes it itself; not Valid when the
  // main thread must run the whole step (StepFrameForWorker).
  struct TWorkerFrame {
    bool Valid = false;
    uint8_t From = 0, To = 0;  // the progress before and after the step
    TShowStyle Style = 0;
    uint16_t Step = 0;
    uint64_t Serial = 0;  // FFrameSerial when planned
    bool First = false;   // the transition's first frame, not a step
    TFrameResult Frame;
    std::chrono::steady_clock::time_point Start;
    std::chrono::steady_clock::duration Compose{};
  };
  // Main thread.
  [[nodiscard]] TWorkerFrame PlanWorkerFrame();
  [[nodiscard]] TWorkerFrame PlanFrameTo(int to);
  // Main thread, once the worker has made a transition's bitmaps: the first
  // frame, planned for the worker or (with a frame handler) shown here.
  [[nodiscard]] TWorkerFrame PlanFirstFrame();
  // The worker: composes the planned frame into the spare bitmap.
  void ComposeWorkerFrame(TWorkerFrame& frame);
  // Main thread: shows the frame the worker composed, or runs the whole step
  // when the transition changed meanwhile.
  void FinishWorkerFrame(TWorkerFrame& frame);
  void FinishTransition();
  void WorkerEnded(bool sawManual);
  // Joins the workers that have ended; with `wait`, first waits for all.
  void ReapWorkers(bool wait);
  void ComposeFrame();
  // Composes the frame at `progress` into the spare bitmap; any thread.
  TFrameResult ComposeSpare(uint8_t progress, TShowStyle style, uint16_t step,
                            const TFrameHooks& hooks);
  // Main thread: makes the composed spare the shown frame, invalidates what
  // changed, paints and draws the caption.
  void ShowComposed(const TFrameResult& frame, std::chrono::steady_clock::time_point start,
                    std::chrono::steady_clock::duration compose);
  void ReleaseTransitionBitmaps();
  // `picture` scaled to fit the control, as FitPictureToControl does.
  [[nodiscard]] TBitmap FittedToControl(TBitmap picture, bool enlarge) const;
  [[nodiscard]] TLoadRequest LoadRequest() const;
  void ShowPadded(TBitmap picture, TSize previous);
  void ShowPadded(TPaddedPicture padded);
  [[nodiscard]] TPictureLoad::TPadding Padding() const;
  [[nodiscard]] bool AtEnd() const { return FProgress == (FReverse ? 0 : 100); }
  // At the end, or a run that can never get there was cut short.
  [[nodiscard]] bool TransitionEnded() const { return AtEnd() || FEndAtOnce; }
  [[nodiscard]] uint8_t StartValue() const { return FReverse ? 100 : 0; }
  [[nodiscard]] TRect ScreenTargetRect() const;
  // Where a paint draws the frame (unclipped); empty without a frame.
  [[nodiscard]] TRect FrameTarget() const;
  // The part of the control that the frame covers; it is opaque.
  [[nodiscard]] TRect FrameCover() const;
  // Draws `frame`, placed at `target` (stretched or not), into the part `r`
  // of the control on `dst`, whose origin lies at `origin` of the control;
  // in bands on `pool` when there is one.
  static void DrawFrame(TBitmap& dst, TPoint origin, const TRect& r, const TBitmap& frame,
                        const TRect& target, bool stretch, TWorkerPool* pool);
  // Draws the frame as it was last painted into `r` of PaintBuffer, which
  // holds it only where it was read.
  void FillInPaintBuffer(const TRect& r);
  // Puts the frame as it was last painted into all of PaintBuffer, before
  // the bitmap that holds it changes.
  void KeepPaintedFrame();
  // The frame covers the host window 1:1, unstretched, and the host offers a
  // back surface: the screen and the spare bitmap can be its two surfaces.
  [[nodiscard]] bool FitsHostSurfaces() const;
  // At a transition's start: draws the frames in the host's two surfaces when
  // they fit, in bitmaps of the component's own otherwise. Main thread.
  void SettleHostSurfaces();
  // The screen and the spare bitmap take copies of their pixels as their own
  // (the caption's ink taken off) and stop drawing on the host.
  void LeaveHostSurfaces();
  // Forgets the host's surfaces without keeping what they hold.
  void DropHostSurfaces();
  // Puts the frame's pixels back under the caption's ink in `frame`.
  void TakeInkOff(TBitmap& frame);
  // Copies the frame's pixels kept from under the ink into `dst`, inside
  // `within` (control coordinates, as the kept room is).
  void PutBackUnderInk(TBitmap& dst, const TRect& within) const;
  // What the background drawn into PaintBuffer depends on.
  struct TBackgroundKey {
    TRect Cover;
    TPoint Size;
    TColor Color = clBlack;
    TBackgroundMode Mode = bmNone;
    uint32_t PictureVersion = 0;
    friend bool operator==(const TBackgroundKey&, const TBackgroundKey&) = default;
  };
  // Draws the background into `r` of PaintBuffer, except under `cover`.
  void PaintBackground(const TRect& r, const TRect& cover);

  TEventLoop& FLoop;
  TRandom& FRandom;

  bool FAutoSize = true;
  TBackgroundMode FBgMode = bmTiled;
  TPictureObject FBgPicture;
  bool FCenter = false;
  // The worker reads these without a lock; only the main thread writes them.
  std::atomic<uint16_t> FDelay = 30;
  std::atomic<bool> FManual = false;
  TPictureObject FPicture;
  std::atomic<bool> FReverse = false;
  bool FStretch = false;
  bool FStretchFine = false;
  uint16_t FStep = 4;
  TShowStyle FStyle = 101;
  bool FThreaded = true;
  std::atomic<bool> FComposeOnWorker = false;
  TThreadPriority FThreadPriority = tpNormal;

  TBitmap FScreenBitmap;
  std::recursive_mutex FScreenLock;
  TBitmap FPaintBuffer;
  std::recursive_mutex FPaintBufferLock;
  // Where the frame as last painted is: still in ScreenBitmap, in the spare
  // bitmap (a frame composed since, not painted yet), or in PaintBuffer.
  enum TPaintedFrame : uint8_t { pfScreen, pfSpare, pfPaintBuffer };
  TPaintedFrame FPaintedFrame = pfPaintBuffer;
  TRect FPaintedTarget;  // where it was drawn
  bool FPaintedStretch = false;
  // The frame before the last one; the next frame is composed here.
  TBitmap FSpareBitmap;
  // What the screen and the spare bitmap hold, told against this
  // transition's old and new bitmaps: a frame composed into the spare bitmap
  // then rewrites only what differs. None when unknown; anything but a
  // frame's composing that writes into a bitmap drops its trace.
  std::optional<TFrameTrace> FScreenTrace;
  std::optional<TFrameTrace> FSpareTrace;
  // The host whose surface and back surface the screen and the spare bitmap
  // draw in (see SettleHostSurfaces): a frame is shown as composed, and
  // presenting it is the window system's copy alone. None otherwise.
  TWindow* FSurfacesHost = nullptr;
  // On the host's surfaces the caption's ink lies in the screen bitmap, the
  // frame's own pixels under it in FUnderInk, which covers FInkRoom (all that
  // the caption may have written). The ink is taken off before the bitmap
  // is read as the frame or composed into.
  bool FInkInFrame = false;
  TBitmap FUnderInk;
  TRect FInkRoom;
  // Draws the frames in bands; started with the first transition (under
  // ScreenLock), so a component that never animates starts no thread.
  std::unique_ptr<TWorkerPool> FComposePool;
  // Where the last frame of this transition differed from the old picture:
  // the next frame's presented area includes it, so what that frame puts
  // back reaches the screen too.
  TRect FLastDrawn;
  // The background in PaintBuffer was drawn for this; none before a paint.
  std::optional<TBackgroundKey> FPaintedBackground;
  uint32_t FBgVersion = 0;  // counts the background picture's changes
  std::unique_ptr<TBitmap> FOldBitmap;
  std::unique_ptr<TBitmap> FNewBitmap;
  TBitmap FReservedOld;  // see ReserveTransitionBitmaps
  TBitmap FReservedNew;
  TBitmap FReservedScreen;
  bool FHostBackReserved = false;
  std::optional<TRegion> FScreenClip;
  TRect FPictureRect;
  std::atomic<uint8_t> FProgress = 0;
  bool FBusy = false;
  std::atomic<bool> FStopping = false;
  bool FPainting = false;
  // The worker makes the bitmaps of the transition started; no frame yet.
  bool FPreparing = false;
  TPrepareInput FPrepareInput;  // for that worker, set before it starts
  std::unique_ptr<TAnimateThread> FAnimateThread;
  // Workers that have let go of the component, waiting to be joined.
  std::vector<std::unique_ptr<TAnimateThread>> FEndedThreads;
  int FWorkerStepDepth = 0;   // frame steps being run for the worker
  uint64_t FFrameSerial = 0;  // counts the frames shown
  // A reversed style-0 run without OnCustomDraw: the composer keeps putting
  // the progress back to 100, so the run ends after its first frame.
  std::atomic<bool> FEndAtOnce = false;

  TRect FImageRect;
  std::unique_ptr<TPictureObject> FPreviousPicture;
  bool FShrinkToFit = false;
  bool FEnlargeToFit = false;
  bool FPadToClient = false;
  bool FSmoothStretch = false;
  std::unique_ptr<TTextRenderer> FTextRenderer;  // made at the first caption
  TRect FCaptionInk;  // where the last caption's ink lies on the host's surface
};

// The published form of the component; adds nothing.
class TVorelscreen : public TCustomVorelscreen {
 public:
  using TCustomVorelscreen::TCustomVorelscreen;
};
