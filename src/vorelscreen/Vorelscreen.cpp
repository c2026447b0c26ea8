// The component's state, setters, geometry and painting.
#include "vorelscreen/Vorelscreen.h"

#include <algorithm>
#include <optional>

#include "base/Arith.h"
#include "effects/ComposeFrame.h"
#include "raster/Blit.h"
#include "vorelscreen/AnimateThread.h"

TRect FitRect(const TRect& s, const TRect& d) {
  const int sw = s.Width();
  const int sh = s.Height();
  const int dw = d.Width();
  const int dh = d.Height();
  int width = 0;
  int height = 0;
  if (static_cast<double>(dh) / sh > static_cast<double>(dw) / sw) {
    width = dw;
    height = MulDiv(sh, dw, sw);
  } else {
    width = MulDiv(sw, dh, sh);
    height = dh;
  }
  return TRect::FromSize(d.Left + Div(dw - width, 2), d.Top + Div(dh - height, 2), width, height);
}

TCustomVorelscreen::TCustomVorelscreen(TEventLoop& loop, TRandom& random)
    : FLoop(loop), FRandom(random) {
  FPicture.OnChange = [this] { PictureChanged(); };
  FBgPicture.OnChange = [this] { BgPictureChanged(); };
  SetBounds(0, 0, 100, 100);
}

TCustomVorelscreen::~TCustomVorelscreen() {
  BeginDestroy();
  if (FAnimateThread) {
    FAnimateThread->Terminate();
    if (FWorkerStepDepth > 0) {
      FAnimateThread->Abandon();
      FinishTransition();
    }
    while (FAnimateThread) Loop().ProcessMessages(FDelay + 1);
  }
  ReapWorkers(true);
  DropHostSurfaces();
}

void TCustomVorelscreen::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  if (FAutoSize) SizeToPicture();
}

void TCustomVorelscreen::SetBgMode(TBackgroundMode value) {
  if (value == FBgMode) return;
  FBgMode = value;
  if (FBgPicture.HasGraphic() && !FPainting) Invalidate();
}

void TCustomVorelscreen::SetCenter(bool value) {
  if (value == FCenter) return;
  FCenter = value;
  if (!FPicture.HasGraphic()) return;
  UpdatePictureRect();
  if (!FScreenBitmap.IsEmpty() && !FPainting) Invalidate();
}

void TCustomVorelscreen::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  if (!FScreenBitmap.IsEmpty() && !FPainting) Invalidate();
}

void TCustomVorelscreen::SetStretchFine(bool value) {
  if (value == FStretchFine) return;
  FStretchFine = value;
  if (!FScreenBitmap.IsEmpty() && !FPainting) Invalidate();
}

void TCustomVorelscreen::SetStep(int value) {
  FStep = static_cast<uint16_t>(std::clamp(value, 1, 100));
}

void TCustomVorelscreen::PictureChanged() {
  if (Destroying()) return;
  if (FPicture.HasGraphic() && FAutoSize) SizeToPicture();
  if (OnChange) OnChange(*this);
}

void TCustomVorelscreen::BgPictureChanged() {
  ++FBgVersion;
  if (FBgMode != bmNone && !FPainting) Invalidate();
}

void TCustomVorelscreen::SizeToPicture() {
  if (FPicture.HasGraphic() && Align() == alNone)
    SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
}

void TCustomVorelscreen::UpdatePictureRect() {
  std::lock_guard lock(FScreenLock);  // a worker may be preparing a transition
  PlacePicture(ClientRect(), FCenter);
}

void TCustomVorelscreen::InvalidatePictureArea(TRect r) {
  const TRect& p = FPictureRect;
  if (FStretch) {
    const TRect d = FStretchFine ? FitRect(p, ClientRect()) : ClientRect();
    r = {d.Left + MulDiv(r.Left, d.Width(), p.Width()),
         d.Top + MulDiv(r.Top, d.Height(), p.Height()),
         d.Left + MulDiv(r.Right, d.Width(), p.Width()),
         d.Top + MulDiv(r.Bottom, d.Height(), p.Height())};
  } else {
    if (FCenter) r.Translate(p.Left, p.Top);
    r.Intersect(p);
  }
  if (Destroying() || !Parent()) return;
  Parent()->Invalidate(r.Translated(Left(), Top()));
}

