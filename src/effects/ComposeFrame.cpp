#include "effects/ComposeFrame.h"

#include <algorithm>

#include "effects/StyleTable.h"
#include "raster/Blit.h"

namespace {

// Copies Src of the new picture into Dest, without scaling when the sizes agree.
void CopyPiece(TFrameContext& c) {
  if (c.Dest.Width() == c.Src.Width() && c.Dest.Height() == c.Src.Height()) {
    if (!c.Dest.IsEmpty()) CopyRect(c.ScreenBitmap, {c.Dest.Left, c.Dest.Top}, c.NewBitmap, c.Src);
  } else {
    StretchCopy(c.ScreenBitmap, c.Dest, c.NewBitmap, c.Src);
  }
}

// Style 0: the handler shapes the reveal with a clip; without one the new
// picture shows at once and the transition is complete.
void ApplyCustom(TFrameContext& c, const TFrameHooks& hooks, TFrameResult& result) {
  if (hooks.CustomDraw) {
    hooks.CustomDraw(c.NewBitmap, c.ScreenBitmap, c.Region);
    return;
  }
  result.ProgressSetTo100 = true;
  c.P = 100;
}

// Lays the part of the new picture the style chose over the frame.
void LayNewPicture(TFrameContext& c, TDrawMode mode, bool hasRule) {
  if (c.P == 100) {
    CopyRect(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds());
    return;
  }
  if (c.P == 0) return;
  if (mode == dmRectangle) {
    CopyPiece(c);
  } else if (mode == dmCustom || (mode == dmRegion && hasRule)) {
    if (c.Region) {
      CopyThroughRegion(c.ScreenBitmap, c.NewBitmap, *c.Region);
    } else {
      CopyRect(c.ScreenBitmap, {0, 0}, c.NewBitmap, c.NewBitmap.Bounds());
    }
  }
}

}  // namespace

TFrameResult ComposeFrame(TBitmap& screen, const TBitmap& oldBitmap, const TBitmap& newBitmap,
                          int progress, int style, int step, const TFrameHooks& hooks) {
  TFrameResult result;
  if (screen.Width() != newBitmap.Width() || screen.Height() != newBitmap.Height()) {
    screen.SetSize(newBitmap.Width(), newBitmap.Height());
  }
  CopyRect(screen, {0, 0}, oldBitmap, oldBitmap.Bounds());
  if (hooks.BeforeNewFrame) hooks.BeforeNewFrame(newBitmap, screen);
  const TFrameQuantities q =
      ComputeFrameQuantities(newBitmap.Width(), newBitmap.Height(), std::clamp(progress, 0, 100),
                             std::clamp(step, 1, 100));
  const TDrawMode mode = StyleDrawMode(style);
  if (mode == dmNone) return result;
  result.Composed = true;
  TFrameContext c(screen, newBitmap, q, result.Changed);
  const TStyleRule rule = StyleRule(style);
  if (mode == dmCustom) {
    ApplyCustom(c, hooks, result);
  } else if (rule) {
    rule(c);
  }
  LayNewPicture(c, mode, rule != nullptr);
  result.Changed.push_back(c.Dest);
  return result;
}
