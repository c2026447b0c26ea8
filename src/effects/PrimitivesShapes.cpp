/*
 * Builds a filled triangle region from three corners, and stretch-copies a clipped source
 * rectangle onto a destination whose flagged axes are flipped.
 */
#include "effects/PrimitivesShapes.h"

#include <array>

#include "raster/Blit.h"

TRegion BuildTriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3) {
  const std::array<TPoint, 3> points{TPoint{x1, y1}, TPoint{x2, y2}, TPoint{x3, y3}};
  return TRegion::Polygon(points);
}

void MirrorStretchCopy(TBitmap& canvas, const TRect& destRect, const TBitmap& bitmap,
                       const TRect& srcRect, bool mirrorX, bool mirrorY, const TRegion* clip) {
  TRect src = srcRect.Intersected(bitmap.Bounds());
  // An empty intersection becomes a default-constructed rectangle, so no part outside the bitmap
  // is read.
  if (src.IsEmpty()) src = {};
  TRect dest = destRect;
  // Swapping the sides tells StretchCopy to flip that axis.
  if (mirrorX) {
    dest.Left = destRect.Right + 1;
    dest.Right = destRect.Left - 1;
  }
  if (mirrorY) {
    dest.Top = destRect.Bottom + 1;
    dest.Bottom = destRect.Top - 1;
  }
  StretchCopy(canvas, dest, bitmap, src, clip);
}
