// A 24-bit colour bitmap held in 32-bit words (0x00RRGGBB), rows top-down and
// contiguous (the stride is the width).
#pragma once

#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixel fill = 0) { SetSize(width, height, fill); }

  // Negative sizes count as 0. Contents are refilled with `fill`.
  void SetSize(int width, int height, TPixel fill = 0);

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  [[nodiscard]] bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
  [[nodiscard]] TRect Bounds() const { return {0, 0, FWidth, FHeight}; }
  [[nodiscard]] TSize Size() const { return {FWidth, FHeight}; }

  [[nodiscard]] TPixel* Row(int y) { return FPixels.data() + static_cast<size_t>(y) * FWidth; }
  [[nodiscard]] const TPixel* Row(int y) const {
    return FPixels.data() + static_cast<size_t>(y) * FWidth;
  }
  [[nodiscard]] TPixel& At(int x, int y) { return Row(y)[x]; }
  [[nodiscard]] TPixel At(int x, int y) const { return Row(y)[x]; }
  [[nodiscard]] TPixel* Data() { return FPixels.data(); }
  [[nodiscard]] const TPixel* Data() const { return FPixels.data(); }

  // Fills the part of `r` that lies inside the bitmap.
  void FillRect(const TRect& r, TPixel p);

  friend bool operator==(const TBitmap&, const TBitmap&) = default;

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TPixel> FPixels;
};
