#include "raster/Bitmap.h"

#include <algorithm>

void TBitmap::SetSize(int width, int height, TPixel fill) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixels.assign(static_cast<size_t>(FWidth) * FHeight, fill);
}

void TBitmap::FillRect(const TRect& r, TPixel p) {
  const TRect c = r.Intersected(Bounds());
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) std::fill(Row(y) + c.Left, Row(y) + c.Right, p);
}
