// The triangle region builder and the mirrored stretch copy.
#pragma once

#include "base/Geometry.h"
#include "raster/Bitmap.h"
#include "raster/Region.h"

// The triangle through the three points, filled by the non-zero winding rule.
[[nodiscard]] TRegion BuildTriangleRegion(int x1, int y1, int x2, int y2, int x3, int y3);

// Stretch-copies `srcRect` of `bitmap` (clipped to the bitmap; the clipped part
// still fills the whole destination) onto `destRect` of `canvas`, mirrored
// along the flagged axes. A mirrored axis runs from the far side + 1 to the near
// side - 1, so the copy reaches one pixel further at each end of it. Only
// pixels inside `clip` are written when one is given.
void MirrorStretchCopy(TBitmap& canvas, const TRect& destRect, const TBitmap& bitmap,
                       const TRect& srcRect, bool mirrorX, bool mirrorY,
                       const TRegion* clip = nullptr);
