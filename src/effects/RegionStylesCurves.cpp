// Curved fronts and irises (styles 58, 59, 69, 70, 80..85): one rounded
// rectangle each. The rectangle reaches past the sides that do not move, so
// only the moving side or corner shows its curve.
#include "effects/RegionStyles.h"

namespace {

void RoundFront(TFrameContext& c, const TRect& r, int ellipseWidth, int ellipseHeight) {
  c.Region = TRegion::RoundRect(r, ellipseWidth, ellipseHeight);
}

}  // namespace

void StyleCurveFromLeft(TFrameContext& c) {
  RoundFront(c, {-2 * c.W, -5, 2 * c.GrowW, c.H + 5}, 2 * c.W, 2 * c.W);
}

void StyleCurveFromRight(TFrameContext& c) {
  RoundFront(c, {c.W - 2 * c.GrowW, -5, 3 * c.W, c.H + 5}, 2 * c.W, 2 * c.W);
}

void StyleCurveFromTop(TFrameContext& c) {
  RoundFront(c, {-5, -2 * c.H, c.W + 5, 2 * c.GrowH}, 2 * c.H, 2 * c.H);
}

void StyleCurveFromBottom(TFrameContext& c) {
  RoundFront(c, {-5, c.H - 2 * c.GrowH, c.W + 5, 3 * c.H}, 2 * c.H, 2 * c.H);
}

void StyleCurveFromTopLeft(TFrameContext& c) {
  RoundFront(c, {-2 * c.W, -2 * c.H, 2 * c.GrowW, 2 * c.GrowH}, 2 * c.W, 2 * c.H);
}

void StyleCurveFromTopRight(TFrameContext& c) {
  RoundFront(c, {c.W - 2 * c.GrowW, -2 * c.H, 3 * c.W, 2 * c.GrowH}, 2 * c.W, 2 * c.H);
}

void StyleCurveFromBottomLeft(TFrameContext& c) {
  RoundFront(c, {-2 * c.W, c.H - 2 * c.GrowH, 2 * c.GrowW, 3 * c.H}, 2 * c.W, 2 * c.H);
}

// This corner's ellipse is 2H wide where its three siblings use 2W.
void StyleCurveFromBottomRight(TFrameContext& c) {
  RoundFront(c, {c.W - 2 * c.GrowW, c.H - 2 * c.GrowH, 3 * c.W, 3 * c.H}, 2 * c.H, 2 * c.H);
}

void StyleIrisOpen(TFrameContext& c) {
  RoundFront(c, {c.HalfW - c.GrowW, c.HalfH - c.GrowH, c.HalfW + c.GrowW, c.HalfH + c.GrowH},
             (9 * c.GrowW) / 5, (9 * c.GrowH) / 5);
}

// The frame minus a shrinking opening that still shows the old picture.
void StyleIrisClose(TFrameContext& c) {
  const TRect opening{c.GrowW - c.HalfW, c.GrowH - c.HalfH, (3 * c.W) / 2 - c.GrowW,
                      (3 * c.H) / 2 - c.GrowH};
  const TRegion rounded =
      TRegion::RoundRect(opening, (9 * (c.W - c.GrowW)) / 5, (9 * (c.H - c.GrowH)) / 5);
  c.Region = rounded.Xored(TRegion(TRect{0, 0, c.W, c.H}));
}
