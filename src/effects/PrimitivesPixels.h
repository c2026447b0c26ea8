// Pixel operations of the pixel styles: they rewrite the target bitmap
// directly. Both bitmaps of a call have the frame's size. Only the pixels of
// `target` inside `area` are written (one band of a frame drawn in bands).
#pragma once

#include <climits>

#include "raster/Bitmap.h"

inline constexpr TRect WholeBitmap{INT_MIN, INT_MIN, INT_MAX, INT_MAX};

// Each colour byte of `target` becomes
// from * (100 - percent) / 100 + source * percent / 100, each quotient
// truncated on its own, where `from` is `target` itself unless given (then of
// the same size). `percent` is clamped to 0..100.
void BlendPictures(TBitmap& target, const TBitmap& source, int percent,
                   const TRect& area = WholeBitmap, const TBitmap* from = nullptr);

// Every target pixel whose position, turned by `angle` radians about the pivot
// and rounded to the nearest pixel (ties to even), falls inside `source` takes
// that source pixel; the others keep their value, or take the pixel of
// `background` (of the same size) when it is given.
void RotatePicture(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, double angle,
                   const TRect& area = WholeBitmap, const TBitmap* background = nullptr);
