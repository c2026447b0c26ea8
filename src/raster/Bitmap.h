// A 24-bit colour bitmap held in 32-bit words (0x00RRGGBB), rows top-down and
// contiguous (the stride is the width). Its pixels are its own, or borrowed
// from a window system's framebuffer so that painting draws on screen.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Color.h"
#include "base/Geometry.h"

class TBitmap {
 public:
  TBitmap() = default;
  TBitmap(int width, int height, TPixel fill = 0) { SetSize(width, height, fill); }
  ~TBitmap() = default;
  // A copy owns its pixels, also when the original borrows them. Assigned a
  // bitmap of its size, a borrowing bitmap takes the pixels into the ones it
  // borrows.
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  TBitmap(TBitmap&& other) noexcept;
  TBitmap& operator=(TBitmap&& other) noexcept;

  // Negative sizes count as 0. Contents are refilled with `fill`, in pixels
  // of the bitmap's own.
  void SetSize(int width, int height, TPixel fill = 0);
  // As SetSize, for a caller that writes every pixel next: what the pixels
  // hold is left unspecified, so memory of that size is not written twice.
  void SetSizeForOverwrite(int width, int height);
  // Draws on `pixels` (width x height, rows contiguous) as they are, until
  // the next SetSize or Borrow; their owner keeps them alive that long.
  void Borrow(TPixel* pixels, int width, int height);
  [[nodiscard]] bool Borrowed() const { return FBorrowed; }

  [[nodiscard]] int Width() const { return FWidth; }
  [[nodiscard]] int Height() const { return FHeight; }
  [[nodiscard]] bool IsEmpty() const { return FWidth == 0 || FHeight == 0; }
  [[nodiscard]] TRect Bounds() const { return {0, 0, FWidth, FHeight}; }
  [[nodiscard]] TSize Size() const { return {FWidth, FHeight}; }

  [[nodiscard]] TPixel* Row(int y) { return FData + static_cast<size_t>(y) * FWidth; }
  [[nodiscard]] const TPixel* Row(int y) const { return FData + static_cast<size_t>(y) * FWidth; }
  [[nodiscard]] TPixel& At(int x, int y) { return Row(y)[x]; }
  [[nodiscard]] TPixel At(int x, int y) const { return Row(y)[x]; }
  [[nodiscard]] TPixel* Data() { return FData; }
  [[nodiscard]] const TPixel* Data() const { return FData; }

  // Fills the part of `r` that lies inside the bitmap.
  void FillRect(const TRect& r, TPixel p);

  // Equal sizes and pixels, wherever the pixels are held.
  friend bool operator==(const TBitmap& a, const TBitmap& b);

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<TPixel> FPixels;
  TPixel* FData = nullptr;  // FPixels' or the borrowed pixels
  bool FBorrowed = false;
};
