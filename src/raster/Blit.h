// Copies between bitmaps. Every copy clips to both bitmaps first.
#pragma once

#include "base/Geometry.h"
#include "raster/Bitmap.h"
#include "raster/Region.h"

// Copies `src` rectangle `srcRect` to `dst` at `dstPos`.
void CopyRect(TBitmap& dst, TPoint dstPos, const TBitmap& src, const TRect& srcRect);

// Nearest-neighbour stretch of `srcRect` of `src` onto `dstRect` of `dst`, with
// GDI's conventions: a negative width or height (Right < Left, Bottom < Top) of
// either rectangle mirrors along that axis. Only pixels inside `clip` (in `dst`
// coordinates) are written when a clip is given.
void StretchCopy(TBitmap& dst, const TRect& dstRect, const TBitmap& src, const TRect& srcRect,
                 const TRegion* clip = nullptr);

// Copies the pixels of `src` that lie in `region` (in `dst` coordinates) to the
// same place in `dst`, shifted by `srcOffset` in `src` (dst(x, y) = src(x +
// offset.X, y + offset.Y)). Walks the region's spans.
void CopyThroughRegion(TBitmap& dst, const TBitmap& src, const TRegion& region,
                       TPoint srcOffset = {});

// Fills the part of `region` inside `dst`.
void FillRegion(TBitmap& dst, const TRegion& region, TPixel p);
