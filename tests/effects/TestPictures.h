// Small pictures whose every pixel tells where it came from.
#pragma once

#include "raster/Bitmap.h"

// Old pictures have the top byte's colour 0x01, new ones 0x02, so no pixel of
// one equals a pixel of the other; the low bytes hold the column and row.
inline TBitmap MarkedPicture(int width, int height, TPixel tag) {
  TBitmap b(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) b.At(x, y) = (tag << 16) | ((x & 0xFF) << 8) | (y & 0xFF);
  }
  return b;
}
inline TBitmap OldPicture(int w, int h) {
  return MarkedPicture(w, h, 0x01);
}
inline TBitmap NewPicture(int w, int h) {
  return MarkedPicture(w, h, 0x02);
}
