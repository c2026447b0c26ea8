// The caption: one line of text written over the shown frame, straight onto
// the host's surface after each composed frame.
#include "base/Arith.h"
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

void TCustomVorelscreen::DrawCaption() {
  if (CaptionText.empty() || CaptionPosition == 0 || !Parent()) return;
  TWindow& host = *Parent();
  std::lock_guard lock(host.CanvasLock());
  if (!FTextRenderer) FTextRenderer = CreateTextRenderer();
  const TTextExtent extent = FTextRenderer->Measure(CaptionFont, CaptionText);
  const TPoint at = CaptionPlace(extent.Width, extent.Height);
  const TRect bounds = BoundsRect();
  const int x = Left() + at.X;
  const int y = Top() + at.Y;
  FTextRenderer->Draw(host.Surface(), bounds, x, y, CaptionFont, CaptionText);
  // Italic glyphs lean past their advance.
  const int lean = CaptionFont.Italic ? extent.Height / 2 : 0;
  host.Present(TRect::FromSize(x, y, extent.Width + lean, extent.Height).Intersected(bounds));
}