void TCustomVorelscreen::ClearScreen() {
  if (FBusy || FScreenBitmap.IsEmpty()) return;
  std::lock_guard buffer(FPaintBufferLock);
  std::unique_lock lock(FScreenLock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  KeepPaintedFrame();
  DropHostSurfaces();
  FScreenBitmap = TBitmap();
  FSpareBitmap = TBitmap();
  FScreenTrace.reset();
  FSpareTrace.reset();
  lock.unlock();
  Invalidate();
}

void TCustomVorelscreen::Resized() {
  if (FPicture.HasGraphic()) UpdatePictureRect();
  if (!FScreenBitmap.IsEmpty() && !FPainting) Invalidate();
}

void TCustomVorelscreen::HandlePaint(const TRect& dirty) {
  // A paint that cannot run now leaves its area invalid for the next one.
  if (FPainting || !Loop().IsMainThread()) {
    if (Parent()) Parent()->Invalidate(dirty);
    return;
  }
  FPainting = true;
  try {
    TGraphicControl::HandlePaint(dirty);
  } catch (...) {
    FPainting = false;
    throw;
  }
  FPainting = false;
}

void TCustomVorelscreen::MouseEnter() {
  TGraphicControl::MouseEnter();
  if (OnMouseEnter) OnMouseEnter(*this);
}

void TCustomVorelscreen::MouseLeave() {
  TGraphicControl::MouseLeave();
  if (OnMouseLeave) OnMouseLeave(*this);
}

TRect TCustomVorelscreen::FrameTarget() const {
  if (FScreenBitmap.IsEmpty()) return {};
  if (FStretch) return ScreenTargetRect();
  return TRect::FromSize(FPictureRect.Left, FPictureRect.Top, FScreenBitmap.Width(),
                         FScreenBitmap.Height());
}

TRect TCustomVorelscreen::FrameCover() const {
  return FrameTarget().Intersected(ClientRect());
}

void TCustomVorelscreen::DrawFrame(TBitmap& dst, TPoint origin, const TRect& r,
                                   const TBitmap& frame, const TRect& target, bool stretch,
                                   TWorkerPool* pool) {
  if (frame.IsEmpty()) return;
  const TRect part = r.Intersected(target);
  if (part.IsEmpty()) return;
  // In bands, so that a large frame's copy uses the cores its compose used:
  // at 3840x2160 the copy to the window took about as long as the compose, on
  // one core while the others waited.
  TWorkerPool::RunInBands(pool, part, 0, [&](const TRect& band) {
    if (!stretch) {
      CopyRect(dst, {band.Left + origin.X, band.Top + origin.Y}, frame,
               band.Translated(-target.Left, -target.Top));
      return;
    }
    const TRegion within(band.Translated(origin.X, origin.Y));
    StretchCopy(dst, target.Translated(origin.X, origin.Y), frame, frame.Bounds(), &within);
  });
}

void TCustomVorelscreen::FillInPaintBuffer(const TRect& r) {
  std::lock_guard lock(FPaintBufferLock);
  std::lock_guard screen(FScreenLock);
  if (FPaintedFrame == pfPaintBuffer) return;
  const TBitmap& frame = FPaintedFrame == pfScreen ? FScreenBitmap : FSpareBitmap;
  const TRect part = r.Intersected(FPaintBuffer.Bounds());
  DrawFrame(FPaintBuffer, {0, 0}, part, frame, FPaintedTarget, FPaintedStretch, FComposePool.get());
  if (FInkInFrame && &frame == &FScreenBitmap) PutBackUnderInk(FPaintBuffer, part);
}

void TCustomVorelscreen::KeepPaintedFrame() {
  std::lock_guard lock(FPaintBufferLock);
  FillInPaintBuffer(FPaintBuffer.Bounds());
  FPaintedFrame = pfPaintBuffer;
}

// The background only where the frame, which is opaque, leaves it visible.
void TCustomVorelscreen::PaintBackground(const TRect& r, const TRect& cover) {
  const TRect client = ClientRect();
  const TPixel color = ColorToPixel(Color());
  const int gw = FBgPicture.Width();
  const int gh = FBgPicture.Height();
  const TRegion visible = TRegion(r).Subtracted(TRegion(cover));
  for (const TRect& part : visible.Rects()) {
    FPaintBuffer.FillRect(part, color);
    if (!FBgPicture.HasGraphic()) continue;
    switch (FBgMode) {
      case bmTiled: {
        if (gw == 0 || gh == 0) break;
        // One row and column more than fit whole; the last are clipped. Only
        // the tiles that reach into `part` are drawn.
        const int lastRow = std::min(client.Height() / gh, (part.Bottom - 1 - client.Top) / gh);
        const int lastCol = std::min(client.Width() / gw, (part.Right - 1 - client.Left) / gw);
        for (int row = (part.Top - client.Top) / gh; row <= lastRow; ++row)
          for (int col = (part.Left - client.Left) / gw; col <= lastCol; ++col)
            FBgPicture.Draw(FPaintBuffer, {client.Left + gw * col, client.Top + gh * row}, part);
        break;
      }
      case bmStretched:
        FBgPicture.StretchDraw(FPaintBuffer, client, part);
        break;
      case bmCentered:
        FBgPicture.Draw(FPaintBuffer, {Div(client.Width() - gw, 2), Div(client.Height() - gh, 2)},
                        part);
        break;
      case bmNone:
        break;
    }
  }
}

// PaintBuffer holds the whole control as the last paint drew it, without
// the caption: the caption is taken off from it, and the next transition
// starts from it. The frame is not copied there: the part of PaintBuffer
// under it is filled in from the bitmap that still holds the frame as it was
// painted, when read. (Styles may change pixels outside the rectangles they
// invalidate, so PaintBuffer cannot be drawn only where the screen is.) The
// background is drawn there only when it or the frame's place changed, and
// only where the frame leaves it. The screen receives the painted part from
// both, so it never shows a half-drawn frame.
void TCustomVorelscreen::Paint() {
  const TRect clip = PaintClip().Translated(-Left(), -Top());
  std::unique_lock<std::recursive_mutex> canvas;
  if (Parent()) canvas = std::unique_lock(Parent()->CanvasLock());
  std::lock_guard lock(FPaintBufferLock);
  std::lock_guard screen(FScreenLock);
  if (FPaintBuffer.Width() != Width() || FPaintBuffer.Height() != Height())
    FPaintBuffer.SetSize(Width(), Height());
  const TBackgroundKey key{FrameCover(), {Width(), Height()}, Color(), FBgMode, FBgVersion};
  if (FPaintedBackground != key) {
    PaintBackground(ClientRect(), key.Cover);
    FPaintedBackground = key;
  }
  FPaintedFrame = pfScreen;
  FPaintedTarget = FrameTarget();
  FPaintedStretch = FStretch;
  if (!Parent()) return;
  TBitmap& surface = Parent()->Surface();
  const TRegion background = TRegion(clip).Subtracted(TRegion(key.Cover));
  for (const TRect& r : background.Rects())
    CopyRect(surface, {r.Left + Left(), r.Top + Top()}, FPaintBuffer, r);
  if (FSurfacesHost == Parent() && FitsHostSurfaces() && FScreenBitmap.Borrowed()) {
    // The frame is the surface: only the caption comes off where this paints.
    if (FInkInFrame) PutBackUnderInk(FScreenBitmap, clip);
    return;
  }
  LeaveHostSurfaces();
  DrawFrame(surface, {Left(), Top()}, clip, FScreenBitmap, FPaintedTarget, FStretch,
            FComposePool.get());
}

void TCustomVorelscreen::ComposeFrame() {
  TFrameHooks hooks;
  if (OnBeforeNewFrame)
    hooks.BeforeNewFrame = [this](const TBitmap& picture, TBitmap& screen) {
      OnBeforeNewFrame(*this, picture, screen);
    };
  if (OnCustomDraw)
    hooks.CustomDraw = [this](const TBitmap& picture, TBitmap& screen,
                              std::optional<TRegion>& clip) {
      FScreenClip.reset();
      OnCustomDraw(*this, picture, screen);
      clip = std::move(FScreenClip);
      FScreenClip.reset();
    };
  using TClock = std::chrono::steady_clock;
  const TClock::time_point start = TClock::now();
  const TFrameResult frame = ComposeSpare(FProgress, FStyle, FStep, hooks);
  ShowComposed(frame, start, TClock::now() - start);
}

TFrameResult TCustomVorelscreen::ComposeSpare(uint8_t progress, TShowStyle style, uint16_t step,
                                              const TFrameHooks& hooks) {
  // The frame is composed into the spare bitmap, so the one painted last
  // stays where it is; it is copied only when it has not been painted.
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard lock(FScreenLock);
  if (FPaintedFrame == pfSpare) KeepPaintedFrame();
  if (!FComposePool) FComposePool = std::make_unique<TWorkerPool>();
  TFrameResult frame =
      ::ComposeFrame(FSpareBitmap, *FOldBitmap, *FNewBitmap, progress, style, step, FRandom, hooks,
                     FComposePool.get(), 0, FSpareTrace ? &*FSpareTrace : nullptr);
  // The caller reads the frame's rectangles; its trace stays here.
  FSpareTrace = std::move(frame.Trace);
  return frame;
}

void TCustomVorelscreen::ShowComposed(const TFrameResult& frame,
                                      std::chrono::steady_clock::time_point start,
                                      std::chrono::steady_clock::duration compose) {
  // Presenting starts here: showing the frame in place waits for the window
  // system to be done with the surface it is to be composed into next.
  const auto shown = std::chrono::steady_clock::now();
  std::optional<std::vector<TRect>> differ;
  {
    std::unique_lock<std::recursive_mutex> canvas;
    if (FSurfacesHost) canvas = std::unique_lock(FSurfacesHost->CanvasLock());
    std::lock_guard buffer(FPaintBufferLock);
    std::lock_guard lock(FScreenLock);
    // A transition prepared on a worker may have sized the bitmaps anew.
    if (FSurfacesHost && (FSurfacesHost != Parent() || !FitsHostSurfaces() ||
                          !FScreenBitmap.Borrowed() || !FSpareBitmap.Borrowed()))
      LeaveHostSurfaces();
    std::swap(FScreenBitmap, FSpareBitmap);
    std::swap(FScreenTrace, FSpareTrace);
    // Two frames of a region style differ only where their areas of the new
    // picture do: only that is presented, not the whole frame. Not when the
    // after-frame event may draw anywhere in it.
    if (FScreenTrace && FSpareTrace && !OnAfterNewFrame)
      differ = WhereFramesDiffer(*FScreenTrace, *FSpareTrace, FScreenBitmap.Bounds(),
                                 FComposePool.get());
    if (FPaintedFrame == pfScreen) FPaintedFrame = pfSpare;
    if (FSurfacesHost) {
      // The composed frame becomes the surface; the caption stays on the
      // screen until the frame is presented with its own.
      FSurfacesHost->FlipSurfaces();
      if (FInkInFrame) TakeInkOff(FSpareBitmap);
    }
  }
  ++FFrameSerial;
  if (frame.ProgressSetTo100) {
    FProgress = 100;
    if (FReverse) FEndAtOnce = true;
  }
  if (!frame.Composed) return;
  std::vector<TRect> changed;
  if (differ) {
    changed = std::move(*differ);
  } else {
    for (const TRect& r : frame.Changed) InvalidatePictureArea(r);
    // What this frame or the last one changed reaches the screen, not only
    // the rectangles the style reports.
    changed.push_back(frame.Drawn.United(FLastDrawn));
  }
  FLastDrawn = frame.Drawn;
  for (TRect r : changed) {
    // Stretched, the rounded mapping of a left or top edge can miss the
    // screen pixel sampled from it: one frame pixel more there.
    if (FStretch) r = TRect{r.Left - 1, r.Top - 1, r.Right, r.Bottom};
    r.Intersect(FScreenBitmap.Bounds());
    if (!r.IsEmpty()) InvalidatePictureArea(r);
  }
  if (OnAfterNewFrame) {
    OnAfterNewFrame(*this, *FNewBitmap, FScreenBitmap);
    std::lock_guard lock(FScreenLock);
    FScreenTrace.reset();
  }
  {
    // The frame and the caption drawn over it are presented together: the
    // caption need not wait for the window system to take the frame.
    std::optional<TPresentHold> hold;
    if (Parent()) hold.emplace(*Parent());
    if (!FPainting) Update();
    DrawCaption();
  }
  if (OnFrameTimed) OnFrameTimed(start, compose, std::chrono::steady_clock::now() - shown);
}

bool TCustomVorelscreen::FitsHostSurfaces() const {
  const TWindow* host = Parent();
  return host != nullptr && !FStretch && !FScreenBitmap.IsEmpty() &&
         BoundsRect() == host->ClientRect() && FrameTarget() == ClientRect();
}

void TCustomVorelscreen::SettleHostSurfaces() {
  std::unique_lock<std::recursive_mutex> canvas;
  if (Parent()) canvas = std::unique_lock(Parent()->CanvasLock());
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard lock(FScreenLock);
  TBitmap* back = FitsHostSurfaces() ? Parent()->BackSurface() : nullptr;
  if (back == nullptr) {
    LeaveHostSurfaces();
    return;
  }
  TWindow& host = *Parent();
  TBitmap& surface = host.Surface();
  if (FSurfacesHost == &host && FScreenBitmap.Data() == surface.Data() &&
      FSpareBitmap.Data() == back->Data())
    return;
  LeaveHostSurfaces();
  // The surface shows the painted frame with the caption over it; the frame
  // alone is in PaintBuffer once kept there.
  KeepPaintedFrame();
  FScreenBitmap.Borrow(surface.Data(), surface.Width(), surface.Height());
  FSpareBitmap.Borrow(back->Data(), back->Width(), back->Height());
  FScreenTrace.reset();
  FSpareTrace.reset();
  FInkRoom = FCaptionInk.Intersected(ClientRect());
  FInkInFrame = !FInkRoom.IsEmpty();
  if (FInkInFrame) {
    FUnderInk.SetSizeForOverwrite(FInkRoom.Width(), FInkRoom.Height());
    CopyRect(FUnderInk, {0, 0}, FPaintBuffer, FInkRoom);
  }
  FSurfacesHost = &host;
  host.OnSurfacesLost = [this] { LeaveHostSurfaces(); };
}

void TCustomVorelscreen::LeaveHostSurfaces() {
  if (!FSurfacesHost) return;
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard lock(FScreenLock);
  // A plain assignment would write into the borrowed pixels.
  const bool inkInFrame = FInkInFrame && FScreenBitmap.Borrowed();
  for (TBitmap* b : {&FScreenBitmap, &FSpareBitmap}) {
    if (!b->Borrowed()) continue;
    TBitmap own(*b);
    std::swap(*b, own);
  }
  if (inkInFrame) TakeInkOff(FScreenBitmap);
  DropHostSurfaces();
}

void TCustomVorelscreen::DropHostSurfaces() {
  if (!FSurfacesHost) return;
  FSurfacesHost->OnSurfacesLost = nullptr;
  FSurfacesHost = nullptr;
  FInkInFrame = false;
}

void TCustomVorelscreen::TakeInkOff(TBitmap& frame) {
  PutBackUnderInk(frame, FInkRoom);
  FInkInFrame = false;
}

void TCustomVorelscreen::PutBackUnderInk(TBitmap& dst, const TRect& within) const {
  const TRect under = within.Intersected(FInkRoom);
  if (!under.IsEmpty())
    CopyRect(dst, {under.Left, under.Top}, FUnderInk,
             under.Translated(-FInkRoom.Left, -FInkRoom.Top));
}
