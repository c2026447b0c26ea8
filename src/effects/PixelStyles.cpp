// Pixel styles 118..122: the frame, which holds the old picture, is rewritten
// directly.
#include <numbers>

#include "effects/PrimitivesPixels.h"
#include "effects/RegionStyles.h"

namespace {

// A quarter turn at progress 0, none at 100.
double SwingAngle(int progress) {
  return static_cast<double>((100 - progress) * std::numbers::pi_v<long double> / 200);
}

void Swing(TFrameContext& c, int pivotX, int pivotY) {
  RotatePicture(c.ScreenBitmap, c.NewBitmap, pivotX, pivotY, SwingAngle(c.P), c.Band, c.OldBitmap);
}

}  // namespace

void StyleCrossFade(TFrameContext& c) {
  BlendPictures(c.ScreenBitmap, c.NewBitmap, c.P, c.Band, c.OldBitmap);
}

// The pivots lie one pixel outside each corner.
void StyleSwingTopLeft(TFrameContext& c) {
  Swing(c, -1, -1);
}
void StyleSwingBottomLeft(TFrameContext& c) {
  Swing(c, -1, c.H);
}
void StyleSwingTopRight(TFrameContext& c) {
  Swing(c, c.W, -1);
}
void StyleSwingBottomRight(TFrameContext& c) {
  Swing(c, c.W, c.H);
}
