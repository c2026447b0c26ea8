// Pixel operations of the pixel styles: they rewrite the target bitmap
// directly. Both bitmaps of a call have the frame's size.
#pragma once

#include "raster/Bitmap.h"

// Each colour byte of `target` becomes
// target * (100 - percent) / 100 + source * percent / 100, each quotient
// truncated on its own. `percent` is clamped to 0..100.
void BlendPictures(TBitmap& target, const TBitmap& source, int percent);

// Every target pixel whose position, turned by `angle` radians about the pivot
// and rounded to the nearest pixel (ties to even), falls inside `source` takes
// that source pixel; the others keep their value.
void RotatePicture(TBitmap& target, const TBitmap& source, int pivotX, int pivotY, double angle);
