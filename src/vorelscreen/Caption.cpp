// The caption: one line of text written over the shown frame, straight onto
// the host's surface after each composed frame.
#include "base/Arith.h"
#include "raster/Blit.h"
#include "vorelscreen/Vorelscreen.h"

TPoint TCustomVorelscreen::CaptionPlace(int tw, int th) const {
  const int w = Width();
  const int h = Height();
  if (CaptionPosition == 5) {
    // Kept on the control; a text that starts inside may still run over.
    int x = std::max(CaptionX, 0);
    int y = std::max(CaptionY, 0);
    if (x > w) x = w - tw;
    if (y > h) y = h - th;
    return {x, y};
  }
  const int x = Div(w - tw, 2);
  // Where the centred picture puts the image's top edge.
  const int top = Div(h - FImageRect.Height(), 2);
  int y = 0;
  switch (CaptionPosition) {
    case 1:
      y = top + FImageRect.Height() + 10;
      break;
    case 2:
      y = top - (th + 10);
      break;
    case 4:
      y = 10;
      break;
    default:
      y = h - (th + 10);
      break;
  }
  return {std::max(x, 0), std::max(y, 10)};
}

// The caption's smoothed edges are blended onto what lies under them, so it is
// always drawn onto caption-free pixels: first the place of the last caption
// gets back the painted frame (PaintBuffer never holds the caption), then the
// text is drawn. Where a frame repaints nothing, drawing again thus gives the
// same pixels instead of blending the edges onto themselves. When the frame
// is the host's surface, the pixels under the ink are kept apart instead, so
// that the frame is read and composed into without the caption.
void TCustomVorelscreen::DrawCaption() {
  if (!Parent()) return;
  TWindow& host = *Parent();
  std::lock_guard lock(host.CanvasLock());
  std::lock_guard buffer(FPaintBufferLock);
  std::lock_guard screen(FScreenLock);
  TBitmap& surface = host.Surface();
  const bool inFrame = FSurfacesHost == &host && FScreenBitmap.Data() == surface.Data();
  const TRect bounds = BoundsRect();
  const TRect last = FCaptionInk.Intersected(bounds);
  if (FInkInFrame) {
    TakeInkOff(FScreenBitmap);
  } else if (!last.IsEmpty() && !inFrame) {
    FillInPaintBuffer(last.Translated(-Left(), -Top()));
    CopyRect(surface, {last.Left, last.Top}, FPaintBuffer, last.Translated(-Left(), -Top()));
  }
  TRect shown = last;
  FCaptionInk = {};
  if (!CaptionText.empty() && CaptionPosition != 0) {
    if (!FTextRenderer) FTextRenderer = CreateTextRenderer();
    const TSize extent = FTextRenderer->Measure(CaptionFont, CaptionText);
    const TPoint at = CaptionPlace(extent.Width, extent.Height);
    const int x = Left() + at.X;
    const int y = Top() + at.Y;
    // All the ink may reach: past the text's cell (the hook of a "j", an
    // italic overhang), though not by a cell's height.
    const int reach = extent.Height;
    const TRect room =
        TRect{x - reach, y - reach, x + extent.Width + reach, y + extent.Height + reach}
            .Intersected(bounds);
    if (inFrame && !room.IsEmpty()) {
      FInkRoom = room;
      FUnderInk.SetSizeForOverwrite(room.Width(), room.Height());
      CopyRect(FUnderInk, {0, 0}, surface, room);
      FInkInFrame = true;
    }
    // The ink, not the advance box: glyphs may reach past it.
    FCaptionInk = FTextRenderer->Draw(surface, room, x, y, CaptionFont, CaptionText);
  }
  shown = shown.United(FCaptionInk);
  if (!shown.IsEmpty()) host.Present(shown);
}
