/*
 * Keeps FData pointing at whichever pixel array is live, its own FPixels or borrowed memory, so
 * Row, At and the blits read one pointer either way. A copy always holds its own pixels. Assigned
 * a bitmap of equal size, a borrowing bitmap writes into the borrowed memory; any other size, or
 * SetSize, makes it own its pixels.
 */
#include "raster/Bitmap.h"

#include <algorithm>
#include <utility>

TBitmap::TBitmap(const TBitmap& other)
    : FWidth(other.FWidth),
      FHeight(other.FHeight),
      FPixels(other.FData, other.FData + static_cast<size_t>(other.FWidth) * other.FHeight),
      FData(FPixels.data()) {}

// A bitmap that borrows keeps drawing where it draws (a window's surface
// assigned a saved copy shows it) while the size stays.
TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this == &other) return *this;
  // A borrowed 640x480 surface assigned a 640x480 bitmap gets its 307200 pixels in place; assigned
  // a 320x240 one, it is rebuilt through the move assignment below and owns its pixels.
  if (FBorrowed && FWidth == other.FWidth && FHeight == other.FHeight)
    std::copy(other.FData, other.FData + static_cast<size_t>(FWidth) * FHeight, FData);
  else
    *this = TBitmap(other);
  return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : FWidth(std::exchange(other.FWidth, 0)),
      FHeight(std::exchange(other.FHeight, 0)),
      FPixels(std::move(other.FPixels)),
      FData(std::exchange(other.FData, nullptr)),
      FBorrowed(std::exchange(other.FBorrowed, false)) {
  // A moved-from vector is valid but not promised empty; clearing it matches the zero size and
  // null FData.
  other.FPixels.clear();
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this == &other) return *this;
  // The source keeps its pixels here, since they were copied, not taken.
  if (FBorrowed && FWidth == other.FWidth && FHeight == other.FHeight) {
    std::copy(other.FData, other.FData + static_cast<size_t>(FWidth) * FHeight, FData);
    return *this;
  }
  FWidth = std::exchange(other.FWidth, 0);
  FHeight = std::exchange(other.FHeight, 0);
  FPixels = std::move(other.FPixels);
  other.FPixels.clear();
  FData = std::exchange(other.FData, nullptr);
  FBorrowed = std::exchange(other.FBorrowed, false);
  return *this;
}

void TBitmap::SetSize(int width, int height, TPixel fill) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixels.assign(static_cast<size_t>(FWidth) * FHeight, fill);
  FData = FPixels.data();
  FBorrowed = false;
}

void TBitmap::SetSizeForOverwrite(int width, int height) {
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FPixels.resize(static_cast<size_t>(FWidth) * FHeight);
  FData = FPixels.data();
  FBorrowed = false;
}

void TBitmap::Borrow(TPixel* pixels, int width, int height) {
  // Frees any owned pixels before FData leaves them.
  FPixels = {};
  FWidth = std::max(width, 0);
  FHeight = std::max(height, 0);
  FData = pixels;
  FBorrowed = true;
}

bool operator==(const TBitmap& a, const TBitmap& b) {
  return a.FWidth == b.FWidth && a.FHeight == b.FHeight &&
         std::equal(a.FData, a.FData + static_cast<size_t>(a.FWidth) * a.FHeight, b.FData);
}

void TBitmap::FillRect(const TRect& r, TPixel p) {
  const TRect c = r.Intersected(Bounds());
  if (c.IsEmpty()) return;
  for (int y = c.Top; y < c.Bottom; ++y) std::fill(Row(y) + c.Left, Row(y) + c.Right, p);
}
