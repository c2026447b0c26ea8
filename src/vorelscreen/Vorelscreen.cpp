// The component's state, setters, geometry and painting.
#include "vorelscreen/Vorelscreen.h"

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

TCustomVorelscreen::TCustomVorelscreen(TEventLoop& loop) : FLoop(loop) {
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
  if (FBgMode != bmNone && !FPainting) Invalidate();
}

void TCustomVorelscreen::SizeToPicture() {
  if (FPicture.HasGraphic() && Align() == alNone)
    SetBounds(Left(), Top(), FPicture.Width(), FPicture.Height());
}

void TCustomVorelscreen::UpdatePictureRect() {
  if (FScreenBitmap.IsEmpty()) return;
  FPictureRect = FScreenBitmap.Bounds();
  if (FCenter)
    FPictureRect.Translate(Div(Width() - FScreenBitmap.Width(), 2),
                           Div(Height() - FScreenBitmap.Height(), 2));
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
  std::unique_lock lock(FScreenLock, std::try_to_lock);
  if (!lock.owns_lock()) return;
  FScreenBitmap = TBitmap();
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

void TCustomVorelscreen::PaintBackground() {
  const TRect client = ClientRect();
  FPaintBuffer.FillRect(client, ColorToPixel(Color()));
  if (!FBgPicture.HasGraphic()) return;
  const int gw = FBgPicture.Width();
  const int gh = FBgPicture.Height();
  switch (FBgMode) {
    case bmTiled:
      if (gw == 0 || gh == 0) return;
      // One row and column more than fit whole; the last are clipped.
      for (int row = 0; row <= client.Height() / gh; ++row)
        for (int col = 0; col <= client.Width() / gw; ++col)
          FBgPicture.Draw(FPaintBuffer, {client.Left + gw * col, client.Top + gh * row});
      break;
    case bmStretched:
      FBgPicture.StretchDraw(FPaintBuffer, client);
      break;
    case bmCentered:
      FBgPicture.Draw(FPaintBuffer, {Div(client.Width() - gw, 2), Div(client.Height() - gh, 2)});
      break;
    case bmNone:
      break;
  }
}

void TCustomVorelscreen::PaintFrame() {
  std::lock_guard lock(FScreenLock);
  if (FScreenBitmap.IsEmpty()) return;
  if (!FStretch)
    CopyRect(FPaintBuffer, {FPictureRect.Left, FPictureRect.Top}, FScreenBitmap,
             FScreenBitmap.Bounds());
  else
    StretchCopy(FPaintBuffer, ScreenTargetRect(), FScreenBitmap, FScreenBitmap.Bounds());
}

// The whole client area is assembled in PaintBuffer first, so the screen
// never shows a half-drawn frame; only the part being painted is copied.
void TCustomVorelscreen::Paint() {
  if (FPaintBuffer.Width() != Width() || FPaintBuffer.Height() != Height())
    FPaintBuffer.SetSize(Width(), Height());
  {
    std::lock_guard lock(FPaintBufferLock);
    PaintBackground();
    PaintFrame();
  }
  if (!Parent()) return;
  std::lock_guard lock(Parent()->CanvasLock());
  const TRect clip = PaintClip();
  CopyRect(Parent()->Surface(), {clip.Left, clip.Top}, FPaintBuffer,
           clip.Translated(-Left(), -Top()));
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
  TFrameResult frame;
  {
    std::lock_guard lock(FScreenLock);
    frame =
        ::ComposeFrame(FScreenBitmap, *FOldBitmap, *FNewBitmap, FProgress, FStyle, FStep, hooks);
  }
  if (frame.ProgressSetTo100) {
    FProgress = 100;
    if (FReverse) FEndAtOnce = true;
  }
  if (!frame.Composed) return;
  for (const TRect& r : frame.Changed) InvalidatePictureArea(r);
  if (OnAfterNewFrame) OnAfterNewFrame(*this, *FNewBitmap, FScreenBitmap);
  const TClock::time_point composed = TClock::now();
  if (!FPainting) Update();
  DrawCaption();
  if (OnFrameTimed) OnFrameTimed(start, composed - start, TClock::now() - composed);
}
